#include "WaveFileUtils.h"

#include "engine/base/FileStream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace WaveFileUtils {

namespace {

constexpr std::int64_t s_nHeaderSize = 44;
constexpr std::size_t s_nReadSize = 128;
constexpr std::size_t s_nFirstDataPosition = 36;
constexpr std::size_t s_nLastDataPosition = 86;
constexpr std::int64_t s_nWrapBytes = std::int64_t(1) << 32;
constexpr std::uint32_t s_nExtensibleTag = 0xFFFE;

void Put16(std::uint8_t *pBytes, std::uint32_t nValue)
{
    pBytes[0] = static_cast<std::uint8_t>(nValue);
    pBytes[1] = static_cast<std::uint8_t>(nValue >> 8);
}

void Put32(std::uint8_t *pBytes, std::uint32_t nValue)
{
    Put16(pBytes, nValue);
    Put16(pBytes + 2, nValue >> 16);
}

std::uint32_t Get16(const std::uint8_t *pBytes)
{
    return pBytes[0] | static_cast<std::uint32_t>(pBytes[1]) << 8;
}

std::uint32_t Get32(const std::uint8_t *pBytes)
{
    return Get16(pBytes) | Get16(pBytes + 2) << 16;
}

bool HasId(const std::uint8_t *pBytes, const char *pszId)
{
    return std::memcmp(pBytes, pszId, 4) == 0;
}

// The bytes of sound behind the data offset. The size field counts them, so that a chunk after
// the data or the pad byte of an odd count is no sound; but a header that was never finished
// says 0, and one that says more than the file holds, or that wrapped at 4 GiB, is no guide:
// then everything to the end of the file is sound, as for a recording cut off.
std::int64_t DataBytes(std::uint32_t nSizeField, std::int64_t nAvailable)
{
    const auto nField = static_cast<std::int64_t>(nSizeField);
    if (nField == 0 || nField > nAvailable || nAvailable - nField >= s_nWrapBytes)
        return nAvailable;
    return nField;
}

// Reads what the stream holds up to the buffer's size; a failing read counts as the end.
std::size_t ReadStart(FileStream &stream, std::array<std::uint8_t, s_nReadSize> &buffer)
{
    std::size_t nRead = 0;
    try {
        stream.Seek(0);
        nRead = stream.Read(buffer.data(), buffer.size());
    } catch (const FileStreamError &) { }
    return nRead;
}

} // namespace

const char *FileOperation::what() const noexcept
{
    return "WaveFileUtils::FileOperation";
}

const char *BadFileFormat::what() const noexcept
{
    return "WaveFileUtils::BadFileFormat";
}

std::int64_t GetWavHeaderSize()
{
    return s_nHeaderSize;
}

void WriteWavHeader(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrames,
    std::int32_t nRate, std::int32_t nChannels, std::int32_t nBits)
{
    // Unsigned arithmetic: the fields keep the low 32 (or 16) bits of every product.
    const std::uint32_t nBlockAlign =
        static_cast<std::uint32_t>(nChannels) * static_cast<std::uint32_t>(nBits / 8);
    const auto nDataSize =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(nFrames) * nBlockAlign);

    std::array<std::uint8_t, 36> head {};
    std::memcpy(head.data(), "RIFF", 4);
    Put32(head.data() + 4, nDataSize + 36);
    std::memcpy(head.data() + 8, "WAVE", 4);
    std::memcpy(head.data() + 12, "fmt ", 4);
    Put32(head.data() + 16, 16);
    Put16(head.data() + 20, 1);
    Put16(head.data() + 22, static_cast<std::uint32_t>(nChannels));
    Put32(head.data() + 24, static_cast<std::uint32_t>(nRate));
    Put32(head.data() + 28, static_cast<std::uint32_t>(nRate) * nBlockAlign);
    Put16(head.data() + 32, nBlockAlign);
    Put16(head.data() + 34, static_cast<std::uint32_t>(nBits));
    stream.Seek(0);
    stream.Write(head.data(), head.size());

    std::array<std::uint8_t, 8> data {};
    std::memcpy(data.data(), "data", 4);
    Put32(data.data() + 4, nDataSize);
    stream.Seek(nDataOffset - 8);
    stream.Write(data.data(), data.size());
}

bool ReadWavHeader(FileStream *pStream, std::int64_t &nDataOffset, std::int64_t &nFrames,
    std::uint32_t &nRate, std::uint32_t &nChannels, std::uint32_t &nBits)
{
    nDataOffset = 0;
    nFrames = 0;
    nRate = 0;
    if (!pStream)
        throw FileOperation();
    const std::int64_t nSize = pStream->Size();
    if (nSize < s_nHeaderSize)
        return false;

    std::array<std::uint8_t, s_nReadSize> buffer {};
    if (ReadStart(*pStream, buffer) < static_cast<std::size_t>(s_nHeaderSize))
        throw BadFileFormat();
    if (!HasId(&buffer[0], "RIFF") || !HasId(&buffer[8], "WAVE") || !HasId(&buffer[12], "fmt "))
        throw BadFileFormat();

    std::size_t nDataPosition = s_nFirstDataPosition;
    while (nDataPosition <= s_nLastDataPosition && !HasId(&buffer[nDataPosition], "data"))
        ++nDataPosition;
    if (nDataPosition > s_nLastDataPosition)
        throw BadFileFormat();

    const std::uint32_t nFoundChannels = Get16(&buffer[22]);
    const std::uint32_t nFoundBits = Get16(&buffer[34]);
    const std::int64_t nBlockAlign = std::int64_t(nFoundChannels) * (nFoundBits / 8);
    // No channels, or samples narrower than a byte: a frame has no size to count by.
    if (nBlockAlign == 0)
        throw BadFileFormat();

    nRate = Get32(&buffer[24]);
    nChannels = nFoundChannels;
    nBits = nFoundBits;
    nDataOffset = static_cast<std::int64_t>(nDataPosition) + 8;
    // A "data" id near the end of a short file puts the data offset past the end.
    const std::int64_t nAvailable = std::max<std::int64_t>(nSize - nDataOffset, 0);
    nFrames = DataBytes(Get32(&buffer[nDataPosition + 4]), nAvailable) / nBlockAlign;
    return true;
}

std::uint32_t ReadFormatTag(FileStream &stream)
{
    std::array<std::uint8_t, s_nReadSize> buffer {};
    if (ReadStart(stream, buffer) < static_cast<std::size_t>(s_nHeaderSize))
        return 0;
    const std::uint32_t nTag = Get16(&buffer[20]);
    // The extensible layout names the real format in the first two bytes of its sub-format
    // GUID, 24 bytes into the format chunk's contents; it needs a chunk of at least 40 bytes.
    if (nTag != s_nExtensibleTag)
        return nTag;
    return Get32(&buffer[16]) >= 40 ? Get16(&buffer[44]) : 0;
}

} // namespace WaveFileUtils
