/*
 * Runs TTaskChangeVolume inside an effect chain over small mono sources and compares the
 * destination samples. Parameterised cases pin the level ramp from the start to the end percentage
 * across the range, clipping, truncation toward zero, the soft start and soft end zones, a single
 * frame and negative levels. Fixture tests cover a bit-exact copy at 100 %, a ramp appended behind
 * existing frames across block boundaries, levels taken from the store at run time, keys never
 * stored, and a missing source. Mono writes each value into both channels, so sample 2·r is the
 * left channel of frame r.
 */
#include "engine/effects/TTaskChangeVolume.h"

#include "tests/engine/effects/EffectTestFiles.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using EffectTestFiles::Mono;
using EffectTestFiles::Samples;

struct VolumeCase
{
    const char *name;
    std::vector<std::int16_t> vSource; // one value per frame, in both channels
    // Levels are percentages: 100 leaves a sample unchanged and 50 halves it.
    double dStart;
    double dEnd;
    // In the cases at gain 0, frame i of a soft start of 4 keeps (4 - i)/4 of the source, and the
    // last four frames of a soft end of 4 keep 1/4 up to all of it.
    std::int32_t nSoftStart;
    std::int32_t nSoftEnd;
    std::vector<std::int16_t> vExpected;
};

// Lets gtest print a failing case by its name instead of the bytes of the struct.
void PrintTo(const VolumeCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskChangeVolumeLevels : public EffectTestFiles::EffectChainTest,
                                public ::testing::WithParamInterface<VolumeCase>
{ };

TEST_P(TTaskChangeVolumeLevels, ScalesTheWholeRange)
{
    const VolumeCase &row = GetParam();
    UseSource(Mono(row.vSource));
    // The range's last frame is inclusive, so a source of n frames ends at n - 1.
    const auto nLast = static_cast<std::int64_t>(row.vSource.size()) - 1;
    chain.Add(new TTaskChangeVolume("SourceFile", 0, nLast, "NewSoundFile", false, row.dStart,
        row.dEnd, row.nSoftStart, row.nSoftEnd));
    // Run returns an empty string on success and the error text otherwise.
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(EffectTestFiles::ReadSamples(destination), Mono(row.vExpected));
}

std::vector<std::int16_t> Repeated(std::int16_t n, std::size_t nCount)
{
    return std::vector<std::int16_t>(nCount, n);
}

// Soft end 4 on 100 frames at gain 0: frames 95..99 keep 0, 1/4, 1/2, 3/4 and all of the source.
std::vector<std::int16_t> SoftEndOfSilencing()
{
    std::vector<std::int16_t> v(100, 0);
    v[96] = 250;
    v[97] = 500;
    v[98] = 750;
    v[99] = 1000;
    return v;
}

INSTANTIATE_TEST_SUITE_P(Cases, TTaskChangeVolumeLevels,
    ::testing::Values(VolumeCase { "FadeInOverFiveFrames", Repeated(1000, 5), 0, 100, 0, 0,
                          { 0, 250, 500, 750, 1000 } },
        VolumeCase {
            "FadeOutOverFiveFrames", Repeated(1000, 5), 100, 0, 0, 0, { 1000, 750, 500, 250, 0 } },
        VolumeCase { "DoubleClipsAtBothEnds", { 20000, -20000, 3, -3 }, 200, 200, 0, 0,
            { 32767, -32768, 6, -6 } },
        VolumeCase { "HalfTruncatesTowardZero", { -3, 3, -32768, 32767 }, 50, 50, 0, 0,
            { -1, 1, -16384, 16383 } },
        VolumeCase {
            "SoftStartFourAtGainZero", Repeated(1000, 6), 0, 0, 4, 0, { 750, 500, 250, 0, 0, 0 } },
        VolumeCase {
            "SoftEndFourAtGainZero", Repeated(1000, 100), 0, 0, 0, 4, SoftEndOfSilencing() },
        VolumeCase {
            "SoftStartWinsWhereBothApply", Repeated(1000, 4), 0, 0, 4, 4, { 750, 500, 250, 0 } },
        VolumeCase { "OneFrameKeepsTheStartLevel", { 1000 }, 50, 200, 0, 0, { 500 } },
        VolumeCase {
            "NegativeGainCountsAsZero", Repeated(1000, 3), -100, -100, 0, 0, { 0, 0, 0 } }),
    [](const ::testing::TestParamInfo<VolumeCase> &row) { return std::string(row.param.name); });

class TTaskChangeVolumeTest : public EffectTestFiles::EffectChainTest
{ };

TEST_F(TTaskChangeVolumeTest, UnchangedLevelsCopyBitForBitAcrossBlocks)
{
    // 20000 frames span more than one block, so an unchanged level must copy each one untouched
    // across the block seams.
    const Samples vSource = EffectTestFiles::Noise(20000, 3, 32767);
    UseSource(vSource);
    chain.Add(new TTaskChangeVolume("SourceFile", 0, 19999, "NewSoundFile", false, 100, 100, 0, 0));
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(EffectTestFiles::ReadSamples(destination), vSource);
}

TEST_F(TTaskChangeVolumeTest, RampRunsOverTheRangeWhereverItLandsInTheDestination)
{
    // The range 8,000..24,383 of the source appended after 100 frames: the gain follows the
    // frame's place in the range, across the block boundaries of source and destination.
    const Samples vSource = Mono(std::vector<std::int16_t>(30000, 16384));
    UseSource(vSource);
    EffectTestFiles::WriteSamples(destination, Mono(std::vector<std::int16_t>(100, 7)));
    // With append set, the range 8000..24383, 16384 frames, is written behind the 100 frames of
    // value 7 already in the destination.
    chain.Add(new TTaskChangeVolume("SourceFile", 8000, 24383, "NewSoundFile", true, 0, 100, 0, 0));
    EXPECT_EQ(chain.Run(), "");
    const Samples vResult = EffectTestFiles::ReadSamples(destination);
    // Two samples per frame, for the 100 old frames plus the 16384 new ones.
    ASSERT_EQ(vResult.size(), 2u * (100 + 16384));
    EXPECT_EQ(vResult[0], 7);
    for (std::int64_t r = 0; r < 16384; ++r) {
        // Frame r of the range gets 100·r/16383 % of 16384; the tolerance of one allows for
        // rounding in the task's own arithmetic.
        const auto nExpected = static_cast<std::int16_t>(16384.0 * (r * (1.0 / 16383.0)));
        ASSERT_NEAR(vResult[2 * (100 + r)], nExpected, 1) << r;
    }
    // The first new frame, left channel, sits at the start of the ramp and so is silenced.
    EXPECT_EQ(vResult[200], 0);
}

TEST_F(TTaskChangeVolumeTest, LevelsFromTheStoreAreReadWhenTheFirstBlockIsWritten)
{
    UseSource(Mono({ 1000, -1000, 400 }));
    // This overload takes store keys instead of numbers for the start and end levels.
    chain.Add(
        new TTaskChangeVolume("SourceFile", 0, 2, "NewSoundFile", false, "Start", "End", 0, 0));
    // Set after the task was added: only the running task reads the store.
    chain.Store().SetDouble("Start", 150.0);
    chain.Store().SetDouble("End", 150.0);
    EXPECT_EQ(chain.Run(), "");
    // 150 % of 1000, -1000 and 400.
    EXPECT_EQ(EffectTestFiles::ReadSamples(destination), Mono({ 1500, -1500, 600 }));
}

TEST_F(TTaskChangeVolumeTest, LevelsNeverStoredSilenceTheRange)
{
    UseSource(Mono({ 1000, -1000, 400 }));
    chain.Add(new TTaskChangeVolume(
        "SourceFile", 0, 2, "NewSoundFile", false, "Missing", "Missing", 0, 0));
    EXPECT_EQ(chain.Run(), "");
    // Keys that were never set give a level of zero, so the whole range comes out silent.
    EXPECT_EQ(EffectTestFiles::ReadSamples(destination), Mono({ 0, 0, 0 }));
}

TEST_F(TTaskChangeVolumeTest, MissingSourceFailsAsTheCopyDoes)
{
    chain.Store().SetString("SourceFile", dir.file("missing.wav"));
    chain.Store().SetString("NewSoundFile", destination);
    chain.Add(new TTaskChangeVolume("SourceFile", 0, 10, "NewSoundFile", false, 50, 50, 0, 0));
    // A source path that does not exist fails the run with the read error text.
    EXPECT_EQ(chain.Run(), "Error reading source file");
}

} // namespace
