/*
 * Tests that the rename task moves the file at the AliasFile path to the SaveFile path only when
 * nothing already has that name. Otherwise it reports "Unable to rename file" and leaves both
 * files as they were. RunRename stores both paths and returns the chain's status.
 */
#include "engine/tasks/TTaskRenameFile.h"

#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using WavTestBytes::Contents;

std::string RunRename(const std::string &from, const std::string &to)
{
    ChainRunner chain;
    chain.Store().SetString("AliasFile", from);
    chain.Store().SetString("SaveFile", to);
    chain.Add(new TTaskRenameFile("AliasFile", "SaveFile"));
    return chain.Run();
}

TEST(TTaskRenameFile, MovesToAFreeName)
{
    TempDir dir;
    WavTestBytes::Store(dir.file("~F0001"), { 1, 2, 3 });
    EXPECT_EQ(RunRename(dir.file("~F0001"), dir.file("Track001.wav")), "");
    // A move leaves no copy behind under the old name.
    EXPECT_FALSE(std::filesystem::exists(dir.file("~F0001")));
    EXPECT_EQ(Contents(dir.file("Track001.wav")), WavTestBytes::Bytes({ 1, 2, 3 }));
}

TEST(TTaskRenameFile, ExistingTargetFailsAndChangesNothing)
{
    TempDir dir;
    WavTestBytes::Store(dir.file("~F0001"), { 1, 2, 3 });
    WavTestBytes::Store(dir.file("Track001.wav"), { 9, 9 });
    // The rename refuses to overwrite; the replace task is the one that overwrites.
    EXPECT_EQ(RunRename(dir.file("~F0001"), dir.file("Track001.wav")), "Unable to rename file");
    EXPECT_EQ(Contents(dir.file("~F0001")), WavTestBytes::Bytes({ 1, 2, 3 }));
    EXPECT_EQ(Contents(dir.file("Track001.wav")), WavTestBytes::Bytes({ 9, 9 }));
}

TEST(TTaskRenameFile, MissingSourceOrEmptyKeyFails)
{
    TempDir dir;
    EXPECT_EQ(RunRename(dir.file("missing"), dir.file("Track001.wav")), "Unable to rename file");
    // An empty source path fails in the same way as a missing file.
    EXPECT_EQ(RunRename("", dir.file("Track001.wav")), "Unable to rename file");
    // No failed rename creates the target.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Track001.wav")));
}

} // namespace
