#pragma once

#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

// Track-format files of given samples for the effect tests, written and read back without the
// code under test. Samples are interleaved left, right.
namespace EffectTestFiles {

using Samples = std::vector<std::int16_t>;

inline void WriteSamples(const std::string &path, const Samples &vSamples)
{
    TaskTestFiles::Bytes bytes =
        TaskTestFiles::Header(static_cast<std::uint32_t>(vSamples.size() / 2));
    const std::size_t nHeader = bytes.size();
    bytes.resize(nHeader + 2 * vSamples.size());
    if (!vSamples.empty())
        std::memcpy(bytes.data() + nHeader, vSamples.data(), 2 * vSamples.size());
    WavTestBytes::Store(path, bytes);
}

// The samples behind the 44-byte header; a header that does not announce them fails the test.
inline Samples ReadSamples(const std::string &path)
{
    const TaskTestFiles::Bytes bytes = WavTestBytes::Contents(path);
    if (bytes.size() < 44) {
        ADD_FAILURE() << path << " holds no header";
        return {};
    }
    Samples vSamples((bytes.size() - 44) / 2);
    if (!vSamples.empty())
        std::memcpy(vSamples.data(), bytes.data() + 44, 2 * vSamples.size());
    EXPECT_EQ(TaskTestFiles::Header(static_cast<std::uint32_t>(vSamples.size() / 2)),
        TaskTestFiles::Bytes(bytes.begin(), bytes.begin() + 44))
        << path;
    return vSamples;
}

// The same value in both channels of every frame.
inline Samples Mono(const std::vector<std::int16_t> &vFrames)
{
    Samples vSamples;
    for (const std::int16_t n : vFrames) {
        vSamples.push_back(n);
        vSamples.push_back(n);
    }
    return vSamples;
}

// Frames of seeded noise within +-nAmplitude, left and right different.
inline Samples Noise(std::size_t nFrames, unsigned nSeed, int nAmplitude = 12000)
{
    Samples vSamples(2 * nFrames);
    std::uint32_t n = nSeed * 2654435761u + 1;
    for (std::int16_t &s : vSamples) {
        n = n * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(
            static_cast<int>(n >> 16) % (2 * nAmplitude + 1) - nAmplitude);
    }
    return vSamples;
}

// A source file and a destination in a temporary folder, both named in a chain's store under
// "SourceFile" and "NewSoundFile".
class EffectChainTest : public ::testing::Test
{
protected:
    void UseSource(const Samples &vSamples)
    {
        WriteSamples(source, vSamples);
        chain.Store().SetString("SourceFile", source);
        chain.Store().SetString("NewSoundFile", destination);
    }

    // The tasks in a chain of their own (a task that has run cannot run again), with the keys of
    // this test's files; returns the chain's status.
    std::string RunAlone(std::initializer_list<TTask *> vTasks)
    {
        ChainRunner own;
        own.Store().SetString("SourceFile", source);
        own.Store().SetString("NewSoundFile", destination);
        for (TTask *pTask : vTasks)
            own.Add(pTask);
        const std::string status = own.Run();
        m_dLastScale = own.Store().GetDouble("NormalizeScale", -7);
        return status;
    }

    TempDir dir;
    std::string source = dir.file("source.wav");
    std::string destination = dir.file("destination.wav");
    ChainRunner chain;
    double m_dLastScale = -7; // "NormalizeScale" in the last chain run alone; -7 when unset
};

} // namespace EffectTestFiles
