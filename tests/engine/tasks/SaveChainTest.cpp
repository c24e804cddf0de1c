#include "engine/tasks/TTaskCopyFile.h"
#include "engine/tasks/TTaskDeleteFile.h"
#include "engine/tasks/TTaskMakeTempAlias.h"
#include "engine/tasks/TTaskRenameFile.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A copy whose close reports a failure after the bytes were written, as a network file system
// may; the close itself happens, so the descriptor is not leaked.
class CopyWithFailingClose : public TTaskCopyFile
{
public:
    using TTaskCopyFile::TTaskCopyFile;

protected:
    void CloseDestination(FileStream &stream) override
    {
        TTaskCopyFile::CloseDestination(stream);
        throw FileStreamError("Cannot close", EIO);
    }
};
using TaskTestFiles::Bytes;
using WavTestBytes::Contents;

// The editor's Save: a free alias beside the target, the sound copied to it, the target
// deleted, the alias renamed to the target.
class SaveChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(dir.file("tracks"));
        target = dir.file("tracks/Track001.wav");
        sound = dir.file("fvw_edit");
        TaskTestFiles::WriteTrack(target, 1000, 1);
        TaskTestFiles::WriteTrack(sound, 60000, 2);
        oldTarget = Contents(target);
        chain.Store().SetString("SourceFile", sound);
        chain.Store().SetString("SaveFile", target);
    }

    void AddSaveTasks(bool bFailingClose = false)
    {
        chain.Add(new TTaskMakeTempAlias("SaveFile", "AliasFile"));
        if (bFailingClose)
            chain.Add(new CopyWithFailingClose("SourceFile", "AliasFile"));
        else
            chain.Add(new TTaskCopyFile("SourceFile", "AliasFile"));
        chain.Add(new TTaskDeleteFile("SaveFile"));
        chain.Add(new TTaskRenameFile("AliasFile", "SaveFile"));
    }

    [[nodiscard]] std::vector<std::string> TrackFolder() const
    {
        std::vector<std::string> vNames;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir.file("tracks")))
            vNames.push_back(entry.path().filename().string());
        std::sort(vNames.begin(), vNames.end());
        return vNames;
    }

    TempDir dir;
    std::string target;
    std::string sound;
    Bytes oldTarget;
    ChainRunner chain;
};

TEST_F(SaveChain, ReplacesAnExistingTarget)
{
    AddSaveTasks();
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(Contents(target), Contents(sound));
    EXPECT_EQ(chain.Store().GetString("AliasFile", ""), dir.file("tracks/~F0001"));
    EXPECT_EQ(TrackFolder(), std::vector<std::string> { "Track001.wav" });
    EXPECT_EQ(chain.Doer().GetDone(), chain.Doer().GetTotal());
}

TEST_F(SaveChain, SourceThatCannotBeOpenedLeavesTheTargetUntouched)
{
    chain.Store().SetString("SourceFile", dir.file("gone"));
    AddSaveTasks();
    EXPECT_EQ(chain.Run(), "Error reading source file");
    EXPECT_EQ(Contents(target), oldTarget);
    // The claimed alias stays behind, empty; nothing was written to it.
    EXPECT_EQ(fs::file_size(dir.file("tracks/~F0001")), 0u);
}

TEST_F(SaveChain, FullDiskNeverReplacesTheTargetWithATruncatedCopy)
{
    AddSaveTasks();
    std::string status;
    {
        TaskTestFiles::FileSizeLimit limit(100000);
        status = chain.Run();
    }
    EXPECT_EQ(status, "Error writing data to destination");
    EXPECT_EQ(Contents(target), oldTarget);
}

TEST_F(SaveChain, FailingCloseOfTheCopyKeepsTheTarget)
{
    AddSaveTasks(true);
    EXPECT_EQ(chain.Run(), "Error writing data to destination");
    EXPECT_EQ(Contents(target), oldTarget);
}

TEST_F(SaveChain, LinkPlantedAtTheClaimedAliasIsNotWrittenThrough)
{
    // The alias is claimed before the copy runs; a link put in its place meanwhile must not
    // take the copy elsewhere.
    const std::string elsewhere = dir.file("elsewhere.wav");
    TaskTestFiles::WriteTrack(elsewhere, 10, 3);
    const Bytes oldElsewhere = Contents(elsewhere);
    fs::create_symlink(elsewhere, dir.file("tracks/~F0001"));
    chain.Store().SetString("AliasFile", dir.file("tracks/~F0001"));
    chain.Add(new TTaskCopyFile("SourceFile", "AliasFile"));
    chain.Add(new TTaskDeleteFile("SaveFile"));
    chain.Add(new TTaskRenameFile("AliasFile", "SaveFile"));
    EXPECT_EQ(chain.Run(), "Error creating or opening the destination file");
    EXPECT_EQ(Contents(elsewhere), oldElsewhere);
    EXPECT_EQ(Contents(target), oldTarget);
}

} // namespace
