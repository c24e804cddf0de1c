/*
 * Runs a delete task on the path stored under SaveFile and checks the status and the chain's done
 * count. A file is removed, while a missing path, an unset key and a directory all finish without
 * error. A symbolic link is removed and its target kept. A file that cannot be removed sets the
 * delete error and leaves no unit done.
 */
#include "engine/tasks/TTaskDeleteFile.h"

#include "tests/engine/tasks/ChainRunner.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the task on whatever the key holds (nothing when pszPath is null).
std::string RunDelete(const char *pszPath, std::int32_t *pnDone = nullptr)
{
    // A fresh chain is made per call, so each deletion is a run of its own.
    ChainRunner chain;
    if (pszPath)
        chain.Store().SetString("SaveFile", pszPath);
    chain.Add(new TTaskDeleteFile("SaveFile"));
    const std::string status = chain.Run();
    if (pnDone)
        *pnDone = chain.Doer().GetDone();
    return status;
}

TEST(TTaskDeleteFile, DeletesAFile)
{
    TempDir dir;
    std::ofstream(dir.file("Track001.wav")) << "x";
    std::int32_t nDone = 0;
    EXPECT_EQ(RunDelete(dir.file("Track001.wav").c_str(), &nDone), "");
    EXPECT_EQ(nDone, 1);
    EXPECT_FALSE(fs::exists(dir.file("Track001.wav")));
}

TEST(TTaskDeleteFile, WhatIsNoFileCountsAsDeleted)
{
    TempDir dir;
    fs::create_directory(dir.file("folder"));
    std::int32_t nDone = 0;
    EXPECT_EQ(RunDelete(dir.file("missing").c_str(), &nDone), "");
    EXPECT_EQ(nDone, 1);
    EXPECT_EQ(RunDelete(nullptr, &nDone), "") << "a key never set";
    EXPECT_EQ(nDone, 1);
    // A directory is left in place and still reports no error.
    EXPECT_EQ(RunDelete(dir.file("folder").c_str()), "");
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
}

TEST(TTaskDeleteFile, LinkIsRemovedNotItsTarget)
{
    TempDir dir;
    std::ofstream(dir.file("target")) << "keep";
    fs::create_symlink(dir.file("target"), dir.file("link"));
    EXPECT_EQ(RunDelete(dir.file("link").c_str()), "");
    EXPECT_FALSE(fs::is_symlink(dir.file("link")));
    EXPECT_TRUE(fs::exists(dir.file("target")));
}

TEST(TTaskDeleteFile, FileThatCannotBeDeletedSetsTheStatus)
{
    // Not even root may remove a file of the process information system.
    std::int32_t nDone = 1;
    EXPECT_EQ(RunDelete("/proc/self/status", &nDone), "Error deleting file");
    EXPECT_EQ(nDone, 0);
}

} // namespace
