/*
 * Tests TDestinationFile. For a user's file, bytes go to a temporary file in the destination's
 * folder and reach the destination only through Commit's rename; without a commit, the destination
 * is untouched and the temporary file is gone. A scratch file is instead emptied and written in
 * place, with no flushes. The tests also cover which destinations Create and OpenInPlace refuse.
 * HeldWriter uses HeldWriteOut to stall every flush, showing that a writer stays within
 * TWriteBehind's bound and still hears its stop callback while held. The last tests check that a
 * stop coming only before the rename still keeps the destination.
 */
#include "engine/tasks/TDestinationFile.h"

#include "engine/tasks/TWriteBehind.h"
#include "tests/engine/tasks/HeldWriteOut.h"
#include "tests/engine/wave/WavTestBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFifo.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using WavTestBytes::Bytes;
using WavTestBytes::Contents;
namespace fs = std::filesystem;

// The two contents differ in length and bytes, so a comparison tells the old file, the new one and
// a mix apart.
const Bytes s_old { 'o', 'l', 'd', '!' };
const Bytes s_new { 'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's' };

// Sorted so the comparison with a sorted literal list does not depend on directory order; an extra
// name there is a leftover temporary file.
std::vector<std::string> Names(const TempDir &dir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TDestinationFileTest : public ::testing::Test
{
protected:
    // The source's identity is handed to every Create, which refuses any destination that turns
    // out to be this same file.
    void SetUp() override
    {
        WavTestBytes::Store(dir.file("source.wav"), { 1, 2, 3, 4 });
        source = *FileStream::IdentityOfPath(dir.file("source.wav"));
    }

    TempDir dir;
    FileIdentity source;
};

// Written in pieces at positions out of order while the file is flushed behind the writer,
// then committed or dropped: every byte where it was put, or nothing at all.
TEST_F(TDestinationFileTest, WritingLongerThanTheFlushesBehindItKeepsEveryByte)
{
    // The same scenario runs committed and dropped; the path is removed at the end so the second
    // round starts from a fresh old file.
    for (const bool bCommit : { true, false }) {
        SCOPED_TRACE(bCommit ? "committed" : "dropped");
        const std::string strPath = dir.file("long.wav");
        WavTestBytes::Store(strPath, s_old);
        auto pFile = TDestinationFile::Create(strPath, source);
        ASSERT_NE(pFile, nullptr);
        constexpr std::size_t nPiece = 256 * 1024;
        constexpr int nPieces = 8;
        Bytes expected(nPiece * nPieces);
        // With i * 7 alone, bytes would repeat every 256 positions, and a 256 KiB piece written at
        // another piece's offset would look right; the i / 4093 term breaks that repetition.
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<std::uint8_t>(i * 7 + i / 4093);
        // Odd pieces first, then even ones, with pauses longer than the flushing period.
        for (const int nFirst : { 1, 0 })
            for (int nAt = nFirst; nAt < nPieces; nAt += 2) {
                pFile->Stream().WriteAt(expected.data() + nAt * nPiece, nPiece,
                    static_cast<std::int64_t>(nAt * nPiece));
                // Order is 1, 3, 5, 7, then 0, 2, 4, 6; the sleep follows pieces 1, 5, 0 and 4, so
                // flushes run between writes to both halves.
                if (nAt % 4 == nFirst)
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(TDestinationFile::s_nWriteBehindMs + 20));
            }
        if (bCommit) {
            ASSERT_TRUE(pFile->Commit());
        }
        pFile.reset();
        // A dropped file leaves the four old bytes, not a mix with the written ones.
        EXPECT_EQ(Contents(strPath), bCommit ? expected : s_old);
        EXPECT_EQ(Names(dir), (std::vector<std::string> { "long.wav", "source.wav" }))
            << "no temporary file is left";
        fs::remove(strPath);
    }
}

TEST_F(TDestinationFileTest, CommitReplacesTheDestinationAndKeepsItsPermissions)
{
    const std::string strPath = dir.file("out.wav");
    WavTestBytes::Store(strPath, s_old);
    fs::permissions(
        strPath, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The counter is shared by the process, so only an increase over this reading is checked.
    const std::uint64_t nFlushesBefore = TDestinationFile::DiskFlushCount();
    auto pFile = TDestinationFile::Create(strPath, source);
    ASSERT_NE(pFile, nullptr);
    pFile->Stream().Write(s_new.data(), s_new.size());
    EXPECT_EQ(Contents(strPath), s_old) << "nothing reaches the destination before the commit";
    EXPECT_EQ(fs::path(pFile->TemporaryPath()).parent_path(), dir.path())
        << "made in the destination's folder, so the rename cannot cross file systems";
    ASSERT_TRUE(pFile->Commit());
    pFile.reset();

    EXPECT_EQ(Contents(strPath), s_new);
    EXPECT_GT(TDestinationFile::DiskFlushCount(), nFlushesBefore)
        << "the user's file is on the disk";
    // Masking with perms::all keeps only the permission bits, which Commit must carry from the
    // replaced file to the new one.
    EXPECT_EQ(fs::status(strPath).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(dir), (std::vector<std::string> { "out.wav", "source.wav" }));
}

TEST_F(TDestinationFileTest, WithoutCommitTheDestinationIsUntouchedAndNothingIsLeft)
{
    WavTestBytes::Store(dir.file("out.wav"), s_old);
    {
        // pFile dies at the end of each block without a commit; the second block shows that a
        // never-existing name is not created either.
        auto pFile = TDestinationFile::Create(dir.file("out.wav"), source);
        ASSERT_NE(pFile, nullptr);
        pFile->Stream().Write(s_new.data(), s_new.size());
    }
    EXPECT_EQ(Contents(dir.file("out.wav")), s_old);
    {
        auto pFile = TDestinationFile::Create(dir.file("new.wav"), source);
        ASSERT_NE(pFile, nullptr);
        pFile->Stream().Write(s_new.data(), s_new.size());
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string> { "out.wav", "source.wav" }));
}

TEST_F(TDestinationFileTest, NewDestinationAppearsOnlyWithTheCommit)
{
    const std::string strPath = dir.file("new.wav");
    auto pFile = TDestinationFile::Create(strPath, source);
    ASSERT_NE(pFile, nullptr);
    EXPECT_FALSE(fs::exists(strPath));
    pFile->Stream().Write(s_new.data(), s_new.size());
    ASSERT_TRUE(pFile->Commit());
    EXPECT_EQ(Contents(strPath), s_new);
    // After a successful commit, nothing is left to rename, and the file just put in place is not
    // disturbed.
    EXPECT_FALSE(pFile->Commit()) << "a second commit has nothing to put in place";
    EXPECT_EQ(Contents(strPath), s_new);
}

TEST_F(TDestinationFileTest, LinkAsDestinationKeepsPointingAtTheNewContents)
{
    WavTestBytes::Store(dir.file("target.wav"), s_old);
    // link.wav names target.wav; the commit must write through to target.wav, not replace the link
    // with a regular file.
    fs::create_symlink(dir.file("target.wav"), dir.file("link.wav"));
    auto pFile = TDestinationFile::Create(dir.file("link.wav"), source);
    ASSERT_NE(pFile, nullptr);
    pFile->Stream().Write(s_new.data(), s_new.size());
    ASSERT_TRUE(pFile->Commit());
    EXPECT_TRUE(fs::is_symlink(dir.file("link.wav")));
    EXPECT_EQ(Contents(dir.file("target.wav")), s_new);
}

TEST_F(TDestinationFileTest, FailedRenameRemovesTheTemporaryFile)
{
    auto pFile = TDestinationFile::Create(dir.file("out.wav"), source);
    ASSERT_NE(pFile, nullptr);
    pFile->Stream().Write(s_new.data(), s_new.size());
    // A folder took the name meanwhile: a file cannot replace it.
    fs::create_directory(dir.file("out.wav"));
    EXPECT_FALSE(pFile->Commit());
    EXPECT_TRUE(fs::is_directory(dir.file("out.wav")));
    EXPECT_EQ(Names(dir), (std::vector<std::string> { "out.wav", "source.wav" }));
}

// The editor's scratch file: the very file its chain made, emptied and written in place, never
// flushed, even while written for longer than a user's file waits between flushes. Without a
// commit it keeps what was written, for the editor to delete.
TEST_F(TDestinationFileTest, ScratchFileIsWrittenInPlaceAndNeverFlushed)
{
    for (const bool bCommit : { true, false }) {
        SCOPED_TRACE(bCommit ? "committed" : "dropped");
        const std::string strPath = dir.file("fvw_scratch");
        WavTestBytes::Store(strPath, s_old);
        // Taken before Create, so the identity check later shows the same file was written, not a
        // new one renamed over it.
        const FileIdentity made = *FileStream::IdentityOfPath(strPath);
        const std::uint64_t nFlushesBefore = TDestinationFile::DiskFlushCount();

        auto pFile = TDestinationFile::Create(strPath, source, TDestinationFile::Kind::Scratch);
        ASSERT_NE(pFile, nullptr);
        // Create itself truncates the scratch file, so the four old bytes are gone before any
        // write.
        EXPECT_TRUE(Contents(strPath).empty()) << "emptied";
        pFile->Stream().Write(s_new.data(), s_new.size());
        // Twice the write-behind period: a user's file would have been flushed by now, which the
        // flush count later disproves here.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(2 * TDestinationFile::s_nWriteBehindMs));
        EXPECT_EQ(Contents(strPath), s_new) << "in place, before any commit";
        if (bCommit) {
            ASSERT_TRUE(pFile->Commit());
        }
        pFile.reset();

        EXPECT_EQ(Contents(strPath), s_new);
        EXPECT_EQ(FileStream::IdentityOfPath(strPath), made) << "no rename over it";
        EXPECT_EQ(TDestinationFile::DiskFlushCount(), nFlushesBefore);
        EXPECT_EQ(Names(dir), (std::vector<std::string> { "fvw_scratch", "source.wav" }));
        fs::remove(strPath);
    }
}

TEST_F(TDestinationFileTest, ScratchFileMustBeThereAndNotBeTheSource)
{
    // Scratch needs an existing file: "missing" is refused and not created, and the source is
    // refused and keeps its bytes.
    for (const char *pszName : { "missing", "source.wav" })
        EXPECT_EQ(
            TDestinationFile::Create(dir.file(pszName), source, TDestinationFile::Kind::Scratch),
            nullptr)
            << pszName;
    EXPECT_EQ(Names(dir), (std::vector<std::string> { "source.wav" }));
    EXPECT_EQ(Contents(dir.file("source.wav")), Bytes({ 1, 2, 3, 4 }));
}

// One row of the refusal table, named for gtest's output.
struct RefusalCase
{
    const char *pszName;
    // Makes what stands at the destination; returns its path.
    std::string (*make)(const TempDir &dir);
};

// gtest calls this to print a row by its name rather than its raw bytes.
void PrintTo(const RefusalCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class TDestinationFileRefusal : public TDestinationFileTest,
                                public ::testing::WithParamInterface<RefusalCase>
{ };

TEST_P(TDestinationFileRefusal, RefusesAndChangesNothing)
{
    // Each row builds its destination in this test's own fresh folder.
    const std::string strPath = GetParam().make(dir);
    const std::vector<std::string> before = Names(dir);
    EXPECT_EQ(TDestinationFile::Create(strPath, source), nullptr);
    // A refusal must create and remove nothing, temporary file included.
    EXPECT_EQ(Names(dir), before);
    EXPECT_EQ(Contents(dir.file("source.wav")), Bytes({ 1, 2, 3, 4 }));
}

INSTANTIATE_TEST_SUITE_P(All, TDestinationFileRefusal,
    ::testing::Values(
        RefusalCase { "TheSourceItself", [](const TempDir &d) { return d.file("source.wav"); } },
        RefusalCase { "TheSourceThroughALink",
            [](const TempDir &d) {
                fs::create_symlink(d.file("source.wav"), d.file("link.wav"));
                return d.file("link.wav");
            } },
        RefusalCase { "TheSourceUnderAnotherName",
            [](const TempDir &d) {
                // A hard link is the source's own file under another name, so the refusal has to
                // go by file identity, not by path.
                fs::create_hard_link(d.file("source.wav"), d.file("hard.wav"));
                return d.file("hard.wav");
            } },
        RefusalCase { "AFolder",
            [](const TempDir &d) {
                fs::create_directory(d.file("folder.wav"));
                return d.file("folder.wav");
            } },
        RefusalCase { "AFifo",
            [](const TempDir &d) {
                ::mkfifo(d.file("pipe.wav").c_str(), 0600);
                return d.file("pipe.wav");
            } },
        RefusalCase { "AMissingFolder", [](const TempDir &d) { return d.file("none/out.wav"); } },
        RefusalCase { "NoPath", [](const TempDir &) { return std::string(); } }),
    [](const auto &row) { return std::string(row.param.pszName); });

TEST_F(TDestinationFileTest, ReadOnlyDestinationIsRefused)
{
    // A root process can write any file, so the read-only refusal cannot be shown.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file, so nothing is read-only to this process";
    WavTestBytes::Store(dir.file("locked.wav"), s_old);
    fs::permissions(dir.file("locked.wav"), fs::perms::owner_read);
    EXPECT_EQ(TDestinationFile::Create(dir.file("locked.wav"), source), nullptr);
    EXPECT_EQ(Contents(dir.file("locked.wav")), s_old);
}

// OpenInPlace refuses the source and a link to it, opens another file without truncating (Size
// stays 4) and creates a missing name under OpenOrCreate.
TEST_F(TDestinationFileTest, OpenInPlaceRefusesOnlyTheSourceAndKeepsContents)
{
    fs::create_symlink(dir.file("source.wav"), dir.file("link.wav"));
    EXPECT_EQ(
        TDestinationFile::OpenInPlace(dir.file("link.wav"), FileStream::Mode::OpenOrCreate, source),
        nullptr);
    EXPECT_EQ(TDestinationFile::OpenInPlace(
                  dir.file("source.wav"), FileStream::Mode::OpenOrCreate, source),
        nullptr);
    EXPECT_EQ(Contents(dir.file("source.wav")), Bytes({ 1, 2, 3, 4 }));

    WavTestBytes::Store(dir.file("other.wav"), s_old);
    auto pStream = TDestinationFile::OpenInPlace(
        dir.file("other.wav"), FileStream::Mode::OpenOrCreate, source);
    ASSERT_NE(pStream, nullptr);
    EXPECT_EQ(pStream->Size(), std::int64_t(s_old.size()));
    EXPECT_NE(TDestinationFile::OpenInPlace(
                  dir.file("fresh.wav"), FileStream::Mode::OpenOrCreate, source),
        nullptr);
    EXPECT_TRUE(fs::exists(dir.file("fresh.wav")));
}

// Size of each write by the held writer.
constexpr std::size_t s_nPieceBytes = 64 * 1024;

// As above, the second term keeps the byte pattern from repeating on a short period.
Bytes Pattern(std::size_t nBytes)
{
    Bytes bytes(nBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 65521);
    return bytes;
}

// How the writer thread ended: KeepPace said stop, Commit succeeded, or Commit refused.
enum class Outcome
{
    StoppedWriting,
    Committed,
    CommitRefused,
};

// nBytes is the size the writer writes; bStop says whether the test raises the stop while the
// writer is held.
struct HeldCase
{
    const char *pszName;
    std::size_t nBytes;
    bool bStop;
};

void PrintTo(const HeldCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

// The disk takes nothing while the writer writes a file of the row's size, so that the writer
// is held: mid-write for a file larger than the bound, in the last flush before the rename for a
// smaller one. A stop must be heard there, while the disk still holds the writer, and not only
// once the disk goes on; without one, the writer goes on with the disk.
class HeldWriter : public ::testing::TestWithParam<HeldCase>
{ };

TEST_P(HeldWriter, KeepsWithinItsBoundAndHearsAStopWhileHeld)
{
    const HeldCase &row = GetParam();
    // Decides the expected outcome: above the bound the stop is heard between pieces; otherwise,
    // only in the last flush, so Commit refuses.
    const bool bMidWrite = row.nBytes > std::size_t(TWriteBehind::s_nMinAheadBytes);
    TempDir dir;
    WavTestBytes::Store(dir.file("source.wav"), { 1, 2, 3, 4 });
    const FileIdentity source = *FileStream::IdentityOfPath(dir.file("source.wav"));
    const std::string strPath = dir.file("out.wav");
    const Bytes old { 'o', 'l', 'd' };
    WavTestBytes::Store(strPath, old);
    const Bytes expected = Pattern(row.nBytes);

    HeldWriteOut held;
    std::atomic<bool> bStop { false };
    std::promise<void> heard;
    std::once_flag heardOnce;
    // The file may poll this callback many times after the stop; call_once keeps the promise from
    // being set twice, which would throw.
    auto pFile = TDestinationFile::Create(strPath, source, TDestinationFile::Kind::User, [&] {
        if (!bStop)
            return false;
        std::call_once(heardOnce, [&heard] { heard.set_value(); });
        return true;
    });
    ASSERT_NE(pFile, nullptr);
    const std::string strTemporary = pFile->TemporaryPath();
    // Runs on its own thread because a held flush blocks it; each 64 KiB piece is followed by
    // KeepPace, where a stop ends the write.
    std::future<Outcome> writer = std::async(std::launch::async, [&] {
        for (std::size_t nAt = 0; nAt < expected.size(); nAt += s_nPieceBytes) {
            pFile->Stream().Write(
                expected.data() + nAt, std::min(s_nPieceBytes, expected.size() - nAt));
            if (!pFile->KeepPace())
                return Outcome::StoppedWriting;
        }
        return pFile->Commit() ? Outcome::Committed : Outcome::CommitRefused;
    });

    // Returns once the flush hook has blocked a flush; false after a minute, failing the test.
    ASSERT_TRUE(held.WaitUntilWriterHeld());
    // Nothing has reached the disk, so the writer went no further than the bound and a piece.
    const auto nUnflushed = static_cast<std::int64_t>(fs::file_size(strTemporary));
    EXPECT_LE(nUnflushed, TWriteBehind::s_nMinAheadBytes + std::int64_t(s_nPieceBytes));
    // At least the bound, or the whole file when it is smaller: the writer blocks only once that
    // much is ahead of the disk.
    EXPECT_GE(nUnflushed, std::min<std::int64_t>(TWriteBehind::s_nMinAheadBytes, row.nBytes));
    EXPECT_EQ(Contents(strPath), old);
    if (row.bStop) {
        bStop = true;
        // The limits only keep a writer deaf to the stop from hanging the test.
        EXPECT_EQ(heard.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready)
            << "the stop was not heard while the disk held the writer";
        // Mid-write, the writer leaves off at once; in the last flush it has to wait for the
        // flush under way before it can drop the file.
        if (bMidWrite) {
            EXPECT_EQ(writer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        }
    }
    // Needed before writer.get: in the go-on rows and the last-flush stop row, the writer is still
    // waiting on the held flush.
    held.Release();
    const Outcome outcome = writer.get();
    // Reset only after the writer thread has returned, since its lambda uses pFile.
    pFile.reset();

    if (row.bStop) {
        EXPECT_EQ(outcome, bMidWrite ? Outcome::StoppedWriting : Outcome::CommitRefused);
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

// Each entry in /proc/self/fd is a link to an open file's path; the error_code forms make an
// unreadable entry or folder yield false instead of throwing.
bool IsOpenInThisProcess(const std::string &strPath)
{
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator("/proc/self/fd", error))
        if (fs::read_symlink(entry.path(), error) == strPath)
            return true;
    return false;
}

// The stop comes only once no descriptor holds the temporary file, when the file is wholly on
// the disk and closed and only the rename is left: that last look must still hear it.
TEST_F(TDestinationFileTest, AStopAfterTheLastFlushAndCloseIsHeardBeforeTheRename)
{
    const std::string strPath = dir.file("out.wav");
    WavTestBytes::Store(strPath, s_old);
    std::string strTemporary;
    auto pFile = TDestinationFile::Create(strPath, source, TDestinationFile::Kind::User,
        [&strTemporary] { return !strTemporary.empty() && !IsOpenInThisProcess(strTemporary); });
    ASSERT_NE(pFile, nullptr);
    strTemporary = pFile->TemporaryPath();
    // While the file is still open, the stop is false, so writing and KeepPace go on.
    ASSERT_TRUE(IsOpenInThisProcess(strTemporary));
    const Bytes bytes = Pattern(1u << 20);
    pFile->Stream().Write(bytes.data(), bytes.size());
    ASSERT_TRUE(pFile->KeepPace());

    // Commit closes the file, so its look just before the rename sees the stop and refuses; the
    // destination keeps its old bytes.
    EXPECT_FALSE(pFile->Commit());
    pFile.reset();
    EXPECT_EQ(Contents(strPath), s_old);
    EXPECT_EQ(Names(dir), (std::vector<std::string> { "out.wav", "source.wav" }));
}

TEST(TDestinationFileReplace, AStopBeforeTheRenameLeavesTheReplacedFileAndTheCompleteOne)
{
    TempDir dir;
    const Bytes complete { 1, 2, 3 };
    const Bytes old { 9, 9 };
    WavTestBytes::Store(dir.file("~F0001"), complete);
    WavTestBytes::Store(dir.file("Track001.wav"), old);

    // With a stop already raised, Replace returns false and renames nothing.
    EXPECT_FALSE(TDestinationFile::Replace(
        dir.file("~F0001"), dir.file("Track001.wav"), [] { return true; }));
    EXPECT_EQ(Contents(dir.file("Track001.wav")), old);
    EXPECT_EQ(Contents(dir.file("~F0001")), complete) << "for the chain's owner to remove";
}

} // namespace
