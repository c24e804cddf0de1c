/*
 * Tests that the alias task picks the first "~F000" name plus a number that is not taken in the
 * target's folder. It creates that name as an empty file to claim it and stores its path under the
 * second key. RunAlias runs the task alone and checks that it succeeded, was counted as done and
 * stored a path.
 */
#include "engine/tasks/TTaskMakeTempAlias.h"

#include "tests/engine/tasks/ChainRunner.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string RunAlias(const std::string &target)
{
    ChainRunner chain;
    chain.Store().SetString("SaveFile", target);
    chain.Add(new TTaskMakeTempAlias("SaveFile", "AliasFile"));
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(chain.Doer().GetDone(), 1);
    return chain.Store().GetString("AliasFile", "");
}

TEST(TTaskMakeTempAlias, TakesTheFirstFreeNameBesideTheTarget)
{
    TempDir dir;
    std::ofstream(dir.file("Track001.wav")) << "x";
    std::ofstream(dir.file("~F0001")) << "1";
    std::ofstream(dir.file("~F0002")) << "2";
    const std::string alias = RunAlias(dir.file("Track001.wav"));
    // ~F0001 and ~F0002 already exist, so counting from 1 lands on 3.
    EXPECT_EQ(alias, dir.file("~F0003"));
    EXPECT_TRUE(fs::is_regular_file(alias)) << "the name is claimed";
    // The name is claimed with an empty file; nothing is copied from the target.
    EXPECT_EQ(fs::file_size(alias), 0u);
}

TEST(TTaskMakeTempAlias, TenthNameHasTheNumberAfterTheZeros)
{
    TempDir dir;
    for (int n = 1; n <= 9; ++n)
        std::ofstream(dir.file("~F000" + std::to_string(n)));
    // The number is appended after the fixed "~F000" text without padding, so the tenth name is
    // ~F00010 rather than ~F0010.
    EXPECT_EQ(RunAlias(dir.file("Track001.wav")), dir.file("~F00010"));
}

TEST(TTaskMakeTempAlias, FoldersAndLinksAreTakenNamesAndNeverWrittenThrough)
{
    TempDir dir;
    fs::create_directory(dir.file("~F0001"));
    // A dangling symbolic link still counts as a taken name, even though its target does not
    // exist.
    fs::create_symlink(dir.file("elsewhere"), dir.file("~F0002"));
    const std::string alias = RunAlias(dir.file("Track001.wav"));
    EXPECT_EQ(alias, dir.file("~F0003"));
    // If the task had opened ~F0002 for writing, the link would have created "elsewhere".
    EXPECT_FALSE(fs::exists(dir.file("elsewhere"))) << "the dangling link stays dangling";
    EXPECT_TRUE(fs::is_directory(dir.file("~F0001")));
}

TEST(TTaskMakeTempAlias, NeverFailsEvenWhereNothingCanBeCreated)
{
    TempDir dir;
    // In a missing folder the task still reports success and stores the first name, even though
    // nothing could be created there.
    EXPECT_EQ(RunAlias(dir.file("missing/Track001.wav")), dir.file("missing/~F0001"));
}

} // namespace
