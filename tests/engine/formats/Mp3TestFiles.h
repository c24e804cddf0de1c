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

// Runs the program with the arguments; true when it succeeds. A plain fork and exec: the thread
// sanitizer follows those, but not the shared-memory clone by which QProcess starts a program,
// and would report races in the engine's threads afterwards.
inline bool RunProgram(const char *pszName, const std::vector<std::string> &arguments)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(pszName));
    if (program.isEmpty()) {
        ADD_FAILURE() << "the " << pszName
                      << " program is missing: scripts/install-deps.sh --test installs it";
        return false;
    }
    const std::string path = program.toStdString();
    std::vector<std::string> vStrings { path };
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

// Runs the lame program quietly with the arguments.
inline bool RunLame(const std::vector<std::string> &arguments)
{
    std::vector<std::string> vArguments { "--quiet" };
    vArguments.insert(vArguments.end(), arguments.begin(), arguments.end());
    return RunProgram("lame", vArguments);
}

// Encodes the WAV file into the MP3 file with ffmpeg's LAME encoder and the further arguments,
// the same bytes on every run.
inline bool RunFfmpegLame(
    const std::string &wav, const std::vector<std::string> &arguments, const std::string &mp3)
{
    std::vector<std::string> vArguments { "-nostdin", "-v", "error", "-y", "-i", wav, "-fflags",
        "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1", "-c:a", "libmp3lame" };
    vArguments.insert(vArguments.end(), arguments.begin(), arguments.end());
    vArguments.push_back(mp3);
    return RunProgram("ffmpeg", vArguments);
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

// What walking a Layer III stream header by header finds.
struct StreamLayout
{
    bool bId3 = false; // an ID3v2 tag before the first frame
    bool bInfo = false; // a first frame that holds an information tag and makes no sound
    int nAudioFrames = -1; // the frames after it; -1 when the walk does not end at the end
    int nSamplesPerFrame = 0;
};

// Walks an MPEG-1, 2 or 2.5 Layer III stream from its first byte, or from behind an ID3v2 tag
// there, to its end or to an ID3v1 tag.
inline StreamLayout WalkLayerIII(const Bytes &mp3)
{
    static constexpr std::array<int, 15> s_vMpeg1Kbps { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128,
        160, 192, 224, 256, 320 };
    static constexpr std::array<int, 15> s_vMpeg2Kbps { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96,
        112, 128, 144, 160 };
    static constexpr std::array<int, 3> s_vRates { 44100, 48000, 32000 };
    StreamLayout layout;
    std::size_t nAt = 0;
    if (mp3.size() >= 10 && std::memcmp(mp3.data(), "ID3", 3) == 0) {
        layout.bId3 = true;
        nAt = 10
            + (std::size_t(mp3[6] & 0x7F) << 21 | std::size_t(mp3[7] & 0x7F) << 14
                | std::size_t(mp3[8] & 0x7F) << 7 | std::size_t(mp3[9] & 0x7F));
    }
    int nFrames = 0;
    while (nAt + 4 <= mp3.size()) {
        if (mp3.size() - nAt == 128 && std::memcmp(&mp3[nAt], "TAG", 3) == 0)
            break;
        const int nVersion = (mp3[nAt + 1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        if (mp3[nAt] != 0xFF || (mp3[nAt + 1] & 0xE6) != 0xE2 || nVersion == 1
            || (mp3[nAt + 2] & 0x0C) == 0x0C || (mp3[nAt + 2] >> 4) == 15) {
            ADD_FAILURE() << "no Layer III frame at " << nAt;
            return layout;
        }
        const bool bMpeg1 = nVersion == 3;
        const int nKbps = (bMpeg1 ? s_vMpeg1Kbps : s_vMpeg2Kbps)[mp3[nAt + 2] >> 4];
        const int nRate = s_vRates[(mp3[nAt + 2] >> 2) & 3] >> (bMpeg1 ? 0 : nVersion == 2 ? 1 : 2);
        layout.nSamplesPerFrame = bMpeg1 ? 1152 : 576;
        if (nFrames == 0) {
            const bool bMono = (mp3[nAt + 3] >> 6) == 3;
            const std::size_t nSideInfo = bMpeg1 ? (bMono ? 17 : 32) : (bMono ? 9 : 17);
            const std::size_t nTag = nAt + 4 + ((mp3[nAt + 1] & 1) ? 0 : 2) + nSideInfo;
            layout.bInfo = nTag + 4 <= mp3.size()
                && (std::memcmp(&mp3[nTag], "Info", 4) == 0
                    || std::memcmp(&mp3[nTag], "Xing", 4) == 0);
        }
        nAt += std::size_t((bMpeg1 ? 144000 : 72000) * nKbps / nRate + ((mp3[nAt + 2] >> 1) & 1));
        ++nFrames;
    }
    if (nAt == mp3.size() || (mp3.size() - nAt == 128))
        layout.nAudioFrames = nFrames - (layout.bInfo ? 1 : 0);
    return layout;
}

// The frame count of a Layer III stream, the one with the information tag included; -1 when
// the stream does not end with a whole frame.
inline int CountFrames(const Bytes &mp3)
{
    const StreamLayout layout = WalkLayerIII(mp3);
    return layout.nAudioFrames < 0 ? -1 : layout.nAudioFrames + (layout.bInfo ? 1 : 0);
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
