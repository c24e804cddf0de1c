#pragma once

#include "tests/engine/tasks/TaskTestFiles.h"

#include <QStandardPaths>
#include <QString>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Sound files for the MP3 tests, and the lame program as the independent encoder and decoder.
namespace Mp3TestFiles {

using WavTestBytes::Bytes;

// 16-bit PCM frames of one tone a channel (mono: the left one), with a little noise from a
// fixed generator when bNoise is set, so that the encoder has something to work on.
inline Bytes Tones(std::uint32_t nFrames, std::uint32_t nRate, std::uint32_t nChannels,
    double dLeftHz, double dRightHz, bool bNoise)
{
    Bytes bytes;
    bytes.reserve(std::size_t(nFrames) * nChannels * 2);
    std::uint32_t nNoise = 12345;
    const std::array<double, 2> vHz { dLeftHz, dRightHz };
    for (std::uint32_t f = 0; f < nFrames; ++f) {
        for (std::uint32_t c = 0; c < nChannels; ++c) {
            nNoise = nNoise * 1103515245 + 12345;
            const double dNoise = bNoise ? double((nNoise >> 16) & 0x3FF) - 512.0 : 0.0;
            const double dTone = 9000.0 * std::sin(2 * std::numbers::pi * vHz[c] * f / nRate);
            WavTestBytes::Append16(bytes, static_cast<std::uint16_t>(std::lround(dTone + dNoise)));
        }
    }
    return bytes;
}

// A WAV file of the tones above.
inline void WriteWav(const std::string &path, std::uint32_t nFrames, std::uint32_t nRate = 44100,
    std::uint32_t nChannels = 2, double dLeftHz = 440.0, double dRightHz = 660.0,
    bool bNoise = true)
{
    WavTestBytes::Store(path,
        TaskTestFiles::Concat(TaskTestFiles::Header(nFrames, nRate, nChannels),
            Tones(nFrames, nRate, nChannels, dLeftHz, dRightHz, bNoise)));
}

// Runs the lame program quietly with the arguments; true when it succeeds. A plain fork and exec:
// the thread sanitizer follows those, but not the shared-memory clone by which QProcess starts
// a program, and would report races in the engine's threads afterwards.
inline bool RunLame(const std::vector<std::string> &arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "the lame program is missing: scripts/install-deps.sh --test installs it";
        return false;
    }
    const std::string path = program.toStdString();
    std::vector<std::string> vStrings { path, "--quiet" };
    vStrings.insert(vStrings.end(), arguments.begin(), arguments.end());
    std::vector<char *> vArguments;
    for (std::string &argument : vStrings)
        vArguments.push_back(argument.data());
    vArguments.push_back(nullptr);
    const pid_t nChild = ::fork();
    if (nChild == 0) {
        ::execv(path.c_str(), vArguments.data());
        ::_exit(127);
    }
    int nStatus = 0;
    while (nChild > 0 && ::waitpid(nChild, &nStatus, 0) < 0 && errno == EINTR) { }
    return nChild > 0 && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

// The bytes of a WAV file's data chunk.
inline Bytes PcmOf(const Bytes &wav)
{
    for (std::size_t nAt = 12; nAt + 8 <= wav.size();) {
        const std::uint32_t nSize = wav[nAt + 4] | wav[nAt + 5] << 8 | wav[nAt + 6] << 16
            | std::uint32_t(wav[nAt + 7]) << 24;
        if (std::memcmp(&wav[nAt], "data", 4) == 0)
            return Bytes(wav.begin() + std::ptrdiff_t(nAt + 8), wav.end());
        nAt += 8 + nSize;
    }
    ADD_FAILURE() << "no data chunk";
    return {};
}

// The frame count of a constant-bit-rate MPEG-1 Layer III stream at 44,100 Hz, walked header by
// header from its first byte.
inline int CountFrames(const Bytes &mp3)
{
    static constexpr std::array<int, 15> s_vKbps { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
        192, 224, 256, 320 };
    int nFrames = 0;
    std::size_t nAt = 0;
    while (nAt + 4 <= mp3.size()) {
        if (mp3[nAt] != 0xFF || (mp3[nAt + 1] & 0xFE) != 0xFA || (mp3[nAt + 2] & 0x0C) != 0) {
            ADD_FAILURE() << "no MPEG-1 Layer III frame at " << nAt;
            return -1;
        }
        const int nKbps = s_vKbps[(mp3[nAt + 2] >> 4) % 15];
        nAt += std::size_t(144 * 1000 * nKbps / 44100 + ((mp3[nAt + 2] >> 1) & 1));
        ++nFrames;
    }
    return nAt == mp3.size() ? nFrames : -1;
}

// Ways to name a file a second time.
struct SameFileRow
{
    const char *name;
    bool bHardLink;
    bool bSymlink;
};

inline void PrintTo(const SameFileRow &row, std::ostream *pOut)
{
    *pOut << row.name;
}

// The source's own path, or a new link to it in the folder.
inline std::string SameFileAs(
    const std::string &source, const std::string &folder, const SameFileRow &row)
{
    const std::string link = folder + "/link";
    if (row.bHardLink)
        std::filesystem::create_hard_link(source, link);
    else if (row.bSymlink)
        std::filesystem::create_symlink(source, link);
    else
        return source;
    return link;
}

inline const auto kSameFileRows = ::testing::Values(SameFileRow { "SamePath", false, false },
    SameFileRow { "HardLink", true, false }, SameFileRow { "Symlink", false, true });

} // namespace Mp3TestFiles
