#pragma once

#include "tests/engine/wave/WavTestBytes.h"

#include <cstdint>
#include <signal.h>
#include <string>

#include <sys/resource.h>

// Sound files of known bytes for the task tests, written without the code under test.
namespace TaskTestFiles {

using WavTestBytes::Bytes;

// The canonical 44-byte PCM header for nFrames frames.
inline Bytes Header(std::uint32_t nFrames, std::uint32_t nRate = 44100, std::uint32_t nChannels = 2,
    std::uint32_t nBits = 16)
{
    const std::uint32_t nAlign = nChannels * nBits / 8;
    Bytes bytes;
    WavTestBytes::Append(bytes, "RIFF");
    WavTestBytes::Append32(bytes, 36 + nFrames * nAlign);
    WavTestBytes::Append(bytes, "WAVE");
    WavTestBytes::Append(bytes, "fmt ");
    WavTestBytes::Append32(bytes, 16);
    WavTestBytes::Append16(bytes, 1);
    WavTestBytes::Append16(bytes, nChannels);
    WavTestBytes::Append32(bytes, nRate);
    WavTestBytes::Append32(bytes, nRate * nAlign);
    WavTestBytes::Append16(bytes, nAlign);
    WavTestBytes::Append16(bytes, nBits);
    WavTestBytes::Append(bytes, "data");
    WavTestBytes::Append32(bytes, nFrames * nAlign);
    return bytes;
}

// Frames nFirst.. of a sound that differs in every frame; nSeed tells sounds apart.
inline Bytes Frames(std::uint32_t nSeed, std::uint32_t nFirst, std::uint32_t nCount)
{
    Bytes bytes;
    bytes.reserve(std::size_t(nCount) * 4);
    for (std::uint32_t f = nFirst; f < nFirst + nCount; ++f) {
        WavTestBytes::Append16(bytes, f * 7 + nSeed);
        WavTestBytes::Append16(bytes, ~f ^ (nSeed << 8));
    }
    return bytes;
}

inline Bytes Concat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A track-format file of nFrames frames of the sound nSeed.
inline void WriteTrack(const std::string &path, std::uint32_t nFrames, std::uint32_t nSeed)
{
    WavTestBytes::Store(path, Concat(Header(nFrames), Frames(nSeed, 0, nFrames)));
}

// While it lives, writes of this process beyond nBytes into a regular file fail as on a full
// disk (the write that crosses the limit is cut short, the next one fails).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = nBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::signal(SIGXFSZ, m_previousHandler);
    }

    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous {};
    sighandler_t m_previousHandler = SIG_DFL;
};

} // namespace TaskTestFiles
