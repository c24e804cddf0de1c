/*
 * Runs the MP3 export task through a ChainRunner, with the source and destination paths stored
 * under the keys SrcFile and DstFile, and judges what comes out. For good input the exported file
 * must equal, byte for byte, what the lame command-line program writes for the same WAV file, bit
 * rate and channel mode. Other tests check the status text the chain returns in three cases. These
 * are a destination that names the source, a file-size limit that cuts the write short, and a key
 * or source file that is missing or bad.
 */
#include "engine/formats/TTaskExportMp3.h"

#include "tests/engine/formats/Mp3TestFiles.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using Mp3TestFiles::Bytes;
using WavTestBytes::Contents;

struct ExportResult
{
    std::string status;
    std::int32_t nDone = 0;
};

// Builds a chain holding only this task, whose constructor takes key names rather than paths;
// keeping pExport lets GetDone be read after Run, where 100 marks a finished export.
ExportResult Export(
    const std::string &source, const std::string &destination, int nBitRate, bool bStereo)
{
    ChainRunner chain;
    chain.Store().SetString("SrcFile", source);
    chain.Store().SetString("DstFile", destination);
    TTaskExportMp3Ptr pExport = new TTaskExportMp3("SrcFile", "DstFile", nBitRate, bStereo);
    chain.Add(pExport.get());
    ExportResult result;
    result.status = chain.Run();
    result.nDone = pExport->GetDone();
    return result;
}

// The lame program's own encoding of a WAV file at a constant bit rate, stereo ("s") or mono
// ("m"), without the replay-gain analysis the program adds of its own accord.
Bytes LameEncoding(const TempDir &dir, const std::string &wav, int nBitRate, bool bStereo)
{
    const std::string mp3 = dir.file("lame.mp3");
    // The arguments mirror the task's settings: -b takes the same nBitRate in kbit/s and -m the
    // same stereo or mono choice.
    EXPECT_TRUE(Mp3TestFiles::RunLame({ "--noreplaygain", "--cbr", "-b", std::to_string(nBitRate),
        "-m", bStereo ? "s" : "m", wav, mp3 }));
    return Contents(mp3);
}

struct EncodingRow
{
    const char *name;
    std::uint32_t nFrames;
    int nBitRate;
    bool bStereo;
};

// Makes gtest print the row's name instead of its raw bytes in test names and failure messages.
void PrintTo(const EncodingRow &row, std::ostream *pOut)
{
    *pOut << row.name;
}

class TTaskExportMp3EncodingTest : public ::testing::TestWithParam<EncodingRow>
{
protected:
    TempDir dir;
};

TEST_P(TTaskExportMp3EncodingTest, IsTheLameProgramsEncoding)
{
    const EncodingRow &row = GetParam();
    const std::string source = dir.file("track.wav");
    Mp3TestFiles::WriteWav(source, row.nFrames);
    const std::string destination = dir.file("export.mp3");
    // The destination already holds 300000 bytes of 0x55, so any leftover tail after the export
    // would break the byte comparison.
    WavTestBytes::Store(destination, Bytes(300000, 0x55));

    const ExportResult result = Export(source, destination, row.nBitRate, row.bStereo);
    EXPECT_EQ(result.status, "");
    EXPECT_EQ(result.nDone, 100);
    const Bytes expected = LameEncoding(dir, source, row.nBitRate, row.bStereo);
    // An empty expected file would mean lame produced nothing, which must not pass as a match with
    // an empty export.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Contents(destination), expected);
}

// EmptyTrack has no frames at all; OneBlockAndOneFrame is one frame more than the 1152 samples an
// MPEG-1 Layer III frame holds, leaving a short block at the end.
INSTANTIATE_TEST_SUITE_P(Settings, TTaskExportMp3EncodingTest,
    ::testing::Values(EncodingRow { "Stereo128", 88200, 128, true },
        EncodingRow { "Mono64", 88200, 64, false }, EncodingRow { "Stereo320", 88200, 320, true },
        EncodingRow { "EmptyTrack", 0, 128, true },
        EncodingRow { "OneBlockAndOneFrame", 1153, 128, true }),
    [](const auto &row) { return std::string(row.param.name); });

class TTaskExportMp3SameFileTest : public ::testing::TestWithParam<Mp3TestFiles::SameFileRow>
{
protected:
    TempDir dir;
};

TEST_P(TTaskExportMp3SameFileTest, IsRefusedAndLeavesTheSource)
{
    const std::string source = dir.file("track.wav");
    Mp3TestFiles::WriteWav(source, 20000);
    const Bytes before = Contents(source);
    const std::string destination =
        Mp3TestFiles::SameFileAs(source, dir.path().string(), GetParam());

    // Each way of naming the source must be refused with the open error and leave the source as it
    // was.
    EXPECT_EQ(Export(source, destination, 128, true).status,
        "Error creating or opening the destination file");
    EXPECT_EQ(Contents(source), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, TTaskExportMp3SameFileTest, Mp3TestFiles::kSameFileRows,
    [](const auto &row) { return std::string(row.param.name); });

struct FullDiskRow
{
    const char *name;
    std::size_t nShortBy; // bytes of the complete file that do not fit
};

void PrintTo(const FullDiskRow &row, std::ostream *pOut)
{
    *pOut << row.name;
}

class TTaskExportMp3FullDiskTest : public ::testing::TestWithParam<FullDiskRow>
{
protected:
    TempDir dir;
};

// However little is missing, the export is not reported as done: the last frames and the tag
// rewrite are written like every other block.
TEST_P(TTaskExportMp3FullDiskTest, IsAWriteError)
{
    const std::string source = dir.file("track.wav");
    Mp3TestFiles::WriteWav(source, 88200);
    // The size of lame's complete output sets the limit, since the encoding test requires the
    // task's output to be identical to it.
    const std::size_t nComplete = LameEncoding(dir, source, 128, true).size();
    ASSERT_GT(nComplete, GetParam().nShortBy);

    ExportResult result;
    {
        // Scoped so the size limit covers only the export.
        TaskTestFiles::FileSizeLimit limit(nComplete - GetParam().nShortBy);
        result = Export(source, dir.file("export.mp3"), 128, true);
    }
    EXPECT_EQ(result.status, "Error writing mp3 output");
}

// LastByte withholds a single byte, so even the final write of the file must be reported as a
// failure.
INSTANTIATE_TEST_SUITE_P(Limits, TTaskExportMp3FullDiskTest,
    ::testing::Values(FullDiskRow { "LastByte", 1 }, FullDiskRow { "LastFrame", 400 },
        FullDiskRow { "Half", 18000 }),
    [](const auto &row) { return std::string(row.param.name); });

struct SourceRow
{
    const char *name;
    bool bSourceKey;
    Bytes source; // none: the file does not exist
    bool bDestinationKey;
    const char *expectedStatus;
};

void PrintTo(const SourceRow &row, std::ostream *pOut)
{
    *pOut << row.name;
}

class TTaskExportMp3SourceTest : public ::testing::TestWithParam<SourceRow>
{
protected:
    TempDir dir;
};

TEST_P(TTaskExportMp3SourceTest, ReportsTheFault)
{
    const SourceRow &row = GetParam();
    // Each key is set only when the row asks for it, so a missing key and a missing file are
    // tested separately.
    ChainRunner chain;
    if (row.bSourceKey)
        chain.Store().SetString("SrcFile", dir.file("track.wav"));
    // An empty source row writes no file at all.
    if (!row.source.empty())
        WavTestBytes::Store(dir.file("track.wav"), row.source);
    if (row.bDestinationKey)
        chain.Store().SetString("DstFile", dir.file("export.mp3"));
    chain.Add(new TTaskExportMp3("SrcFile", "DstFile", 128, true));
    EXPECT_EQ(chain.Run(), row.expectedStatus);
    // No failure may leave an export file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("export.mp3")));
}

Bytes Track()
{
    // A header counting 100 frames followed by 400 zero bytes, four per 16-bit stereo frame.
    return TaskTestFiles::Concat(TaskTestFiles::Header(100), Bytes(400, 0));
}

// A file shorter than a header gets the format error, while 100 zero bytes, long enough but not a
// valid header, get the read error.
INSTANTIATE_TEST_SUITE_P(Sources, TTaskExportMp3SourceTest,
    ::testing::Values(
        SourceRow { "NoSourceKey", false, Track(), true, "Error getting the source file" },
        SourceRow { "MissingSource", true, {}, true, "Error reading source file" },
        SourceRow { "ShorterThanAHeader", true, Bytes(43, 0), true, "Invalid source file format" },
        SourceRow { "MalformedHeader", true, Bytes(100, 0), true, "Error reading source file" },
        SourceRow {
            "NoDestinationKey", true, Track(), false, "Error getting the destination file" }),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
