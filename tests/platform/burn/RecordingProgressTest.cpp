#include "platform/burn/RecordingProgress.h"

#include "tests/platform/burn/RecordingSink.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using Lines = std::vector<std::string>;

TEST(RecordingProgress, ReportsTracksAsTheyStartAndCompleteAndBlocksOverTheWholeDisc)
{
    auto pSink = std::make_shared<RecordingSink>();
    RecordingProgress progress(pSink, { 100, 50 });
    EXPECT_EQ(progress.TotalBlocks(), 150);
    progress.Writing(0, 0);
    progress.Writing(0, 60);
    progress.Writing(0, 60);
    progress.Writing(1, 0);
    progress.Writing(1, 25);
    progress.Closing(3);
    // Track 0 of 2 starts track 1; "1 of 2" says track 1 is complete; "2 of 2" that all are.
    EXPECT_EQ(pSink->Events(),
        (Lines { "track 0/2", "block 0/150", "block 60/150", "track 1/2", "block 100/150",
            "block 125/150", "track 2/2", "block 150/150", "closing" }));
}

TEST(RecordingProgress, NeverGoesBackwardsAndClosesOnce)
{
    auto pSink = std::make_shared<RecordingSink>();
    RecordingProgress progress(pSink, { 10, 10, 10 });
    progress.Writing(0, 0);
    // A poll that skips a whole track still reports each completed track.
    progress.Writing(2, 5);
    // A drive that restarts its count for a pregap, or reports an older position, changes nothing.
    progress.Writing(1, 0);
    progress.Writing(2, 0);
    progress.Closing(0);
    progress.Closing(0);
    progress.Writing(2, 9);
    EXPECT_EQ(pSink->Events(),
        (Lines { "track 0/3", "block 0/30", "track 1/3", "track 2/3", "block 25/30", "track 3/3",
            "block 30/30", "closing" }));
}

TEST(RecordingProgress, OutOfRangePositionsAreClampedToTheDisc)
{
    auto pSink = std::make_shared<RecordingSink>();
    RecordingProgress progress(pSink, { 10 });
    progress.Writing(0, 99);
    progress.Writing(7, 3);
    EXPECT_EQ(pSink->Events(), (Lines { "track 0/1", "block 10/10", "track 1/1" }));
}

TEST(RecordingProgress, WithoutASinkNothingHappens)
{
    RecordingProgress progress(nullptr, { 10 });
    progress.Writing(0, 5);
    progress.Closing(0);
    EXPECT_EQ(progress.TotalBlocks(), 10);
}

} // namespace
