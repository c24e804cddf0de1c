/*
 * Checks where BurnLogSettings keeps its log and its settings store, and how OpenLogFile opens the
 * log. It builds missing folders as 0700, creates the file as 0600, and appends across opens. It
 * returns null for a link in the file's place, for a path under a plain file, and for an empty
 * path. The expected paths rest on XDG_STATE_HOME and the config folder of the test environment.
 */
#include "platform/settings/BurnLogSettings.h"

#include "tests/platform/settings/ConfigHome.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString StateHome()
{
    // Empty when the variable is unset, which the first test rules out before comparing.
    return qEnvironmentVariable("XDG_STATE_HOME");
}

mode_t ModeOf(const QString &strPath)
{
    struct stat info
    { };
    // lstat reports a link itself, not its target; masking with 07777 drops the file-type bits, so
    // modes compare as plain numbers like 0600.
    EXPECT_EQ(::lstat(QFile::encodeName(strPath).constData(), &info), 0) << strPath.toStdString();
    return info.st_mode & 07777;
}

TEST(BurnLogSettings, LogFileLivesInTheUsersStateFolder)
{
    ASSERT_FALSE(StateHome().isEmpty());
    EXPECT_EQ(BurnLogSettings::LogFilePath(),
        StateHome() + QStringLiteral("/Ferrovaleworks Software/Korvantel CD Recorder/CDBurn.log"));
}

TEST(BurnLogSettings, StoreIsAUserStoreApartFromTheProgramsKey)
{
    EXPECT_EQ(BurnLogSettings::Store().FileName(),
        ConfigHome::Path(QStringLiteral("Rocket Division Software/StarBurn.kreg")));
}

TEST(BurnLogSettings, OpenLogFileCreatesPrivateFoldersAndAppends)
{
    TempDir dir;
    const QString strRoot = QString::fromStdString(dir.path().string());
    const QString strPath = strRoot + QStringLiteral("/a/b/CDBurn.log");
    // Each pass opens the file afresh and drops the handle at its end, so the second line shows
    // appending, not truncation.
    for (const char *pszLine : { "first\n", "second\n" }) {
        auto pFile = BurnLogSettings::OpenLogFile(strPath);
        ASSERT_NE(pFile, nullptr);
        std::fputs(pszLine, pFile.get());
    }
    EXPECT_EQ(ConfigHome::ReadFile(strPath), QByteArray("first\nsecond\n"));
    // The file is private to its owner, and each folder made on the way is 0700.
    EXPECT_EQ(ModeOf(strPath), 0600u);
    EXPECT_EQ(ModeOf(strRoot + QStringLiteral("/a")), 0700u);
    EXPECT_EQ(ModeOf(strRoot + QStringLiteral("/a/b")), 0700u);
}

TEST(BurnLogSettings, OpenLogFileRefusesALinkInTheFilesPlace)
{
    TempDir dir;
    const QString strRoot = QString::fromStdString(dir.path().string());
    const QString strTarget = strRoot + QStringLiteral("/victim");
    {
        QFile victim(strTarget);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("keep");
    }
    const QString strLink = strRoot + QStringLiteral("/CDBurn.log");
    ASSERT_TRUE(QFile::link(strTarget, strLink));
    // A link to an existing file is refused, and the target keeps its contents.
    EXPECT_EQ(BurnLogSettings::OpenLogFile(strLink), nullptr);
    EXPECT_EQ(ConfigHome::ReadFile(strTarget), QByteArray("keep"));

    const QString strDangling = strRoot + QStringLiteral("/dangling.log");
    ASSERT_TRUE(QFile::link(strRoot + QStringLiteral("/absent"), strDangling));
    // A dangling link is refused too, and its target is not created through it.
    EXPECT_EQ(BurnLogSettings::OpenLogFile(strDangling), nullptr);
    EXPECT_FALSE(QFileInfo::exists(strRoot + QStringLiteral("/absent")));
}

TEST(BurnLogSettings, OpenLogFileFailsWhereNoFolderCanBeMade)
{
    TempDir dir;
    const QString strRoot = QString::fromStdString(dir.path().string());
    QFile blocker(strRoot + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file where a folder must go makes folder creation fail, so the open fails.
    EXPECT_EQ(BurnLogSettings::OpenLogFile(strRoot + QStringLiteral("/file/CDBurn.log")), nullptr);
    EXPECT_EQ(BurnLogSettings::OpenLogFile(QString()), nullptr);
}

} // namespace
