/*
 * Runs a task that copies a range of frames from a WAV file into a destination, either creating
 * the file or appending behind what it already holds. The result is compared with a 44-byte header
 * built for the expected frame count, followed by the expected frames. Before each test the
 * fixture writes a 100000-frame source and puts both paths in the chain's store. The observed
 * subclass counts the blocks handed to WriteFrames and can stop the task or shorten a write. The
 * tests cover ranges beyond the end, files built from several copies, stops, short writes, a size
 * limit, bad sources, unset keys, reruns and destinations that name the source.
 */
#include "engine/tasks/TTaskCopySound.h"

#include "engine/base/FileStream.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using TaskTestFiles::Bytes;
using TaskTestFiles::Concat;
using TaskTestFiles::Frames;
using TaskTestFiles::Header;
using WavTestBytes::Contents;

// At 8192 frames a block this is twelve whole blocks and a rest. The rows fit the unit count as
// frames / 8192 + 1, so the whole source gives 12 + 1 = 13.
constexpr std::uint32_t kSourceFrames = 100000;

// Counts the blocks that reach the destination; can stop itself after a number of them or
// report a write shorter than the block, as a full disk would.
class ObservedCopy : public TTaskCopySound
{
public:
    // None copies normally. The other two act on the block whose number m_nBlock holds, counting
    // from one.
    enum class Fault
    {
        None,
        StopAfterBlocks,
        ShortWriteAtBlock,
    };

    ObservedCopy(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &dstKey, bool bAppend, Fault fault, int nBlock)
        : TTaskCopySound(srcKey, nFirst, nLast, dstKey, bAppend)
        , m_fault(fault)
        , m_nBlock(nBlock)
    { }

protected:
    // Each call counts one block. A short write hands the base only half the bytes, so a
    // 32768-byte block puts 16384 bytes, or 4096 frames, into the file and returns that shorter
    // count. A stop comes after the base has written, so the block that triggers it is in the
    // file: stopping at block 3 leaves 3 * 8192 = 24576 frames.
    std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        std::uint8_t *pBuffer, std::int32_t nByteCount) override
    {
        ++m_nBlocks;
        if (m_fault == Fault::ShortWriteAtBlock && m_nBlocks == m_nBlock)
            return TTaskCopySound::WriteFrames(
                stream, nDataOffset, nFrame, pBuffer, nByteCount / 2);
        const std::int32_t nWritten =
            TTaskCopySound::WriteFrames(stream, nDataOffset, nFrame, pBuffer, nByteCount);
        if (m_fault == Fault::StopAfterBlocks && m_nBlocks == m_nBlock)
            Stop();
        return nWritten;
    }

private:
    const Fault m_fault;
    const int m_nBlock;
    int m_nBlocks = 0;
};

class TTaskCopySoundTest : public ::testing::Test
{
protected:
    // The third argument of WriteTrack matches the first argument that Frames takes when the tests
    // rebuild the expected bytes, so frames of this source are rebuilt with 1.
    void SetUp() override
    {
        source = dir.file("source.wav");
        destination = dir.file("destination.wav");
        TaskTestFiles::WriteTrack(source, kSourceFrames, 1);
        chain.Store().SetString("SourceFile", source);
        chain.Store().SetString("NewSoundFile", destination);
    }

    TempDir dir;
    std::string source;
    std::string destination;
    ChainRunner chain;
};

// nExpectedFirst and nExpectedFrames give the source frames expected in the destination.
// nExpectedUnits is the expected total and done count.
struct RangeCase
{
    const char *name;
    std::int64_t nFirst;
    std::int64_t nLast;
    std::uint32_t nExpectedFirst;
    std::uint32_t nExpectedFrames;
    std::int32_t nExpectedUnits;
};

void PrintTo(const RangeCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskCopySoundRange : public TTaskCopySoundTest,
                            public ::testing::WithParamInterface<RangeCase>
{ };

TEST_P(TTaskCopySoundRange, CopiesTheRangeIntoANewFile)
{
    const RangeCase &row = GetParam();
    TTaskCopySoundPtr pCopy =
        new TTaskCopySound("SourceFile", row.nFirst, row.nLast, "NewSoundFile", false);
    chain.Add(pCopy.get());
    EXPECT_EQ(pCopy->GetTotal(), row.nExpectedUnits);
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(pCopy->GetDone(), row.nExpectedUnits);
    EXPECT_TRUE(pCopy->IsDone());
    // GetDestFrameCount is the frame count the task left in the destination's header.
    EXPECT_EQ(pCopy->GetDestFrameCount(), row.nExpectedFrames);
    EXPECT_EQ(Contents(destination),
        Concat(Header(row.nExpectedFrames), Frames(1, row.nExpectedFirst, row.nExpectedFrames)));
    // The last progress message names the copy task.
    EXPECT_EQ(chain.counter.vProgressIds.back(), static_cast<WParam>(pCopy->GetId()));
}

// Traced: nLast of -1 copies to the end. A range of 60000 to 200000 is cut at the 100000-frame
// end, leaving 40000 frames and 4 + 1 = 5 units. A range of 8192 to 16383 is one block, giving 1 +
// 1 = 2 units. A first frame of 100000 leaves a header with no frames and one unit. A first frame
// of 150000 also leaves a bare header but counts no units.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskCopySoundRange,
    ::testing::Values(RangeCase { "WholeSourceWithLastMinusOne", 0, -1, 0, 100000, 13 },
        RangeCase { "LastBeyondTheEndIsCut", 60000, 200000, 60000, 40000, 5 },
        RangeCase { "ExactlyOneBlockMakesTwoUnits", 8192, 16383, 8192, 8192, 2 },
        RangeCase { "EmptyRangeLeavesAHeaderOnly", 100000, -1, 0, 0, 1 },
        RangeCase { "RangeStartingBeyondItsEndCountsNoUnits", 150000, -1, 0, 0, 0 }),
    [](const ::testing::TestParamInfo<RangeCase> &row) { return std::string(row.param.name); });

// Three tasks share one destination key. The head creates the file, then the paste and the tail
// each append, starting at the frame count the previous task left.
TEST_F(TTaskCopySoundTest, HeadPasteAndTailConcatenate)
{
    const std::string paste = dir.file("clipboard.wav");
    TaskTestFiles::WriteTrack(paste, 5000, 2);
    chain.Store().SetString("PasteFile", paste);
    TTaskCopySoundPtr pHead = new TTaskCopySound("SourceFile", 0, 29999, "NewSoundFile", false);
    TTaskCopySoundPtr pPaste = new TTaskCopySound("PasteFile", 0, -1, "NewSoundFile", true);
    TTaskCopySoundPtr pTail = new TTaskCopySound("SourceFile", 30000, -1, "NewSoundFile", true);
    chain.Add(pHead.get());
    chain.Add(pPaste.get());
    chain.Add(pTail.get());
    EXPECT_EQ(chain.Run(), "");
    // The head's 30000 frames plus 5000 pasted frames give 35000; the tail then adds 70000 to
    // reach 105000.
    EXPECT_EQ(pPaste->GetDestFrameCount(), 35000) << "where the tail begins";
    EXPECT_EQ(pTail->GetDestFrameCount(), 105000);
    const Bytes expected =
        Concat(Concat(Concat(Header(105000), Frames(1, 0, 30000)), Frames(2, 0, 5000)),
            Frames(1, 30000, 70000));
    EXPECT_EQ(Contents(destination), expected);
}

TEST_F(TTaskCopySoundTest, CreatingEmptiesWhatTheDestinationHeld)
{
    const Bytes expected = Concat(Header(100), Frames(1, 0, 100));
    // A fresh runner is used each time, since a chain that has run once fails on its source when
    // run again. Both a longer WAV file and an empty file are expected to be replaced by the
    // 100-frame copy.
    for (const Bytes &existing : { Concat(Header(20000), Frames(3, 0, 20000)), Bytes() }) {
        WavTestBytes::Store(destination, existing);
        ChainRunner runner;
        runner.Store().SetString("SourceFile", source);
        runner.Store().SetString("NewSoundFile", destination);
        runner.Add(new TTaskCopySound("SourceFile", 0, 99, "NewSoundFile", false));
        EXPECT_EQ(runner.Run(), "");
        EXPECT_EQ(Contents(destination), expected) << existing.size() << " bytes before";
    }
}

struct AppendCase
{
    const char *name;
    Bytes existing;
    std::string expectedStatus;
    Bytes expected;
};

void PrintTo(const AppendCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskCopySoundAppend : public TTaskCopySoundTest,
                             public ::testing::WithParamInterface<AppendCase>
{ };

TEST_P(TTaskCopySoundAppend, AppendsBehindWhatTheDestinationHolds)
{
    const AppendCase &row = GetParam();
    WavTestBytes::Store(destination, row.existing);
    // Frames 10 to 1009 are 1000 frames appended behind whatever the row wrote.
    chain.Add(new TTaskCopySound("SourceFile", 10, 1009, "NewSoundFile", true));
    EXPECT_EQ(chain.Run(), row.expectedStatus);
    EXPECT_EQ(Contents(destination), row.expected);
}

Bytes MalformedHeader()
{
    Bytes bytes = Concat(Header(500), Frames(3, 0, 500));
    bytes[8] = 'X'; // "WAVE" no more
    return bytes;
}

// An empty file is taken as new and gets a 1000-frame header. A 500-frame file keeps its frames
// and gets a header of 500 + 1000 = 1500. A file whose WAVE tag is broken is refused, and its
// bytes stay untouched.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskCopySoundAppend,
    ::testing::Values(AppendCase { "EmptyTemporaryFileGetsAHeader", {}, "",
                          Concat(Header(1000), Frames(1, 10, 1000)) },
        AppendCase { "FileOf500FramesGrowsBehindThem", Concat(Header(500), Frames(3, 0, 500)), "",
            Concat(Concat(Header(1500), Frames(3, 0, 500)), Frames(1, 10, 1000)) },
        AppendCase { "MalformedHeaderIsLeftAlone", MalformedHeader(),
            "Error creating or opening the destination file", MalformedHeader() }),
    [](const ::testing::TestParamInfo<AppendCase> &row) { return std::string(row.param.name); });

// Megabytes of frames, behind an odd number of frames and from an odd first frame: the blocks
// fall wherever they may, and every byte arrives where it belongs.
TEST_F(TTaskCopySoundTest, LongRangeAppendedBehindAnOddNumberOfFrames)
{
    const std::string longSource = dir.file("long.wav");
    TaskTestFiles::WriteTrack(longSource, 700000, 4);
    chain.Store().SetString("LongFile", longSource);
    WavTestBytes::Store(destination, Concat(Header(501), Frames(3, 0, 501)));
    TTaskCopySoundPtr pCopy = new TTaskCopySound("LongFile", 7, 699990, "NewSoundFile", true);
    chain.Add(pCopy.get());
    // Frames 7 to 699990 are 699984 frames; 699984 / 8192 gives 85 whole blocks, so the task
    // counts 86 units.
    EXPECT_EQ(pCopy->GetTotal(), 699984 / 8192 + 1);
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(pCopy->GetDone(), pCopy->GetTotal());
    EXPECT_EQ(pCopy->GetDestFrameCount(), 501 + 699984);
    EXPECT_EQ(Contents(destination),
        Concat(Concat(Header(501 + 699984), Frames(3, 0, 501)), Frames(4, 7, 699984)));
}

TEST_F(TTaskCopySoundTest, StopAfterThreeBlocksLeavesAHeaderForWhatWasWritten)
{
    // The task stops after the third block's write, so 3 * 8192 = 24576 frames are in the file and
    // in its header.
    TTaskCopySoundPtr pCopy = new ObservedCopy(
        "SourceFile", 0, -1, "NewSoundFile", false, ObservedCopy::Fault::StopAfterBlocks, 3);
    chain.Add(pCopy.get());
    EXPECT_EQ(chain.Run(), "") << "a stop sets no status";
    EXPECT_EQ(pCopy->GetDestFrameCount(), 24576);
    EXPECT_EQ(Contents(destination), Concat(Header(24576), Frames(1, 0, 24576)));
    // A stop sets no status, yet the done count is still expected to reach the total.
    EXPECT_EQ(pCopy->GetDone(), pCopy->GetTotal()) << "the bar ends full";
}

TEST_F(TTaskCopySoundTest, ShortWriteEndsTheChainWithTheWriteError)
{
    TTaskCopySoundPtr pCopy = new ObservedCopy(
        "SourceFile", 0, -1, "NewSoundFile", false, ObservedCopy::Fault::ShortWriteAtBlock, 2);
    // pNext writes to another path, so whether that file exists tells whether the chain went on
    // past the failure.
    TTaskCopySoundPtr pNext = new TTaskCopySound("SourceFile", 0, -1, "CopySoundFile", false);
    chain.Store().SetString("CopySoundFile", dir.file("next.wav"));
    chain.Add(pCopy.get());
    chain.Add(pNext.get());
    EXPECT_EQ(chain.Run(), "Error writing data to destination");
    EXPECT_FALSE(std::filesystem::exists(dir.file("next.wav"))) << "the chain ends there";
    // The header counts the whole frames that reached the file.
    EXPECT_EQ(pCopy->GetDestFrameCount(), 8192 + 4096);
    const Bytes written = Contents(destination);
    // Only the header is compared; the test does not pin how many bytes of the half block follow
    // it.
    ASSERT_GE(written.size(), 44u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 44), Header(8192 + 4096));
}

TEST_F(TTaskCopySoundTest, FullDiskSetsTheWriteError)
{
    TTaskCopySoundPtr pCopy = new TTaskCopySound("SourceFile", 0, -1, "NewSoundFile", false);
    chain.Add(pCopy.get());
    std::string status;
    {
        // Three blocks fit, the fourth is cut short.
        TaskTestFiles::FileSizeLimit limit(44 + 3 * 32768 + 1000);
        // Run is inside the scope, so the limit is gone before the checks.
        status = chain.Run();
    }
    EXPECT_EQ(status, "Error writing data to destination");
    // The 1000 bytes of the fourth block that fit are not expected in the header's count; only the
    // three whole blocks are.
    EXPECT_EQ(pCopy->GetDestFrameCount(), 3 * 8192);
    const Bytes written = Contents(destination);
    ASSERT_GE(written.size(), 44u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 44), Header(3 * 8192));
}

TEST_F(TTaskCopySoundTest, DeviceIsNoDestination)
{
    // /dev/full is a device rather than a regular file, and opening it as a destination is
    // expected to be refused.
    chain.Store().SetString("NewSoundFile", "/dev/full");
    chain.Add(new TTaskCopySound("SourceFile", 0, -1, "NewSoundFile", false));
    EXPECT_EQ(chain.Run(), "Error creating or opening the destination file");
}

struct SourceCase
{
    const char *name;
    Bytes bytes; // empty: no file at all
    std::string expectedStatus;
};

void PrintTo(const SourceCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskCopySoundBadSource : public TTaskCopySoundTest,
                                public ::testing::WithParamInterface<SourceCase>
{ };

// The task with the bad source sits between two good ones. The first task is expected to have
// written its file, while neither the bad task's destination nor the third task's file appears.
TEST_P(TTaskCopySoundBadSource, EndsTheChainWhenItsTurnComesAndWritesNothing)
{
    const SourceCase &row = GetParam();
    const std::string bad = dir.file("bad.wav");
    if (!row.bytes.empty())
        WavTestBytes::Store(bad, row.bytes);
    chain.Store().SetString("PasteFile", bad);
    auto *pFirst = new TTaskCopySound("SourceFile", 0, 99, "NewSoundFile", false);
    auto *pBad = new TTaskCopySound("PasteFile", 0, -1, "CutSoundFile", false);
    auto *pAfter = new TTaskCopySound("SourceFile", 0, 99, "CopySoundFile", false);
    chain.Store().SetString("CutSoundFile", dir.file("cut.wav"));
    chain.Store().SetString("CopySoundFile", dir.file("after.wav"));
    chain.Add(pFirst);
    chain.Add(pBad);
    chain.Add(pAfter);
    EXPECT_EQ(chain.Run(), row.expectedStatus);
    EXPECT_TRUE(std::filesystem::exists(destination)) << "the task before it ran";
    EXPECT_FALSE(std::filesystem::exists(dir.file("cut.wav")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("after.wav")));
}

// Missing has no file, so the status is the read error. Every other row holds bytes the task is
// expected to reject as a format error: 22050 Hz, one channel, eight bits, fewer bytes than a
// header, or no RIFF header at all.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskCopySoundBadSource,
    ::testing::Values(SourceCase { "Missing", {}, "Error reading source file" },
        SourceCase { "At22050Hz", Concat(Header(100, 22050), Frames(1, 0, 100)),
            "Invalid source file format" },
        SourceCase {
            "Mono", Concat(Header(100, 44100, 1), Frames(1, 0, 50)), "Invalid source file format" },
        SourceCase { "EightBit", Concat(Header(100, 44100, 2, 8), Frames(1, 0, 50)),
            "Invalid source file format" },
        SourceCase { "ShorterThanAHeader", WavTestBytes::Shortened(Header(0), 30),
            "Invalid source file format" },
        SourceCase { "NotRiff", Bytes(100, 'x'), "Invalid source file format" }),
    [](const ::testing::TestParamInfo<SourceCase> &row) { return std::string(row.param.name); });

TEST_F(TTaskCopySoundTest, KeysWithoutPaths)
{
    // NeverSet is never written to the store, so the source key finds no path.
    chain.Add(new TTaskCopySound("NeverSet", 0, -1, "NewSoundFile", false));
    EXPECT_EQ(chain.Run(), "Error reading source file");

    ChainRunner second;
    second.Store().SetString("SourceFile", source);
    // A second runner with only the source set tests the destination key on its own.
    second.Add(new TTaskCopySound("SourceFile", 0, -1, "NeverSet", false));
    EXPECT_EQ(second.Run(), "Error getting the destination file");
}

TEST_F(TTaskCopySoundTest, ChainStartedAgainReportsTheClosedSource)
{
    chain.Add(new TTaskCopySound("SourceFile", 0, 99, "NewSoundFile", false));
    EXPECT_EQ(chain.Run(), "");
    // The second Run fails on the source, and the destination keeps the 100 frames from the first
    // run.
    EXPECT_EQ(chain.Run(), "Error reading source file");
    EXPECT_EQ(Contents(destination), Concat(Header(100), Frames(1, 0, 100)))
        << "the first copy stays as it was";
}

// Linux has no share modes to stop a chain from writing into its own source; whichever name
// the destination has, the source must come out of it intact.
TEST_F(TTaskCopySoundTest, DestinationThatIsTheSourceIsRefusedAndLeftIntact)
{
    // Kept to show that no refused attempt changed a byte of the source.
    const Bytes original = Contents(source);
    const std::string link = dir.file("link.wav");
    const std::string hardLink = dir.file("hard.wav");
    std::filesystem::create_symlink(source, link);
    std::filesystem::create_hard_link(source, hardLink);
    // Three names for one file are each tried in create and append mode. The hard link shares no
    // path text with the source, so comparing names alone would not catch it, yet every attempt is
    // expected to be refused.
    for (const std::string &path : { source, link, hardLink }) {
        for (bool bAppend : { false, true }) {
            ChainRunner runner;
            runner.Store().SetString("SourceFile", source);
            runner.Store().SetString("NewSoundFile", path);
            runner.Add(new TTaskCopySound("SourceFile", 0, 999, "NewSoundFile", bAppend));
            EXPECT_EQ(runner.Run(), "Error creating or opening the destination file")
                << path << (bAppend ? " appended" : " created");
            EXPECT_EQ(Contents(source), original);
        }
    }
}

} // namespace
