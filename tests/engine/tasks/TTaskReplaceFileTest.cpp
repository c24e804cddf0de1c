/*
 * Tests that the replace task puts the file at the AliasFile path in place of the one at the
 * SaveFile path. It keeps the replaced file's permission bits, writes through a symbolic link to
 * the link's target, and leaves no extra names in the folder. TDestinationFile's flush count must
 * also rise. TTaskReplaceFileRefusal runs each RefusalCase row and requires "Unable to rename
 * file" with the folder listing and file contents unchanged. The refused cases are a folder or
 * FIFO at the target, a missing source, and empty names.
 */
#include "engine/tasks/TTaskReplaceFile.h"

#include "engine/tasks/TDestinationFile.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using WavTestBytes::Bytes;
using WavTestBytes::Contents;

const Bytes s_complete { 1, 2, 3 };
const Bytes s_old { 9, 9 };

std::string RunReplace(const std::string &from, const std::string &to)
{
    ChainRunner chain;
    chain.Store().SetString("AliasFile", from);
    chain.Store().SetString("SaveFile", to);
    chain.Add(new TTaskReplaceFile("AliasFile", "SaveFile"));
    return chain.Run();
}

// The list is sorted, so comparisons do not depend on the order in which the folder lists its
// entries.
std::vector<std::string> Names(const fs::path &folder)
{
    std::vector<std::string> vNames;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        vNames.push_back(entry.path().filename().string());
    std::sort(vNames.begin(), vNames.end());
    return vNames;
}

TEST(TTaskReplaceFile, ReplacesTheFileOnTheDiskAndKeepsItsPermissions)
{
    TempDir dir;
    WavTestBytes::Store(dir.file("~F0001"), s_complete);
    WavTestBytes::Store(dir.file("Track001.wav"), s_old);
    // The permissions are set to something other than the default, so keeping them is a real
    // check.
    const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(dir.file("Track001.wav"), kept);
    const std::uint64_t nFlushesBefore = TDestinationFile::DiskFlushCount();

    EXPECT_EQ(RunReplace(dir.file("~F0001"), dir.file("Track001.wav")), "");
    EXPECT_EQ(Contents(dir.file("Track001.wav")), s_complete);
    // Masking with perms::all keeps only the permission bits before comparing them.
    EXPECT_EQ(fs::status(dir.file("Track001.wav")).permissions() & fs::perms::all, kept);
    // Only the target remains; the ~F0001 name is gone after the move.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string> { "Track001.wav" });
    EXPECT_GT(TDestinationFile::DiskFlushCount(), nFlushesBefore) << "the new file is on the disk";
}

TEST(TTaskReplaceFile, MovesToAFreeName)
{
    TempDir dir;
    WavTestBytes::Store(dir.file("~F0001"), s_complete);
    EXPECT_EQ(RunReplace(dir.file("~F0001"), dir.file("Track001.wav")), "");
    EXPECT_EQ(Contents(dir.file("Track001.wav")), s_complete);
    // With no file to replace, the task still succeeds and acts as a plain move.
    EXPECT_EQ(Names(dir.path()), std::vector<std::string> { "Track001.wav" });
}

TEST(TTaskReplaceFile, LinkKeepsPointingAtTheNewFile)
{
    TempDir dir;
    WavTestBytes::Store(dir.file("~F0001"), s_complete);
    WavTestBytes::Store(dir.file("Real.wav"), s_old);
    fs::create_symlink(dir.file("Real.wav"), dir.file("Track001.wav"));
    EXPECT_EQ(RunReplace(dir.file("~F0001"), dir.file("Track001.wav")), "");
    // The link itself is not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(dir.file("Track001.wav")));
    // The new contents land in the file that the link points at.
    EXPECT_EQ(Contents(dir.file("Real.wav")), s_complete);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string> { "Real.wav", "Track001.wav" }));
}

struct RefusalCase
{
    const char *pszName;
    // Puts what the case needs in the folder; returns the names to give the task.
    std::pair<std::string, std::string> (*make)(const TempDir &dir);
};

// gtest uses this to print a row by its name in failure messages.
void PrintTo(const RefusalCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class TTaskReplaceFileRefusal : public ::testing::TestWithParam<RefusalCase>
{ };

TEST_P(TTaskReplaceFileRefusal, FailsAndChangesNothing)
{
    TempDir dir;
    // Each row builds its own files in the fresh folder and chooses the two paths.
    const auto [from, to] = GetParam().make(dir);
    const std::vector<std::string> vBefore = Names(dir.path());
    EXPECT_EQ(RunReplace(from, to), "Unable to rename file");
    EXPECT_EQ(Names(dir.path()), vBefore);
    // Contents are only checked when the name still exists as a regular file, because some rows
    // use a folder or FIFO there or leave the name absent.
    if (fs::is_regular_file(dir.file("~F0001"))) {
        EXPECT_EQ(Contents(dir.file("~F0001")), s_complete);
    }
    if (fs::is_regular_file(dir.file("Track001.wav"))) {
        EXPECT_EQ(Contents(dir.file("Track001.wav")), s_old);
    }
}

INSTANTIATE_TEST_SUITE_P(All, TTaskReplaceFileRefusal,
    ::testing::Values(RefusalCase { "AFolderAtTheName",
                          [](const TempDir &d) {
                              WavTestBytes::Store(d.file("~F0001"), s_complete);
                              fs::create_directory(d.file("Track001.wav"));
                              return std::pair(d.file("~F0001"), d.file("Track001.wav"));
                          } },
        RefusalCase { "AFifoAtTheName",
            [](const TempDir &d) {
                WavTestBytes::Store(d.file("~F0001"), s_complete);
                ::mkfifo(d.file("Track001.wav").c_str(), 0600);
                return std::pair(d.file("~F0001"), d.file("Track001.wav"));
            } },
        RefusalCase { "NoCompleteFile",
            [](const TempDir &d) {
                WavTestBytes::Store(d.file("Track001.wav"), s_old);
                return std::pair(d.file("missing"), d.file("Track001.wav"));
            } },
        RefusalCase { "NoNames",
            [](const TempDir &d) {
                WavTestBytes::Store(d.file("~F0001"), s_complete);
                // Both names are empty while a complete file exists, which shows that the existing
                // file is left alone.
                return std::pair(std::string(), std::string());
            } }),
    [](const auto &row) { return std::string(row.param.pszName); });

} // namespace
