/*
 * Tests that the format task rewrites the file named under its key so it holds only the header
 * built for zero. This holds both for a file made earlier in the same chain and for one that
 * already held frames. A missing key or a path that cannot be created becomes the chain's status.
 */
#include "engine/tasks/TTaskFormatEmptySndFile.h"

#include "engine/tasks/TTaskMakeTempFile.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using WavTestBytes::Contents;

TEST(TTaskFormatEmptySndFile, GivesTheNewTemporaryFileAnEmptyTrackHeader)
{
    ChainRunner chain;
    chain.Add(new TTaskMakeTempFile("NewSoundFile"));
    chain.Add(new TTaskFormatEmptySndFile("NewSoundFile"));
    // An empty string from Run means no task set a failure status.
    EXPECT_EQ(chain.Run(), "");
    // Both tasks in the chain count as done: the temp-file task and the format task.
    EXPECT_EQ(chain.Doer().GetDone(), 2);
    const std::string path = chain.Store().GetString("NewSoundFile", "");
    // Header(0) alone means the file ends right after the header, with no frame bytes.
    EXPECT_EQ(Contents(path), TaskTestFiles::Header(0));
    // The temporary file lies outside any TempDir, so the test removes it itself.
    std::filesystem::remove(path);
}

TEST(TTaskFormatEmptySndFile, EmptiesAnExistingFile)
{
    TempDir dir;
    // The old file has a ten-frame header followed by frames, so the test can show that all of it
    // is replaced.
    WavTestBytes::Store(dir.file("old.wav"),
        TaskTestFiles::Concat(TaskTestFiles::Header(10), TaskTestFiles::Frames(1, 0, 10)));
    ChainRunner chain;
    chain.Store().SetString("NewSoundFile", dir.file("old.wav"));
    chain.Add(new TTaskFormatEmptySndFile("NewSoundFile"));
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(Contents(dir.file("old.wav")), TaskTestFiles::Header(0));
}

TEST(TTaskFormatEmptySndFile, Failures)
{
    TempDir dir;
    ChainRunner noKey;
    noKey.Add(new TTaskFormatEmptySndFile("NewSoundFile"));
    // With no string stored under the key, the task fails before it touches the disk.
    EXPECT_EQ(noKey.Run(), "Error getting the destination file");

    ChainRunner noFolder;
    noFolder.Store().SetString("NewSoundFile", dir.file("missing/new.wav"));
    noFolder.Add(new TTaskFormatEmptySndFile("NewSoundFile"));
    // The folder "missing" does not exist, so the file cannot be created there.
    EXPECT_EQ(noFolder.Run(), "Unable to create file");
    // A failed format is not counted as done.
    EXPECT_EQ(noFolder.Doer().GetDone(), 0);
}

} // namespace
