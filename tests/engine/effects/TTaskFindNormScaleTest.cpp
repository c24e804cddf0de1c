/*
 * Tests TTaskFindNormScale, which scans a range of the source for its largest magnitude and stores
 * under a key the percentage that lifts that peak to 32767, and its pairing with
 * TTaskChangeVolume, which reads the same key as both its start and end level. The scale is
 * 3276700 divided by the peak, with -32768 counting as 32768. Cases pin exact stored values, a
 * silent range that stores nothing, range limits cut to the file, progress units, and the error
 * texts for a missing, headerless or shrunken source.
 */
#include "engine/effects/TTaskFindNormScale.h"

#include "engine/effects/TTaskChangeVolume.h"
#include "tests/engine/effects/EffectTestFiles.h"

#include <gtest/gtest.h>

namespace {

using EffectTestFiles::Mono;
using EffectTestFiles::Samples;

class TTaskFindNormScaleTest : public EffectTestFiles::EffectChainTest
{
protected:
    // The scan and the volume task over the same range, as Normalize chains them.
    std::string Normalize(std::int64_t nFirst, std::int64_t nLast)
    {
        // The scan stores its result in the store, and the volume task reads that key only when it
        // runs, so it sees the value the scan just wrote.
        chain.Add(new TTaskFindNormScale("SourceFile", nFirst, nLast, "NormalizeScale"));
        chain.Add(new TTaskChangeVolume("SourceFile", nFirst, nLast, "NewSoundFile", false,
            "NormalizeScale", "NormalizeScale", 0, 0));
        return chain.Run();
    }

    [[nodiscard]] double StoredScale() const
    {
        // The default of -7 is a value no scan produces, so seeing it means the key was never
        // stored.
        return chain.Store().GetDouble("NormalizeScale", -7);
    }
};

TEST_F(TTaskFindNormScaleTest, StoresTheLevelThatBringsThePeakToFullScale)
{
    struct Row
    {
        const char *name;
        Samples vSource;
        double dExpected;
    };
    const Row rows[] = {
        { "peak 16,384 on the right", { 100, -200, 5, 16384, -16000, 0 }, 199.993896484375 },
        { "most negative sample counts as 32,768", { 32767, -32768, 0, 1 }, 99.9969482421875 },
        { "full scale", { 32767, 0 }, 100.0 },
    };
    for (const Row &row : rows) {
        EffectTestFiles::WriteSamples(source, row.vSource);
        EXPECT_EQ(RunAlone({ new TTaskFindNormScale("SourceFile", 0, -1, "NormalizeScale") }), "")
            << row.name;
        // Exact equality: the stored scale must be exactly that quotient.
        EXPECT_EQ(m_dLastScale, row.dExpected) << row.name;
    }
}

TEST_F(TTaskFindNormScaleTest, NormalizeAppliesTheScaleToTheWholeRange)
{
    UseSource(Mono({ 16384, -8192, 1, 0 }));
    EXPECT_EQ(Normalize(0, 3), "");
    // 199.993896484375 % of each sample, truncated toward zero.
    EXPECT_EQ(EffectTestFiles::ReadSamples(destination), Mono({ 32767, -16383, 1, 0 }));
}

TEST_F(TTaskFindNormScaleTest, SilentRangeStoresNothingAndStaysSilent)
{
    UseSource(Mono({ 0, 0, 0, 0, 0 }));
    EXPECT_EQ(Normalize(0, 4), "");
    // With no peak there is nothing to divide by, so the key stays absent and the volume task,
    // reading a missing key, writes silence.
    EXPECT_EQ(StoredScale(), -7) << "nothing stored";
    EXPECT_EQ(EffectTestFiles::ReadSamples(destination), Mono({ 0, 0, 0, 0, 0 }));
}

TEST_F(TTaskFindNormScaleTest, OnlyTheRangeCountsAndItsEndIsCutToTheFile)
{
    Samples vSource = Mono(std::vector<std::int16_t>(8192, 100));
    // Sample 0 is the left channel of frame 0, outside a range that starts at frame 1, so its
    // 30000 must not count.
    vSource[0] = 30000; // before the range
    // The left channel of frame 5000, the only value larger than 100 inside the range.
    vSource[2 * 5000] = -400;
    UseSource(vSource);
    TTaskFindNormScalePtr pScan = new TTaskFindNormScale("SourceFile", 1, 100000, "NormalizeScale");
    chain.Add(pScan.get());
    // The end 100000 is cut to the last frame, 8191, leaving 8191 frames and one progress unit,
    // set as soon as the task is added.
    EXPECT_EQ(pScan->GetTotal(), 1) << "8,191 frames";
    EXPECT_EQ(chain.Run(), "");
    // The peak 400 gives 3276700/400 = 8191.75.
    EXPECT_EQ(StoredScale(), 3276700.0 / 400);

    TTaskFindNormScalePtr pWhole = new TTaskFindNormScale("SourceFile", 0, 8191, "Whole");
    chain.Add(pWhole.get());
    EXPECT_EQ(pWhole->GetTotal(), 2) << "8,192 frames";
}

TEST_F(TTaskFindNormScaleTest, UnreadableSourceStopsTheChainBeforeTheVolumeTask)
{
    chain.Store().SetString("SourceFile", dir.file("missing.wav"));
    chain.Store().SetString("NewSoundFile", destination);
    // The scan fails first, and the chain stops before the volume task can create the destination.
    EXPECT_EQ(Normalize(0, 10), "Error reading source file");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

TEST_F(TTaskFindNormScaleTest, SourceWithoutAWavHeaderIsRefused)
{
    // One hundred bytes of 'x' carry no WAV header, so the scan refuses the file.
    WavTestBytes::Store(source, TaskTestFiles::Bytes(100, 'x'));
    chain.Store().SetString("SourceFile", source);
    chain.Add(new TTaskFindNormScale("SourceFile", 0, -1, "NormalizeScale"));
    EXPECT_EQ(chain.Run(), "Invalid source file format");
}

TEST_F(TTaskFindNormScaleTest, SourceThatShrinksEndsWithAReadError)
{
    UseSource(Mono(std::vector<std::int16_t>(20000, 5)));
    chain.Add(new TTaskFindNormScale("SourceFile", 0, -1, "NormalizeScale"));
    // Cut after the task has opened the file and settled its range.
    std::filesystem::resize_file(source, 44 + 4 * 10000);
    EXPECT_EQ(chain.Run(), "Error reading data from source");
}

} // namespace
