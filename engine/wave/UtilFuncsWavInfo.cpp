#include "UtilFuncsWavInfo.h"

#include "engine/base/FileStream.h"
#include "engine/base/UtilFuncsException.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace UtilFuncs {

namespace {

std::int32_t Get16Signed(const std::uint8_t *pBytes)
{
    return static_cast<std::int16_t>(pBytes[0] | pBytes[1] << 8);
}

std::uint32_t Get32(const std::uint8_t *pBytes)
{
    return pBytes[0] | pBytes[1] << 8 | pBytes[2] << 16
        | static_cast<std::uint32_t>(pBytes[3]) << 24;
}

bool HasId(const std::uint8_t *pBytes, const char *pszId)
{
    return std::memcmp(pBytes, pszId, 4) == 0;
}

// Bytes that a short file does not hold stay zero.
template <std::size_t N> std::array<std::uint8_t, N> ReadChunk(FileStream &stream)
{
    std::array<std::uint8_t, N> bytes {};
    try {
        (void)stream.Read(bytes.data(), bytes.size());
    } catch (const FileStreamError &) { }
    return bytes;
}

} // namespace

void GetWavFileInfo(const std::string &strPath, std::int32_t &nSeconds, std::int32_t &nBits,
    std::int32_t &nChannels, std::int32_t &nRate)
{
    nSeconds = 0;
    nBits = 0;
    nChannels = 0;
    nRate = 0;
    const std::unique_ptr<FileStream> pStream =
        FileStream::Open(strPath, FileStream::Mode::ReadOnly);
    if (!pStream)
        return;

    const auto riff = ReadChunk<12>(*pStream);
    if (!HasId(&riff[0], "RIFF"))
        throw Exception("Expected RIFF header.");
    if (!HasId(&riff[8], "WAVE"))
        throw Exception("Expected RIFF format to be WAVE.");

    const auto format = ReadChunk<24>(*pStream);
    if (!HasId(&format[0], "fmt "))
        throw Exception("Expected the format chunk to be the first chunk.");
    const std::int32_t nTag = Get16Signed(&format[8]);
    if (nTag != 1)
        throw Exception("Unexpected Wave format. Expected PCM. Got: " + std::to_string(nTag));
    nChannels = Get16Signed(&format[10]);
    nRate = static_cast<std::int32_t>(Get32(&format[12]));
    nBits = Get16Signed(&format[22]);

    // The skip is a signed 32-bit distance; one that would end before the start is not taken.
    const auto nSkip = static_cast<std::int32_t>(Get32(&format[4]) - 16u);
    try {
        if (pStream->Position() + nSkip >= 0)
            pStream->Seek(nSkip, FileStream::Origin::Current);
    } catch (const FileStreamError &) { }
    const auto next = ReadChunk<8>(*pStream);
    const std::int64_t nDataOffset = 12 + 8 + std::int64_t { Get32(&format[4]) } + 8;
    std::int64_t nFileSize = 0;
    try {
        nFileSize = pStream->Size();
    } catch (const FileStreamError &) { }
    // A header cut short is no track, whatever its first fields say.
    if (nFileSize < nDataOffset) {
        nBits = 0;
        nChannels = 0;
        nRate = 0;
        return;
    }
    // A header that was never finished (a recording cut off by a crash) says 0 bytes, and one
    // may claim more than the file holds: then the file's own size tells the data.
    const std::int64_t nHeld = nFileSize - nDataOffset;
    std::int64_t nDataBytes = Get32(&next[4]);
    if (nDataBytes == 0 || nDataBytes > nHeld)
        nDataBytes = nHeld;

    const std::int64_t nFrameBytes = std::int64_t(nChannels) * (nBits == 8 ? 1 : 2);
    if (nFrameBytes <= 0 || nRate <= 0)
        return;
    nSeconds = static_cast<std::int32_t>(
        std::min<std::int64_t>(nDataBytes / nFrameBytes / nRate, INT32_MAX));
}

} // namespace UtilFuncs
