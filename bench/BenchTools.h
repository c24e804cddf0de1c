/*
 * Writes the test sound, times callables on the steady clock, runs an external tool through
 * posix_spawnp and prints one aligned line for each comparison. A tool that fails ends the process
 * with status 1.
 */
#pragma once

// What the benchmarks that time a task against a command-line tool share: ten-minute sounds,
// timing in turns and a line of figures.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <spawn.h>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so that the tool inherits this process's environment.
extern char **environ;

namespace BenchTools {

inline constexpr int s_nSeconds = 600;

// Writes the value little-endian, low byte first: 0x1234 with 2 bytes gives 0x34, then 0x12.
inline void Put(std::vector<std::uint8_t> &bytes, std::uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        bytes.push_back(static_cast<std::uint8_t>(nValue >> (8 * i)));
}

// A 16-bit PCM WAV file of chords with a little noise, so that the encoder has work to do.
inline void WriteSound(const std::string &path, std::uint32_t nRate, std::uint32_t nChannels,
    std::uint32_t nSeconds = s_nSeconds)
{
    // At 44,100 Hz for 600 s this is 26,460,000 frames. In stereo that is 105,840,000 data bytes,
    // which fits the 32-bit RIFF sizes.
    const std::uint32_t nFrames = nRate * nSeconds;
    const std::uint32_t nAlign = nChannels * 2;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + std::size_t(nFrames) * nAlign);
    bytes.insert(bytes.end(), { 'R', 'I', 'F', 'F' });
    Put(bytes, 36 + nFrames * nAlign, 4);
    bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);
    Put(bytes, nChannels, 2);
    Put(bytes, nRate, 4);
    Put(bytes, nRate * nAlign, 4);
    Put(bytes, nAlign, 2);
    Put(bytes, 16, 2);
    bytes.insert(bytes.end(), { 'd', 'a', 't', 'a' });
    Put(bytes, nFrames * nAlign, 4);
    // The fixed seed makes every run write the same bytes.
    std::mt19937 generator(7);
    std::normal_distribution<double> noise(0.0, 300.0);
    for (std::uint32_t i = 0; i < nFrames; ++i) {
        const double t = double(i) / nRate;
        // The base pitch rises one semitone every half second and cycles through 12 steps from 220
        // Hz. At 1 s the step is 2, giving about 246.9 Hz.
        const double dBase = 220.0 * std::pow(2.0, double((i / (nRate / 2)) % 12) / 12.0);
        for (std::uint32_t c = 0; c < nChannels; ++c) {
            // Each channel c gets harmonic c+1 of the base, plus a fifth that all channels share.
            const double dValue = 6000 * std::sin(2 * std::numbers::pi * dBase * (c + 1) * t)
                + 3000 * std::sin(2 * std::numbers::pi * dBase * 1.5 * t) + noise(generator);
            // Going through int32 keeps the two's-complement low 16 bits of a negative sample.
            Put(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(dValue)), 2);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

inline double Seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of nRuns runs of each, taken in turns so that a change of the machine's load
// falls on both alike.
inline std::pair<double, double> BestOf(
    int nRuns, const std::function<void()> &ours, const std::function<void()> &theirs)
{
    std::pair<double, double> best { 1e30, 1e30 };
    for (int i = 0; i < nRuns; ++i) {
        best.first = std::min(best.first, Seconds(ours));
        best.second = std::min(best.second, Seconds(theirs));
    }
    return best;
}

inline void RunTool(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    // posix_spawnp needs the null terminator, and it searches PATH for argv[0].
    argv.push_back(nullptr);
    pid_t nPid = 0;
    int nStatus = 0;
    // Counts as a failure when the spawn fails, the wait fails, the tool dies by a signal or it
    // exits nonzero.
    if (::posix_spawnp(&nPid, argv[0], nullptr, nullptr, argv.data(), environ) != 0
        || ::waitpid(nPid, &nStatus, 0) != nPid || !WIFEXITED(nStatus)
        || WEXITSTATUS(nStatus) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
}

inline void Report(const char *pszWhat, double dOurs, double dTheirs, const char *pszTheirs)
{
    // A ratio above 1 means our run was slower than the tool.
    std::printf("%-44s %8.3f s  %-8s %8.3f s  ratio %.3f\n", pszWhat, dOurs, pszTheirs, dTheirs,
        dOurs / dTheirs);
}

} // namespace BenchTools
