/*
 * Tests the file stream class against real files in a temporary folder: reads, writes, seeks and
 * resizing, reads and writes at an offset, range copies, the open modes, refusal of links and of
 * non-regular files, the error codes, closing, duplication and file identity. The helpers Contents
 * and Store go through standard streams, not through the stream under test, so each check of a
 * file's bytes does not rest on the code it checks. TaskTestFiles::FileSizeLimit makes writes past
 * a size fail as on a full disk while it lives. Open reports failure as a null result plus an
 * error code, while the constructor throws FileStreamError.
 */
#include "engine/base/FileStream.h"

#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestFifo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Reads the whole file as binary, so embedded zero bytes such as the gap bytes in the offset test
// come back intact.
std::string Contents(const std::string &strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

void Store(const std::string &strPath, const std::string &strContents)
{
    // The temporary ofstream is destroyed at the end of the statement, which flushes and closes
    // it, so the file is complete before the next line opens it.
    std::ofstream(strPath, std::ios::binary) << strContents;
}

TEST(FileStream, WritesReadsSeeksAndResizes)
{
    TempDir dir;
    FileStream stream(dir.file("a.bin"), FileStream::Mode::Create);
    stream.Write("0123456789", 10);
    EXPECT_EQ(stream.Position(), 10);
    EXPECT_EQ(stream.Size(), 10);

    // Seek returns the new position: the end (10) minus 4 gives 6.
    EXPECT_EQ(stream.Seek(-4, FileStream::Origin::End), 6);
    char buffer[8] = {};
    // Eight bytes are asked for but only 6..9 remain, so Read returns the count it got rather than
    // failing; a second read at the end gives 0.
    EXPECT_EQ(stream.Read(buffer, sizeof buffer), 4u) << "short at the end of the file";
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0u);

    EXPECT_EQ(stream.Seek(2), 2);
    EXPECT_EQ(stream.Seek(3, FileStream::Origin::Current), 5);
    // Truncates "0123456789" to "0123456" while the position stays at 5, past nothing it could
    // lose.
    stream.SetSize(7);
    EXPECT_EQ(stream.Size(), 7);
    EXPECT_EQ(stream.Position(), 5) << "resizing does not move";
    // The check reads the file through a separate ifstream, so the stream's writes are flushed
    // first.
    stream.Flush();
    EXPECT_EQ(Contents(dir.file("a.bin")), "0123456");

    // Beyond the end is allowed; before the start is not.
    EXPECT_EQ(stream.Seek(1LL << 33), 1LL << 33) << "64-bit offsets";
    // With the default origin, -1 is a position before the start; Seek throws instead of clamping.
    EXPECT_THROW(stream.Seek(-1), FileStreamError);
}

TEST(FileStream, ReadsAndWritesAtAnOffsetWithoutMoving)
{
    TempDir dir;
    FileStream stream(dir.file("a.bin"), FileStream::Mode::Create);
    stream.Write("0123456789", 10);
    stream.Seek(3);
    // "ab" overwrites "89" at offset 8; "z" at 12 lies past the end (10), so the file grows to 13
    // bytes and bytes 10 and 11 are left as a gap.
    stream.WriteAt("ab", 2, 8);
    stream.WriteAt("z", 1, 12);
    EXPECT_EQ(stream.Position(), 3);
    char buffer[8] = {};
    EXPECT_EQ(stream.ReadAt(buffer, 4, 6), 4u);
    EXPECT_EQ(std::string(buffer, 4), "67ab");
    // From offset 10 only three bytes exist (the two gap bytes and "z"), so 3 of the 8 asked for
    // come back.
    EXPECT_EQ(stream.ReadAt(buffer, sizeof buffer, 10), 3u) << "short at the end of the file";
    EXPECT_EQ(std::string(buffer, 3), std::string("\0\0z", 3)) << "the gap reads as zeros";
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_THROW(stream.WriteAt("x", 1, -1), FileStreamError);

    // The file is 13 bytes long; a write of 4 at 14 would end at 18, past the 16-byte limit, so it
    // is cut short, and WriteAt counts a short write as an error. At 20 the write starts past the
    // limit and fails outright.
    TaskTestFiles::FileSizeLimit limit(16);
    EXPECT_THROW(stream.WriteAt("abcd", 4, 14), FileStreamError) << "cut short is an error";
    EXPECT_THROW(stream.WriteAt("abcd", 4, 20), FileStreamError);
}

TEST(FileStream, CopiesARangeToAnotherFileOrTellsHowMuchItCould)
{
    TempDir dir;
    Store(dir.file("from.bin"), "0123456789");
    Store(dir.file("to.bin"), "abcdef");
    FileStream from(dir.file("from.bin"), FileStream::Mode::ReadOnly);
    {
        FileStream to(dir.file("to.bin"), FileStream::Mode::ReadWrite);
        // The arguments are the destination, the source offset, the destination offset and the
        // count: "234" from offset 2 lands at offset 4 of "abcdef", giving "abcd234". The second
        // call asks for 100 bytes from offset 8 but the source holds only "89", so it copies 2 and
        // writes them at 7.
        EXPECT_EQ(from.CopyTo(to, 2, 4, 3), 3u);
        EXPECT_EQ(from.CopyTo(to, 8, 7, 100), 2u) << "short at the end of the source";
        // CopyTo works at offsets, so neither stream's position moves.
        EXPECT_EQ(from.Position(), 0);
        EXPECT_EQ(to.Position(), 0);
    }
    EXPECT_EQ(Contents(dir.file("to.bin")), "abcd23489");

    // A destination that cannot take the bytes is no error here: whoever copies writes them.
    FileStream readOnly(dir.file("to.bin"), FileStream::Mode::ReadOnly);
    // A destination opened read-only cannot be written, and CopyTo returns 0 copied instead of
    // throwing.
    EXPECT_EQ(from.CopyTo(readOnly, 0, 0, 4), 0u);
    FileStream full(dir.file("full.bin"), FileStream::Mode::Create);
    {
        TaskTestFiles::FileSizeLimit limit(100);
        // Offset 200 lies past the 100-byte limit, so nothing can be written and the result is 0.
        EXPECT_EQ(from.CopyTo(full, 0, 200, 4), 0u);
    }
    // Neither refused copy changed the earlier destination.
    EXPECT_EQ(Contents(dir.file("to.bin")), "abcd23489");
}

// One row of the open-mode table: bExisting tells whether a file holding "old" is made first, and
// bOpens whether Open is expected to return a stream.
struct ModeCase
{
    const char *pszName;
    FileStream::Mode mode;
    bool bExisting;
    bool bOpens;
    const char *pszAfter; // the file's contents after opening; null: no file
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const ModeCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class FileStreamModes : public ::testing::TestWithParam<ModeCase>
{ };

TEST_P(FileStreamModes, OpenOrRefuse)
{
    const ModeCase &row = GetParam();
    TempDir dir;
    const std::string strPath = dir.file("f.bin");
    if (row.bExisting)
        Store(strPath, "old");

    int nError = -1;
    // Open sets the error code to 0 on success; the -1 start shows that it always writes it.
    const auto pStream = FileStream::Open(strPath, row.mode, &nError);
    EXPECT_EQ(pStream != nullptr, row.bOpens);
    // Only three rows fail: ReadOnly and ReadWrite on a missing file, with ENOENT, and CreateNew
    // on an existing one, with EEXIST.
    EXPECT_EQ(nError, row.bOpens ? 0 : (row.bExisting ? EEXIST : ENOENT));
    if (!row.bOpens) {
        // Where Open returns null, the constructor for the same path and mode throws.
        EXPECT_THROW(FileStream(strPath, row.mode), FileStreamError);
    }
    // Create empties an existing file, OpenOrCreate keeps its "old" bytes, and a null pszAfter
    // means the failed open must not have created the file.
    if (row.pszAfter) {
        EXPECT_EQ(Contents(strPath), row.pszAfter);
    } else {
        EXPECT_FALSE(std::filesystem::exists(strPath));
    }
}

// The generator names each test after its row, and gtest accepts only letters, digits and
// underscores in those names.
INSTANTIATE_TEST_SUITE_P(All, FileStreamModes,
    ::testing::Values(
        ModeCase { "ReadOnlyExisting", FileStream::Mode::ReadOnly, true, true, "old" },
        ModeCase { "ReadOnlyMissing", FileStream::Mode::ReadOnly, false, false, nullptr },
        ModeCase { "ReadWriteExisting", FileStream::Mode::ReadWrite, true, true, "old" },
        ModeCase { "ReadWriteMissing", FileStream::Mode::ReadWrite, false, false, nullptr },
        ModeCase { "OpenOrCreateExisting", FileStream::Mode::OpenOrCreate, true, true, "old" },
        ModeCase { "OpenOrCreateMissing", FileStream::Mode::OpenOrCreate, false, true, "" },
        ModeCase { "CreateExisting", FileStream::Mode::Create, true, true, "" },
        ModeCase { "CreateMissing", FileStream::Mode::Create, false, true, "" },
        ModeCase { "CreateNewExisting", FileStream::Mode::CreateNew, true, false, "old" },
        ModeCase { "CreateNewMissing", FileStream::Mode::CreateNew, false, true, "" },
        ModeCase { "OpenOrCreateNoFollowExisting", FileStream::Mode::OpenOrCreateNoFollow, true,
            true, "old" },
        ModeCase { "OpenOrCreateNoFollowMissing", FileStream::Mode::OpenOrCreateNoFollow, false,
            true, "" }),
    [](const auto &row) { return std::string(row.param.pszName); });

// CreateNew refuses a link both to an existing file and to a missing one.
TEST(FileStream, CreateNewFollowsNoLink)
{
    TempDir dir;
    const std::string strTarget = dir.file("target.bin");
    Store(strTarget, "keep");
    std::filesystem::create_symlink(strTarget, dir.file("link"));
    std::filesystem::create_symlink(dir.file("nowhere.bin"), dir.file("dangling"));

    EXPECT_EQ(FileStream::Open(dir.file("link"), FileStream::Mode::CreateNew), nullptr);
    EXPECT_EQ(FileStream::Open(dir.file("dangling"), FileStream::Mode::CreateNew), nullptr);
    EXPECT_EQ(Contents(strTarget), "keep");
    // The dangling link was not followed, so its target was never created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere.bin")));
}

// With a 2-byte limit the first write is cut short and the second fails, and either may be the one
// that throws; the error must carry EFBIG and the system's text for it.
TEST(FileStream, WriteThatCannotGrowTheFileThrowsWithTheSystemText)
{
    TempDir dir;
    FileStream stream(dir.file("full.bin"), FileStream::Mode::Create);
    TaskTestFiles::FileSizeLimit limit(2);
    try {
        stream.Write("abcd", 4);
        stream.Write("abcd", 4);
        FAIL() << "the write reported success";
    } catch (const FileStreamError &error) {
        EXPECT_EQ(error.Error(), EFBIG);
        EXPECT_NE(std::string(error.what()).find(std::strerror(EFBIG)), std::string::npos)
            << error.what();
    }
}

TEST(FileStream, CloseReportsAndEndsTheStream)
{
    TempDir dir;
    FileStream stream(dir.file("a.bin"), FileStream::Mode::Create);
    stream.Write("abc", 3);
    // A close that succeeds throws nothing and leaves the written bytes in the file.
    EXPECT_NO_THROW(stream.Close());
    EXPECT_EQ(Contents(dir.file("a.bin")), "abc");
    try {
        stream.Close();
        FAIL() << "a second close reported success";
    } catch (const FileStreamError &error) {
        // The second close fails with EBADF, so Close reports the system error rather than
        // ignoring an already closed stream.
        EXPECT_EQ(error.Error(), EBADF);
    }
    // After Close the stream is ended, and writes throw.
    EXPECT_THROW(stream.Write("d", 1), FileStreamError);
}

TEST(FileStream, DuplicateFileSharesTheFile)
{
    TempDir dir;
    FileStream stream(dir.file("a.bin"), FileStream::Mode::Create);
    // DuplicateFile hands out a C FILE opened with the given mode on the same file.
    std::FILE *pFile = stream.DuplicateFile("w+b");
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(std::fwrite("xyz", 1, 3, pFile), 3u);
    EXPECT_EQ(std::fclose(pFile), 0);
    // Bytes written through the FILE show in the stream's size, so both reach one file, and
    // closing the FILE leaves the stream usable.
    EXPECT_EQ(stream.Size(), 3) << "the stream stays open after the copy is closed";
}

// Something other than a regular file at a path; make returns false when it cannot make it.
// The kernel itself refuses to open a socket (ENXIO); the rest are refused by the stream.
struct SpecialCase
{
    // nError is the code that Open must report for every mode; make is null for the FIFO row,
    // which TestFifo builds instead.
    const char *pszName;
    int nError;
    bool (*make)(const std::string &strPath);
};

void PrintTo(const SpecialCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

// Binding a Unix socket creates a socket file at the path, and the file stays after the socket is
// closed. The path must fit sun_path with its terminating zero, hence the check with >=.
bool MakeSocket(const std::string &strPath)
{
    const int nSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (nSocket < 0 || strPath.size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, strPath.c_str());
    const bool bBound =
        ::bind(nSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(nSocket);
    return bBound;
}

class FileStreamSpecialFiles : public ::testing::TestWithParam<SpecialCase>
{ };

// No mode opens, none waits for a FIFO's other end, and none empties or creates anything.
TEST_P(FileStreamSpecialFiles, NoModeOpensOrWaits)
{
    const SpecialCase &row = GetParam();
    TempDir dir;
    // One path for every row; the Device row builds nothing there and uses /dev/null instead.
    const std::string strPath = dir.file("Pipe.wav");
    std::unique_ptr<TestFifo> pFifo;
    if (std::string(row.pszName) == "Fifo")
        pFifo = std::make_unique<TestFifo>(strPath);
    else
        ASSERT_TRUE(row.make(strPath));
    const std::string strUsed = std::string(row.pszName) == "Device" ? "/dev/null" : strPath;

    // The five modes that accept an existing path; each must fail with the row's error, both
    // through Open and through the constructor.
    for (const FileStream::Mode mode :
        { FileStream::Mode::ReadOnly, FileStream::Mode::ReadWrite, FileStream::Mode::OpenOrCreate,
            FileStream::Mode::Create, FileStream::Mode::OpenOrCreateNoFollow }) {
        int nError = 0;
        EXPECT_EQ(FileStream::Open(strUsed, mode, &nError), nullptr) << int(mode);
        EXPECT_EQ(nError, row.nError) << int(mode);
        EXPECT_THROW(FileStream(strUsed, mode), FileStreamError) << int(mode);
    }
    // A true result here means an open waited for the FIFO's other end, as the failure message
    // says.
    if (pFifo) {
        EXPECT_FALSE(pFifo->Rescued()) << "an open waited for the FIFO's other end";
    }
}

// Only the socket row gets ENXIO, from the kernel; a FIFO or a device gives EINVAL and a folder
// EISDIR.
INSTANTIATE_TEST_SUITE_P(All, FileStreamSpecialFiles,
    ::testing::Values(SpecialCase { "Fifo", EINVAL, nullptr },
        SpecialCase { "Socket", ENXIO, MakeSocket },
        SpecialCase { "Device", EINVAL, [](const std::string &) { return true; } },
        SpecialCase { "Folder", EISDIR,
            [](const std::string &strPath) {
                return std::filesystem::create_directory(strPath);
            } }),
    [](const auto &row) { return std::string(row.param.pszName); });

TEST(FileStream, OpenOrCreateNoFollowRefusesALink)
{
    TempDir dir;
    Store(dir.file("target.bin"), "keep");
    std::filesystem::create_symlink(dir.file("target.bin"), dir.file("link"));
    int nError = 0;
    EXPECT_EQ(FileStream::Open(dir.file("link"), FileStream::Mode::OpenOrCreateNoFollow, &nError),
        nullptr);
    // The link is refused with ELOOP, the code for a link met where none is followed.
    EXPECT_EQ(nError, ELOOP);
    EXPECT_EQ(Contents(dir.file("target.bin")), "keep");
    // The same mode opens the plain file, so only the link was refused.
    EXPECT_NE(
        FileStream::Open(dir.file("target.bin"), FileStream::Mode::OpenOrCreateNoFollow), nullptr);
}

TEST(FileStream, WriteOnAReadOnlyStreamThrows)
{
    TempDir dir;
    Store(dir.file("r.bin"), "data");
    FileStream stream(dir.file("r.bin"), FileStream::Mode::ReadOnly);
    // The failed write leaves the file's bytes untouched.
    EXPECT_THROW(stream.Write("x", 1), FileStreamError);
    EXPECT_EQ(Contents(dir.file("r.bin")), "data");
}

TEST(FileStream, FolderIsNoStream)
{
    TempDir dir;
    int nError = 0;
    // The temporary folder itself, opened read-only, is refused with EISDIR.
    EXPECT_EQ(FileStream::Open(dir.path().string(), FileStream::Mode::ReadOnly, &nError), nullptr);
    EXPECT_EQ(nError, EISDIR);
}

TEST(FileStream, IdentityTellsOneFileUnderTwoNames)
{
    TempDir dir;
    Store(dir.file("a.wav"), "a");
    Store(dir.file("b.wav"), "b");
    std::filesystem::create_symlink(dir.file("a.wav"), dir.file("alias.wav"));

    const FileStream first(dir.file("a.wav"), FileStream::Mode::ReadOnly);
    const FileStream second(dir.file("alias.wav"), FileStream::Mode::ReadWrite);
    const FileStream other(dir.file("b.wav"), FileStream::Mode::ReadOnly);
    // A file and a link to it give one identity, whatever mode each stream was opened with.
    EXPECT_EQ(first.Identity(), second.Identity());
    EXPECT_NE(first.Identity(), other.Identity());
    // IdentityOfPath follows the link to the file, and for a path that does not exist it gives
    // nullopt instead of throwing.
    EXPECT_EQ(FileStream::IdentityOfPath(dir.file("alias.wav")), first.Identity());
    EXPECT_EQ(FileStream::IdentityOfPath(dir.file("missing.wav")), std::nullopt);
}

} // namespace
