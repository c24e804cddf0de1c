/*
 * Converts frames between the track format Sample, two int16 channels, and the PCM bytes of 8- or
 * 16-bit, mono or stereo files. Reading widens unsigned 8-bit samples to 16 bits and copies a mono
 * sample to both channels. Writing narrows to the high byte and averages the channels for mono.
 * The 16-bit stereo layout is copied whole on little-endian processors.
 */
#include "WaveFileUtilsConvert.h"

#include <bit>
#include <cstring>

namespace WaveFileUtils {

namespace {

std::int16_t Widen8(std::uint8_t nByte)
{
    // Centres the unsigned byte at zero and scales by 256: 0 gives -32768, 128 gives 0, 255 gives
    // 32512.
    return static_cast<std::int16_t>((nByte - 128) * 256);
}

std::int16_t Read16(const std::uint8_t *pBytes)
{
    return static_cast<std::int16_t>(pBytes[0] | pBytes[1] << 8);
}

// Returns the byte after the two written.
std::uint8_t *Put16(std::uint8_t *pBytes, std::int16_t nValue)
{
    const auto nBits = static_cast<std::uint16_t>(nValue);
    pBytes[0] = static_cast<std::uint8_t>(nBits);
    pBytes[1] = static_cast<std::uint8_t>(nBits >> 8);
    return pBytes + 2;
}

// The high byte with its sign bit inverted: unsigned 8-bit PCM.
std::uint8_t Narrow8(std::int16_t nValue)
{
    // The shift keeps the sign, so -32768 gives 0, 0 gives 128 and 32767 gives 255.
    return static_cast<std::uint8_t>((nValue >> 8) + 128);
}

// Returns the byte after the frame written.
std::uint8_t *PutFrame(const Sample &sample, std::uint8_t *pBytes, bool bIs16Bit, bool bIsStereo)
{
    if (bIs16Bit && bIsStereo)
        return Put16(Put16(pBytes, sample.m_nLeft), sample.m_nRight);
    // Mono 16-bit averages in int, so the sum cannot overflow: 30000 and 20000 give 25000.
    if (bIs16Bit)
        return Put16(pBytes, static_cast<std::int16_t>((sample.m_nLeft + sample.m_nRight) / 2));
    *pBytes++ = Narrow8(sample.m_nLeft);
    if (bIsStereo)
        *pBytes++ = Narrow8(sample.m_nRight);
    return pBytes;
}

} // namespace

Sample BytesToSample(const std::uint8_t *pBytes, bool bIs16Bit, bool bIsStereo)
{
    if (bIs16Bit) {
        const std::int16_t nLeft = Read16(pBytes);
        return { nLeft, bIsStereo ? Read16(pBytes + 2) : nLeft };
    }
    const std::int16_t nLeft = Widen8(pBytes[0]);
    return { nLeft, bIsStereo ? Widen8(pBytes[1]) : nLeft };
}

void SampleToBytes(const Sample &sample, t_vecBytes &bytes, bool bIs16Bit, bool bIsStereo)
{
    // Four bytes is the widest frame; only the bytes PutFrame reports written are appended, from 1
    // to 4 depending on layout.
    std::uint8_t frame[4] {};
    bytes.insert(bytes.end(), frame, PutFrame(sample, frame, bIs16Bit, bIsStereo));
}

void BytesToSamples(const std::uint8_t *pBytes, std::size_t nFrames, bool bIs16Bit, bool bIsStereo,
    Sample *pSamples)
{
    // Used only by the 8-bit loop: 1 byte a frame for mono, 2 for stereo.
    const std::size_t nFrameBytes = (bIs16Bit ? 2 : 1) * (bIsStereo ? 2 : 1);
    // Separate loops, so that the compiler sees one simple loop a layout.
    if (bIs16Bit && bIsStereo) {
        // The track format is a frame's own layout in memory on a little-endian processor.
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(pSamples, pBytes, nFrames * sizeof(Sample));
        else
            for (std::size_t i = 0; i < nFrames; ++i)
                pSamples[i] = { Read16(pBytes + 4 * i), Read16(pBytes + 4 * i + 2) };
    } else if (bIs16Bit) {
        for (std::size_t i = 0; i < nFrames; ++i) {
            const std::int16_t nValue = Read16(pBytes + 2 * i);
            pSamples[i] = { nValue, nValue };
        }
    } else {
        for (std::size_t i = 0; i < nFrames; ++i)
            pSamples[i] = BytesToSample(pBytes + nFrameBytes * i, false, bIsStereo);
    }
}

void SamplesToBytes(const Sample *pSamples, std::size_t nFrames, bool bIs16Bit, bool bIsStereo,
    std::uint8_t *pBytes)
{
    if (bIs16Bit && bIsStereo) {
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(pBytes, pSamples, nFrames * sizeof(Sample));
        else
            for (std::size_t i = 0; i < nFrames; ++i)
                Put16(Put16(pBytes + 4 * i, pSamples[i].m_nLeft), pSamples[i].m_nRight);
        return;
    }
    // Other layouts go frame by frame; PutFrame's return moves the output pointer on by 1 or 2
    // bytes.
    for (std::size_t i = 0; i < nFrames; ++i)
        pBytes = PutFrame(pSamples[i], pBytes, bIs16Bit, bIsStereo);
}

} // namespace WaveFileUtils
