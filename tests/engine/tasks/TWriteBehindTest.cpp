/*
 * Tests that TDestinationFile, with TWriteBehind, keeps the bytes written ahead of the disk within
 * TWriteBehind::s_nMinAheadBytes plus one piece. It also checks that the file obeys its stop
 * callback up to the rename. In HeldWriter, HeldWriteOut holds the disk while a second thread
 * writes in pieces of s_nPieceBytes, calling KeepPace after each piece and Commit at the end. The
 * main thread checks the unflushed size, sets the stop flag and releases the disk. Every row must
 * finish with no temporary file in the folder. The last test checks that Replace called with a
 * stop that is already set leaves both files.
 */
#include "engine/tasks/TWriteBehind.h"

#include "engine/tasks/TDestinationFile.h"
#include "tests/engine/tasks/HeldWriteOut.h"
#include "tests/engine/wave/WavTestBytes.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using WavTestBytes::Bytes;
using WavTestBytes::Contents;

constexpr std::size_t s_nPieceBytes = 64 * 1024;

std::vector<std::string> Names(const TempDir &dir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes come from their index, so the finished file can be compared with an expected buffer byte
// by byte.
Bytes Pattern(std::size_t nBytes)
{
    Bytes bytes(nBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 65521);
    return bytes;
}

// Records where the writer thread ended: stopped by KeepPace, commit succeeded, or commit returned
// false.
enum class Outcome
{
    StoppedWriting,
    Committed,
    CommitRefused,
};

struct HeldCase
{
    const char *pszName;
    std::size_t nBytes;
    bool bStop;
};

// The disk takes nothing while the writer writes a file of the row's size, so that the writer
// is held: mid-write for a file larger than the bound, in the last flush before the rename for a
// smaller one. Then the task is stopped, or not, and the disk goes on.
class HeldWriter : public ::testing::TestWithParam<HeldCase>
{ };

TEST_P(HeldWriter, KeepsWithinItsBoundAndHearsAStopUntilTheRename)
{
    const HeldCase &row = GetParam();
    TempDir dir;
    WavTestBytes::Store(dir.file("source.wav"), { 1, 2, 3, 4 });
    // Create takes the source file's identity along with the path to write.
    const FileIdentity source = *FileStream::IdentityOfPath(dir.file("source.wav"));
    const std::string strPath = dir.file("out.wav");
    const Bytes old { 'o', 'l', 'd' };
    WavTestBytes::Store(strPath, old);
    const Bytes expected = Pattern(row.nBytes);

    HeldWriteOut held;
    std::atomic<bool> bStop { false };
    auto pFile = TDestinationFile::Create(
        strPath, source, TDestinationFile::Kind::User, [&bStop] { return bStop.load(); });
    ASSERT_NE(pFile, nullptr);
    const std::string strTemporary = pFile->TemporaryPath();
    // std::launch::async gives the writer its own thread, so it can block while the main thread
    // checks the files.
    std::future<Outcome> writer = std::async(std::launch::async, [&] {
        for (std::size_t nAt = 0; nAt < expected.size(); nAt += s_nPieceBytes) {
            pFile->Stream().Write(
                expected.data() + nAt, std::min(s_nPieceBytes, expected.size() - nAt));
            // A false from KeepPace ends the write without committing.
            if (!pFile->KeepPace())
                return Outcome::StoppedWriting;
        }
        return pFile->Commit() ? Outcome::Committed : Outcome::CommitRefused;
    });

    ASSERT_TRUE(held.WaitUntilWriterHeld());
    // Nothing has reached the disk, so the writer went no further than the bound and a piece.
    const auto nUnflushed = static_cast<std::int64_t>(fs::file_size(strTemporary));
    EXPECT_LE(nUnflushed, TWriteBehind::s_nMinAheadBytes + std::int64_t(s_nPieceBytes));
    // A 1 MiB row can be smaller than the bound, so the lower limit is whichever is smaller.
    EXPECT_GE(nUnflushed, std::min<std::int64_t>(TWriteBehind::s_nMinAheadBytes, row.nBytes));
    // The existing out.wav stays unchanged until the commit.
    EXPECT_EQ(Contents(strPath), old);
    bStop = row.bStop;
    held.Release();
    const Outcome outcome = writer.get();
    // The destination file is destroyed before the folder is listed, so a temporary file it leaves
    // would show up in the names check.
    pFile.reset();

    if (row.bStop) {
        EXPECT_EQ(outcome,
            row.nBytes > std::size_t(TWriteBehind::s_nMinAheadBytes) ? Outcome::StoppedWriting
                                                                     : Outcome::CommitRefused);
        EXPECT_EQ(Contents(strPath), old);
    } else {
        EXPECT_EQ(outcome, Outcome::Committed);
        EXPECT_EQ(Contents(strPath), expected);
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string> { "out.wav", "source.wav" }))
        << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldWriter,
    ::testing::Values(HeldCase { "StoppedMidWrite", 6u << 20, true },
        HeldCase { "StoppedInTheLastFlush", 1u << 20, true },
        HeldCase { "GoesOnMidWrite", 6u << 20, false },
        HeldCase { "GoesOnInTheLastFlush", 1u << 20, false }),
    [](const ::testing::TestParamInfo<HeldCase> &row) { return row.param.pszName; });

TEST(TDestinationFileReplace, AStopBeforeTheRenameLeavesTheReplacedFileAndTheCompleteOne)
{
    TempDir dir;
    const Bytes complete { 1, 2, 3 };
    const Bytes old { 9, 9 };
    WavTestBytes::Store(dir.file("~F0001"), complete);
    WavTestBytes::Store(dir.file("Track001.wav"), old);

    // With a stop that is already set, Replace returns false before it renames anything.
    EXPECT_FALSE(TDestinationFile::Replace(
        dir.file("~F0001"), dir.file("Track001.wav"), [] { return true; }));
    EXPECT_EQ(Contents(dir.file("Track001.wav")), old);
    EXPECT_EQ(Contents(dir.file("~F0001")), complete) << "for the chain's owner to remove";
}

} // namespace
