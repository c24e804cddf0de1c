/*
 * Tests that the temp-file task creates an empty regular file, whose name starts with "fvw_", in
 * the folder that TMPDIR names. It stores the file's path under its key, and two tasks get two
 * different files. TempFolder points TMPDIR at a test folder for one test and restores it
 * afterwards. A folder that does not exist yields a failure status and leaves the key unset.
 */
#include "engine/tasks/TTaskMakeTempFile.h"

#include "tests/engine/tasks/ChainRunner.h"
#include "tests/support/TempDir.h"

#include <QtGlobal>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

// Points the temporary folder at another place for the test's lifetime.
class TempFolder
{
public:
    // Records both the old value and whether TMPDIR was set at all, before overwriting it.
    explicit TempFolder(const std::string &path)
        : m_previous(qgetenv("TMPDIR"))
        , m_bHadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QByteArray::fromStdString(path));
    }
    ~TempFolder()
    {
        // Restoring an empty string would differ from the variable being absent, so an unset
        // variable is unset again.
        if (m_bHadPrevious)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray m_previous;
    bool m_bHadPrevious;
};

TEST(TTaskMakeTempFile, MakesAnEmptyFileInTheTemporaryFolder)
{
    TempDir dir;
    TempFolder folder(dir.path().string());
    ChainRunner chain;
    chain.Add(new TTaskMakeTempFile("NewSoundFile"));
    chain.Add(new TTaskMakeTempFile("CutSoundFile"));
    EXPECT_EQ(chain.Run(), "");
    EXPECT_EQ(chain.Doer().GetDone(), 2);
    const fs::path first = chain.Store().GetString("NewSoundFile", "");
    const fs::path second = chain.Store().GetString("CutSoundFile", "");
    for (const fs::path &path : { first, second }) {
        EXPECT_EQ(path.parent_path(), dir.path());
        // rfind with start position 0 only matches at the front, so a result of 0 means the name
        // starts with "fvw_".
        EXPECT_EQ(path.filename().string().rfind("fvw_", 0), 0u) << path;
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::file_size(path), 0u);
    }
    // Each task must claim its own file, not reuse the first one.
    EXPECT_NE(first, second);
}

TEST(TTaskMakeTempFile, MissingTemporaryFolderSetsTheStatus)
{
    TempDir dir;
    TempFolder folder(dir.file("missing"));
    ChainRunner chain;
    chain.Add(new TTaskMakeTempFile("NewSoundFile"));
    EXPECT_EQ(chain.Run(), "Unable to create temp file");
    // Getting back the "none" default shows the key was never written.
    EXPECT_EQ(chain.Store().GetString("NewSoundFile", "none"), "none");
    EXPECT_EQ(chain.Doer().GetDone(), 0);
}

} // namespace
