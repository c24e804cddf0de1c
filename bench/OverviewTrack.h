#pragma once

// The 60-minute track the overview benchmarks share, and the timing of one plain read of it.
#include "engine/base/FileStream.h"
#include "engine/wave/WaveFileUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace OverviewTrack {

inline constexpr std::int64_t s_nFrames = 60LL * 60 * 44100;

inline double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// A track-format file of s_nFrames frames of noise.
inline void Write(const std::string &path)
{
    FileStream stream(path, FileStream::Mode::Create);
    WaveFileUtils::WriteWavHeader(
        stream, WaveFileUtils::GetWavHeaderSize(), s_nFrames, 44100, 2, 16);
    std::vector<std::uint32_t> vBlock(1 << 18);
    std::uint32_t nState = 12345;
    for (std::int64_t nDone = 0; nDone < s_nFrames;) {
        const auto nCount = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(vBlock.size()), s_nFrames - nDone));
        for (std::size_t i = 0; i < nCount; ++i) {
            nState = nState * 1664525u + 1013904223u;
            vBlock[i] = nState;
        }
        stream.Write(vBlock.data(), nCount * sizeof(std::uint32_t));
        nDone += static_cast<std::int64_t>(nCount);
    }
    stream.Flush();
}

// One read of the file with cat, the reference of the overview benchmarks.
inline double TimeCat(const std::string &path)
{
    const std::string command = "cat '" + path + "' > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "cat failed\n");
    return Seconds(std::chrono::steady_clock::now() - start);
}

} // namespace OverviewTrack
