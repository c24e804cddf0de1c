/*
 * Runs TTaskInsertSilence in an effect chain and checks the destination: zero frames appended
 * behind existing ones, a zero-length request writing a header only, no source needed even when
 * the store names one, and the error text for a destination that cannot be created.
 */
#include "engine/effects/TTaskInsertSilence.h"

#include "tests/engine/effects/EffectTestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using EffectTestFiles::Mono;
using EffectTestFiles::Samples;

class TTaskInsertSilenceTest : public EffectTestFiles::EffectChainTest
{ };

TEST_F(TTaskInsertSilenceTest, AppendsZeroFramesBehindWhatTheDestinationHolds)
{
    const Samples vBefore = EffectTestFiles::Noise(100, 5);
    EffectTestFiles::WriteSamples(destination, vBefore);
    chain.Store().SetString("NewSoundFile", destination);
    // 44100 silent frames behind the 100 already there give 44200 frames, counted as six progress
    // units.
    TTaskInsertSilencePtr pSilence = new TTaskInsertSilence("NewSoundFile", true, 44100);
    chain.Add(pSilence.get());
    EXPECT_EQ(pSilence->GetTotal(), 6);
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(pSilence->GetDone(), 6);
    EXPECT_EQ(pSilence->GetDestFrameCount(), 44200);
    Samples vExpected = vBefore;
    // Resizing pads with zeros, two samples for each of the new frames.
    vExpected.resize(2 * 44200, 0);
    EXPECT_EQ(EffectTestFiles::ReadSamples(destination), vExpected);
}

TEST_F(TTaskInsertSilenceTest, NoFramesWritesAHeaderOnlyInOneUnit)
{
    chain.Store().SetString("NewSoundFile", destination);
    // Zero frames still take one progress unit and leave a file with a header and no samples.
    TTaskInsertSilencePtr pSilence = new TTaskInsertSilence("NewSoundFile", false, 0);
    chain.Add(pSilence.get());
    EXPECT_EQ(pSilence->GetTotal(), 1);
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(pSilence->GetDestFrameCount(), 0);
    EXPECT_EQ(EffectTestFiles::ReadSamples(destination), Samples());
}

TEST_F(TTaskInsertSilenceTest, NeedsNoSourceEvenWhenTheStoreNamesOne)
{
    // The named source does not exist, yet the run succeeds, since the task only writes to its
    // destination.
    chain.Store().SetString("SourceFile", dir.file("missing.wav"));
    chain.Store().SetString("NewSoundFile", destination);
    chain.Add(new TTaskInsertSilence("NewSoundFile", false, 3));
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(EffectTestFiles::ReadSamples(destination), Mono({ 0, 0, 0 }));
}

TEST_F(TTaskInsertSilenceTest, UnwritableDestinationFailsWithTheCopyText)
{
    // The folder does not exist, so the destination cannot be created.
    chain.Store().SetString("NewSoundFile", dir.file("no-such-folder/silence.wav"));
    chain.Add(new TTaskInsertSilence("NewSoundFile", false, 10));
    EXPECT_EQ(chain.Run(), "Error creating or opening the destination file");
}

} // namespace
