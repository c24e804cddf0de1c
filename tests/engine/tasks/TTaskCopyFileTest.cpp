/*
 * Runs a file-copy task inside a ChainRunner, whose store supplies the source and destination
 * paths under the keys passed to the constructor. Each test checks the returned status string, the
 * unit counts, the progress messages and the bytes that land on disk. A parameterized test covers
 * an empty file, one whole block, and several blocks with a rest. The single tests cover a source
 * that cannot be opened, a chain run twice, an unset destination key, a destination that names the
 * source, and a file-size limit that makes writing fail.
 */
#include "engine/tasks/TTaskCopyFile.h"

#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using TaskTestFiles::Bytes;
using WavTestBytes::Contents;

// Fills nSize bytes with i * 31 + i / 251, cut to a byte. The 31 * i part alone repeats every 256
// bytes, and 32768 is 128 * 256. Without the i / 251 drift every block would be identical, and a
// block written at the wrong offset would still pass. With it, byte 0 is 0 but byte 251 is 7782
// mod 256 = 102.
Bytes Pattern(std::size_t nSize)
{
    Bytes bytes(nSize);
    for (std::size_t i = 0; i < nSize; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
    return bytes;
}

// nUnits is the expected total and done count, which the rows fit as nSize / 32768 + 1: 0 bytes
// give 1 unit and 100000 bytes give 3 + 1 = 4. nBlocks is the number of blocks read, and 100000
// bytes need four.
struct SizeCase
{
    const char *name;
    std::size_t nSize;
    std::int32_t nUnits;
    int nBlocks;
};

// Lets gtest print a row by its name rather than by its raw fields.
void PrintTo(const SizeCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskCopyFileSize : public ::testing::TestWithParam<SizeCase>
{ };

TEST_P(TTaskCopyFileSize, CopiesByteForByte)
{
    const SizeCase &row = GetParam();
    TempDir dir;
    WavTestBytes::Store(dir.file("in"), Pattern(row.nSize));
    // A destination with older, longer contents ends up exactly as long as the source.
    WavTestBytes::Store(dir.file("out"), Bytes(200000, 0xEE));
    ChainRunner chain;
    chain.Store().SetString("SourceFile", dir.file("in"));
    chain.Store().SetString("AliasFile", dir.file("out"));
    // The typed pointer keeps a reference of its own, so the counters can still be read after the
    // chain has run.
    TTaskCopyFilePtr pCopy = new TTaskCopyFile("SourceFile", "AliasFile");
    chain.Add(pCopy.get());
    EXPECT_EQ(pCopy->GetTotal(), row.nUnits);
    // An empty status string means the chain finished without error.
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(pCopy->GetDone(), row.nUnits);
    EXPECT_EQ(Contents(dir.file("out")), Pattern(row.nSize));
    // The start and the end always arrive; between them, one after each block and the whole
    // count once the copy is on the disk, as far as the pace of messages lets them through.
    EXPECT_GE(chain.counter.nProgress, 2);
    // For 100000 bytes the bound is 1 + 4 + 1 + 1 = 7 messages.
    EXPECT_LE(chain.counter.nProgress, 1 + row.nBlocks + 1 + 1);
    for (const WParam id : chain.counter.vProgressIds)
        EXPECT_EQ(id, static_cast<WParam>(pCopy->GetId()));
}

// The last argument makes each row's name the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskCopyFileSize,
    ::testing::Values(SizeCase { "EmptyFileIsOneUnitRaisedAtTheEnd", 0, 1, 0 },
        SizeCase { "OneFullBlock", 32768, 2, 1 }, SizeCase { "ThreeBlocksAndARest", 100000, 4, 4 }),
    [](const ::testing::TestParamInfo<SizeCase> &row) { return std::string(row.param.name); });

TEST(TTaskCopyFile, SourceThatCannotBeOpenedIsReportedWhenItsTurnComes)
{
    TempDir dir;
    ChainRunner chain;
    chain.Store().SetString("SourceFile", dir.file("missing"));
    chain.Store().SetString("AliasFile", dir.file("out"));
    TTaskCopyFilePtr pCopy = new TTaskCopyFile("SourceFile", "AliasFile");
    chain.Add(pCopy.get());
    EXPECT_EQ(chain.Run(), "Error reading source file");
    // The destination is expected not to exist, so a failing source ends the task before any
    // destination is created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST(TTaskCopyFile, ChainStartedAgainReportsTheClosedSource)
{
    TempDir dir;
    WavTestBytes::Store(dir.file("in"), Pattern(1000));
    ChainRunner chain;
    chain.Store().SetString("SourceFile", dir.file("in"));
    chain.Store().SetString("AliasFile", dir.file("out"));
    chain.Add(new TTaskCopyFile("SourceFile", "AliasFile"));
    EXPECT_EQ(chain.Run(), "");
    // The second run of the same chain is expected to fail on the source, while the copy made by
    // the first run stays as it was.
    EXPECT_EQ(chain.Run(), "Error reading source file");
    EXPECT_EQ(Contents(dir.file("out")), Pattern(1000));
}

TEST(TTaskCopyFile, DestinationKeyWithoutPath)
{
    TempDir dir;
    WavTestBytes::Store(dir.file("in"), Pattern(10));
    ChainRunner chain;
    chain.Store().SetString("SourceFile", dir.file("in"));
    chain.Add(new TTaskCopyFile("SourceFile", "AliasFile"));
    // AliasFile is never set, so the task finds no destination path.
    EXPECT_EQ(chain.Run(), "Error getting the destination file");
}

TEST(TTaskCopyFile, DestinationThatIsTheSourceIsRefusedAndLeftIntact)
{
    TempDir dir;
    WavTestBytes::Store(dir.file("in"), Pattern(70000));
    // 70000 bytes span more than two blocks, so a truncating open of the destination would show in
    // the comparison below.
    std::filesystem::create_symlink(dir.file("in"), dir.file("link"));
    // Both the source's own path and a symbolic link to it are expected to be refused before any
    // byte changes.
    for (const std::string &path : { dir.file("in"), dir.file("link") }) {
        ChainRunner chain;
        chain.Store().SetString("SourceFile", dir.file("in"));
        chain.Store().SetString("AliasFile", path);
        chain.Add(new TTaskCopyFile("SourceFile", "AliasFile"));
        EXPECT_EQ(chain.Run(), "Error creating or opening the destination file") << path;
        EXPECT_EQ(Contents(dir.file("in")), Pattern(70000));
    }
}

TEST(TTaskCopyFile, FullDiskSetsTheWriteError)
{
    TempDir dir;
    WavTestBytes::Store(dir.file("in"), Pattern(100000));
    ChainRunner chain;
    chain.Store().SetString("SourceFile", dir.file("in"));
    chain.Store().SetString("AliasFile", dir.file("out"));
    chain.Add(new TTaskCopyFile("SourceFile", "AliasFile"));
    std::string status;
    {
        // The limit lives only in this scope, so it is lifted before the assertions run; 100000
        // bytes cannot fit under 50000.
        TaskTestFiles::FileSizeLimit limit(50000);
        status = chain.Run();
    }
    EXPECT_EQ(status, "Error writing data to destination");
}

} // namespace
