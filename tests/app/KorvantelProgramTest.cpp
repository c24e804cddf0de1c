#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// The built program, started as a user would start it: no arguments, an empty home folder and
// empty configuration folders, the offscreen display. On a machine without a sound card the
// recorder's notification is up while the main window is being built; either way the program
// must stay up, let its splash close itself after 2 s without a crash, and end when asked to.
TEST(KorvantelProgramTest, StartsMakesItsTrackFolderAndRunsUntilEnded)
{
    TempDir home;
    const QString strHome = QString::fromStdString(home.path().string());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), strHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *pszVariable :
        { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" }) {
        const QString strFolder = QDir(strHome).filePath(QString::fromLatin1(pszVariable));
        ASSERT_TRUE(QDir().mkpath(strFolder));
        environment.insert(QString::fromLatin1(pszVariable), strFolder);
    }
    const QString strRuntime = QDir(strHome).filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(strRuntime));
    QFile::setPermissions(strRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), strRuntime);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(strHome);
    program.start(QStringLiteral(KORVANTEL_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();

    // Up: the main window's construction has made the track folder (no documents folder, so in
    // the home folder).
    const QString strTrackDir = QDir(strHome).filePath(QStringLiteral("KorvantelTracks"));
    for (int i = 0; i < 600 && !QFileInfo(strTrackDir).isDir(); ++i)
        ASSERT_FALSE(program.waitForFinished(100))
            << "ended early: " << program.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo(strTrackDir).isDir());

    // Still running after the splash's time, with nothing crash-like said.
    EXPECT_FALSE(program.waitForFinished(3000));
    EXPECT_EQ(program.state(), QProcess::Running);
    const QString strErrors = QString::fromLocal8Bit(program.readAllStandardError());
    for (const char *pszMarker : { "Sanitizer", "runtime error", "terminate called", "Segmentation",
             "Aborted", "QWidget:", "QObject:" })
        EXPECT_FALSE(strErrors.contains(QString::fromLatin1(pszMarker))) << strErrors.toStdString();

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.state(), QProcess::NotRunning);
}

} // namespace
