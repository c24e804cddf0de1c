#include "WaveFileUtilsConvert.h"

namespace WaveFileUtils {

namespace {

std::int16_t Widen8(std::uint8_t nByte)
{
    return static_cast<std::int16_t>((nByte - 128) * 256);
}

std::int16_t Read16(const std::uint8_t *pBytes)
{
    return static_cast<std::int16_t>(pBytes[0] | pBytes[1] << 8);
}

void Append16(t_vecBytes &bytes, std::int16_t nValue)
{
    const auto nBits = static_cast<std::uint16_t>(nValue);
    bytes.push_back(static_cast<std::uint8_t>(nBits));
    bytes.push_back(static_cast<std::uint8_t>(nBits >> 8));
}

// The high byte with its sign bit inverted: unsigned 8-bit PCM.
std::uint8_t Narrow8(std::int16_t nValue)
{
    return static_cast<std::uint8_t>((nValue >> 8) + 128);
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
    if (bIs16Bit && bIsStereo) {
        Append16(bytes, sample.m_nLeft);
        Append16(bytes, sample.m_nRight);
    } else if (bIs16Bit) {
        Append16(bytes, static_cast<std::int16_t>((sample.m_nLeft + sample.m_nRight) / 2));
    } else {
        bytes.push_back(Narrow8(sample.m_nLeft));
        if (bIsStereo)
            bytes.push_back(Narrow8(sample.m_nRight));
    }
}

} // namespace WaveFileUtils
