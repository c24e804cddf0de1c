#include "engine/tasks/TTaskCopyFile.h"
#include "engine/tasks/TTaskMakeTempAlias.h"
#include "engine/tasks/TTaskOneUnit.h"
#include "engine/tasks/TTaskReplaceFile.h"
#include "tests/engine/tasks/ChainRunner.h"
#include "tests/engine/tasks/TaskTestFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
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

// Looks between two steps of a chain at what a name holds: its bytes, or nothing when the name
// is free. Runs on the chain's worker thread; the list is read once the chain has ended.
class NameProbe : public TTaskOneUnit
{
public:
    NameProbe(std::string strPath, std::vector<std::optional<Bytes>> &vSeen)
        : m_strPath(std::move(strPath))
        , m_vSeen(vSeen)
    { }

    void DoTask() override
    {
        PostProgress();
        m_vSeen.push_back(fs::exists(fs::symlink_status(m_strPath))
                ? std::optional<Bytes>(Contents(m_strPath))
                : std::nullopt);
        SetDone();
        PostFinished();
    }

private:
    const std::string m_strPath;
    std::vector<std::optional<Bytes>> &m_vSeen;
};

// The editor's Save: a free alias beside the target, the sound copied to it, the alias put in
// place of the target in one rename.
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

    // With pvSeen, a probe of the target follows every step.
    void AddSaveTasks(
        bool bFailingClose = false, std::vector<std::optional<Bytes>> *pvSeen = nullptr)
    {
        const auto add = [&](ZBaseObject *pTask) {
            chain.Add(pTask);
            if (pvSeen)
                chain.Add(new NameProbe(target, *pvSeen));
        };
        add(new TTaskMakeTempAlias("SaveFile", "AliasFile"));
        if (bFailingClose)
            add(new CopyWithFailingClose("SourceFile", "AliasFile"));
        else
            add(new TTaskCopyFile("SourceFile", "AliasFile"));
        add(new TTaskReplaceFile("AliasFile", "SaveFile"));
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

// A crash or a power loss may come between any two steps: the target's name must then hold
// the old sound or the new one, never nothing.
TEST_F(SaveChain, TargetHoldsTheOldOrTheNewSoundAfterEveryStep)
{
    std::vector<std::optional<Bytes>> vSeen;
    AddSaveTasks(false, &vSeen);
    EXPECT_EQ(chain.Run(), "");
    const Bytes newTarget = Contents(sound);
    ASSERT_FALSE(vSeen.empty());
    for (std::size_t nStep = 0; nStep < vSeen.size(); ++nStep) {
        SCOPED_TRACE("after step " + std::to_string(nStep + 1));
        ASSERT_TRUE(vSeen[nStep].has_value()) << "the target's name is free";
        EXPECT_TRUE(*vSeen[nStep] == oldTarget || *vSeen[nStep] == newTarget);
    }
    EXPECT_EQ(vSeen.back(), newTarget);
    EXPECT_EQ(TrackFolder(), std::vector<std::string> { "Track001.wav" });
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
    chain.Add(new TTaskReplaceFile("AliasFile", "SaveFile"));
    EXPECT_EQ(chain.Run(), "Error creating or opening the destination file");
    EXPECT_EQ(Contents(elsewhere), oldElsewhere);
    EXPECT_EQ(Contents(target), oldTarget);
}

} // namespace
