// Hands arbitrary bytes to the WAV header reader as the contents of a file.
#include "fuzz/MemoryFile.h"

#include "engine/base/FileStream.h"
#include "engine/wave/WaveFileUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *pData, std::size_t nSize)
{
    static MemoryFile file("wav-header");
    file.Fill(pData, nSize);
    std::unique_ptr<FileStream> pStream = FileStream::Open(file.Path(), FileStream::Mode::ReadOnly);
    if (!pStream)
        std::abort();

    std::int64_t nDataOffset = 0;
    std::int64_t nFrames = 0;
    std::uint32_t nRate = 0;
    std::uint32_t nChannels = 0;
    std::uint32_t nBits = 0;
    try {
        if (!WaveFileUtils::ReadWavHeader(
                pStream.get(), nDataOffset, nFrames, nRate, nChannels, nBits))
            return nSize < 44 ? 0 : (std::abort(), 0);
    } catch (const WaveFileUtils::BadFileFormat &) {
        return 0;
    }
    // What the tasks rely on once a header is accepted: a frame has a size, the data starts
    // where the "data" chunk may be, and the frames lie inside the file.
    const std::int64_t nBlockAlign = std::int64_t(nChannels) * (nBits / 8);
    if (nBlockAlign <= 0 || nDataOffset < 44 || nDataOffset > 94 || nFrames < 0
        || (nFrames > 0 && nDataOffset + nFrames * nBlockAlign > static_cast<std::int64_t>(nSize)))
        std::abort();
    return 0;
}
