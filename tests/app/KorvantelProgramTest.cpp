#include "tests/app/XTestDisplay.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// The built program, started as a user would start it: no arguments, an empty home folder and
// empty configuration folders, on a display of its own, on a machine whose recording device
// cannot be opened. The user closes the recorder's notification and then the main window, each
// through its window; the program must have made its track folder, show the box above
// everything, stay up without a crash, write its settings when closed and end with status 0.
TEST(KorvantelProgramTest, StartsRunsAndEndsWhenItsWindowIsClosed)
{
    XTestDisplay display;
    ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
    TempDir home;
    const QString strHome = QString::fromStdString(home.path().string());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), strHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.Name());
    environment.remove(QStringLiteral("ALSA_CONFIG_PATH"));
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
    // The default recording device names a card that no machine has.
    const QString strAlsa = QDir(strHome).filePath(QStringLiteral("XDG_CONFIG_HOME/alsa"));
    ASSERT_TRUE(QDir().mkpath(strAlsa));
    QFile asoundrc(QDir(strAlsa).filePath(QStringLiteral("asoundrc")));
    ASSERT_TRUE(asoundrc.open(QIODevice::WriteOnly));
    asoundrc.write("pcm.!default { type hw card 97 }\n");
    asoundrc.close();

    // On a desktop display the toolkit talks to the session bus, whose library keeps a buffer
    // to the end; only that library's leaks are left out of the leak report.
    const QString strSuppressions = QDir(strHome).filePath(QStringLiteral("lsan.supp"));
    QFile suppressions(strSuppressions);
    ASSERT_TRUE(suppressions.open(QIODevice::WriteOnly));
    suppressions.write("leak:libdbus-1.so\n");
    suppressions.close();
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
        QStringLiteral("suppressions=") + strSuppressions
            + QStringLiteral(":print_suppressions=0"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(strHome);
    program.start(QStringLiteral(KORVANTEL_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();

    // The main window's construction has made the track folder (no documents folder, so in the
    // home folder) and shows the recorder's error, not under the splash, which has given way to
    // it; the user closes the box.
    ASSERT_TRUE(display.CloseWindow("Notification", 60000))
        << program.readAllStandardError().toStdString();
    EXPECT_FALSE(display.IsShown("Korvantel CD Recorder"));
    const QString strTrackDir = QDir(strHome).filePath(QStringLiteral("KorvantelTracks"));
    EXPECT_TRUE(QFileInfo(strTrackDir).isDir());

    // Still running after the splash's time, with nothing crash-like said.
    EXPECT_FALSE(program.waitForFinished(3000));
    EXPECT_EQ(program.state(), QProcess::Running);

    // A new user is offered the start-up tip, which holds the main window until it closes.
    ASSERT_TRUE(display.CloseWindow("Korvantel Tips", 30000));
    ASSERT_TRUE(display.CloseWindow("Korvantel CD Recorder and Editor", 60000));
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString strErrors = QString::fromLocal8Bit(program.readAllStandardError());
    for (const char *pszMarker : { "Sanitizer", "runtime error", "terminate called", "Segmentation",
             "Aborted", "QWidget:", "QObject:" })
        EXPECT_FALSE(strErrors.contains(QString::fromLatin1(pszMarker))) << strErrors.toStdString();

    // The settings the window writes when it closes.
    QFile settings(QDir(strHome).filePath(
        QStringLiteral("XDG_CONFIG_HOME/Ferrovaleworks Software/Korvantel CD Recorder.kreg")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray bytes = settings.readAll();
    EXPECT_TRUE(bytes.contains("\"InputLevel\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(QFile::encodeName(strTrackDir))) << bytes.toStdString();
}

} // namespace
