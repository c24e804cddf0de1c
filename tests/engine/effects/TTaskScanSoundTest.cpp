#include "engine/effects/TTaskScanSound.h"

#include "engine/effects/TTaskChangeVolume.h"
#include "engine/tasks/TTaskCopySound.h"
#include "tests/engine/effects/EffectTestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using TaskTestFiles::Bytes;

// The block loops of the scan and of the frame copy, which every effect runs through its hooks.
enum class Loop
{
    Scan,
    Copy,
    Volume,
};

struct PieceRow
{
    const char *name;
    Loop loop;
    // A 16-bit mono header over 10 data bytes, which the scan reads as 2½ stereo frames;
    // otherwise a track of 20,000 frames cut to 10,000 and half a frame once the task was added.
    bool bMonoHeader;
    const char *status;
    // The frames that the destination holds first, with a header that counts them; -1: no
    // destination.
    std::int64_t nDestFrames;
};

void PrintTo(const PieceRow &row, std::ostream *pOut)
{
    *pOut << row.name;
}

class TTaskScanSoundPieceTest : public EffectTestFiles::EffectChainTest,
                                public ::testing::WithParamInterface<PieceRow>
{ };

// A read that brings only a piece of a frame ends the task, where the task used to read the same
// bytes again without end.
TEST_P(TTaskScanSoundPieceTest, EndsTheTaskWithTheReadError)
{
    const PieceRow &row = GetParam();
    if (row.bMonoHeader)
        WavTestBytes::Store(source,
            TaskTestFiles::Concat(
                TaskTestFiles::Header(5, 44100, 1), Bytes { 1, 0, 2, 0, 3, 0, 4, 0, 5, 0 }));
    else
        TaskTestFiles::WriteTrack(source, 20000, 3);
    chain.Store().SetString("SourceFile", source);
    chain.Store().SetString("NewSoundFile", destination);
    switch (row.loop) {
    case Loop::Scan:
        chain.Add(new TTaskScanSound("SourceFile", 0, -1));
        break;
    case Loop::Copy:
        chain.Add(new TTaskCopySound("SourceFile", 0, -1, "NewSoundFile", false));
        break;
    case Loop::Volume:
        chain.Add(
            new TTaskChangeVolume("SourceFile", 0, -1, "NewSoundFile", false, 100.0, 100.0, 0, 0));
        break;
    }
    if (!row.bMonoHeader)
        std::filesystem::resize_file(source, 44 + 40002);

    EXPECT_EQ(chain.Run(), row.status);
    if (row.nDestFrames < 0) {
        EXPECT_FALSE(std::filesystem::exists(destination));
        return;
    }
    const auto nFrames = static_cast<std::uint32_t>(row.nDestFrames);
    const Bytes expected =
        TaskTestFiles::Concat(TaskTestFiles::Header(nFrames), TaskTestFiles::Frames(3, 0, nFrames));
    // The kernel's copy may have left the half frame behind the counted ones.
    Bytes written = WavTestBytes::Contents(destination);
    ASSERT_GE(written.size(), expected.size());
    written.resize(expected.size());
    EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Loops, TTaskScanSoundPieceTest,
    ::testing::Values(
        PieceRow { "ScanOfCutTrack", Loop::Scan, false, "Error reading data from source", -1 },
        PieceRow { "ScanOfMonoHeader", Loop::Scan, true, "Error reading data from source", -1 },
        PieceRow { "CopyOfCutTrack", Loop::Copy, false, "Error reading data from source", 10000 },
        PieceRow {
            "VolumeOfCutTrack", Loop::Volume, false, "Error reading data from source", 10000 },
        // The copy takes the track format only; the header is refused before any read.
        PieceRow { "CopyOfMonoHeader", Loop::Copy, true, "Invalid source file format", -1 }),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
