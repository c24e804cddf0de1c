/*
 * Checks that TTaskSecondDerivRMS writes, for each channel, the second difference x[n] − 2x[n−1] +
 * x[n−2] clamped to 16 bits, with the first two frames of the range written as 0. Short sources
 * have results worked out by hand, and a long run of noise checks that the two earlier frames
 * carry over from one block to the next.
 */
#include "engine/effects/TTaskSecondDerivRMS.h"

#include "tests/engine/effects/EffectTestFiles.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using EffectTestFiles::Mono;
using EffectTestFiles::Samples;

class TTaskSecondDerivRMSTest : public EffectTestFiles::EffectChainTest
{ };

TEST_F(TTaskSecondDerivRMSTest, SmallSoundsOfKnownDifferences)
{
    struct Row
    {
        const char *name;
        std::vector<std::int16_t> vSource;
        std::vector<std::int16_t> vExpected;
    };
    // Worked rows: the spike gives 1000 − 0 + 0 = 1000 at frame 2 and 0 − 2000 + 0 = −2000 at
    // frame 3; in the limited row, frame 2 is −32768 − 65534 − 32768 = −131070, clamped to −32768.
    const Row rows[] = {
        { "ramp", { 0, 100, 200, 300 }, { 0, 0, 0, 0 } },
        { "spike", { 0, 0, 1000, 0 }, { 0, 0, 1000, -2000 } },
        { "limited", { -32768, 32767, -32768, 32767 }, { 0, 0, -32768, 32767 } },
    };
    for (const Row &row : rows) {
        EffectTestFiles::WriteSamples(source, Mono(row.vSource));
        // The task takes an inclusive last frame, so four frames give 3.
        const auto nLast = static_cast<std::int64_t>(row.vSource.size()) - 1;
        EXPECT_EQ(RunAlone({ new TTaskSecondDerivRMS(
                      "SourceFile", 0, nLast, "NewSoundFile", false, 1.0) }),
            "")
            << row.name;
        EXPECT_EQ(EffectTestFiles::ReadSamples(destination), Mono(row.vExpected)) << row.name;
    }
}

TEST_F(TTaskSecondDerivRMSTest, CarriesTheTwoPreviousFramesAcrossBlocks)
{
    // Frames 8,191 and 8,192 of the range lie in different blocks.
    const Samples vSource = EffectTestFiles::Noise(20000, 9, 9000);
    UseSource(vSource);
    chain.Add(new TTaskSecondDerivRMS("SourceFile", 1000, 18999, "NewSoundFile", false, 1.0));
    EXPECT_EQ(chain.Run(), "");
    const Samples vResult = EffectTestFiles::ReadSamples(destination);
    ASSERT_EQ(vResult.size(), 2u * 18000);
    for (std::size_t f = 0; f < 18000; ++f) {
        for (std::size_t c = 0; c < 2; ++c) {
            // Samples are interleaved stereo, so s − 2 is the same channel one frame earlier and s
            // − 4 is two frames earlier.
            const std::size_t s = 2 * (1000 + f) + c;
            // The first two frames of the range come out as 0 even though source frames 998 and
            // 999 exist: the task does not look before the range.
            const int nExpected = f < 2
                ? 0
                : std::clamp(vSource[s] - 2 * vSource[s - 2] + vSource[s - 4], -32768, 32767);
            ASSERT_EQ(vResult[2 * f + c], nExpected) << "frame " << f << " channel " << c;
        }
    }
}

} // namespace
