/*
 * Sizes a burn's track files from their WAV headers and counts the recorder blocks they fill.
 * Measure gives each track's path, audio offset and byte count, and Blocks sums those byte counts
 * as padded blocks.
 */
#include "burn/BurnJobTracks.h"

#include "engine/base/FileStream.h"
#include "engine/wave/WaveFileUtils.h"

namespace {

// A recorder writes whole 4-byte frames of the track format.
constexpr std::int64_t FrameBytes = 4;

} // namespace

namespace BurnJobTracks {

BurnJobTrack Measure(const std::string &strPath)
{
    FileStream stream(strPath, FileStream::Mode::ReadOnly);
    std::int64_t nDataOffset = 0;
    std::int64_t nFrames = 0;
    std::uint32_t nRate = 0;
    std::uint32_t nChannels = 0;
    std::uint32_t nBits = 0;
    if (!WaveFileUtils::ReadWavHeader(&stream, nDataOffset, nFrames, nRate, nChannels, nBits))
        return { strPath, 0, 0 };
    return { strPath, nDataOffset, nFrames * nChannels * (nBits / 8) };
}

std::int64_t Blocks(const std::vector<BurnJobTrack> &vTracks, std::int64_t nBlockSize)
{
    std::int64_t nBlocks = 0;
    for (const BurnJobTrack &track : vTracks) {
        // Each track is cut to whole 4-byte frames and then rounded up to whole blocks. With
        // 2352-byte blocks, 2357 bytes become 2356 and fill 2 blocks.
        const std::int64_t nBytes = track.nDataBytes / FrameBytes * FrameBytes;
        nBlocks += (nBytes + nBlockSize - 1) / nBlockSize;
    }
    return nBlocks;
}

} // namespace BurnJobTracks
