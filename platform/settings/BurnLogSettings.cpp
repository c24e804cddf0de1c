/*
 * Locates and opens the burn layer's debug log. Its switches live in a separate user-scope store
 * and its file path is built under the user's state folder. Opening the file first creates the
 * missing folders one level at a time.
 */
#include "BurnLogSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString StateHome()
{
    const QString strState = qEnvironmentVariable("XDG_STATE_HOME");
    if (!strState.isEmpty() && QDir::isAbsolutePath(strState))
        return QDir::cleanPath(strState);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

bool MakeFolders(const QString &strFolder)
{
    const QStringList vParts = QDir::cleanPath(strFolder).split(QLatin1Char('/'));
    QString strPath;
    for (const QString &strPart : vParts) {
        strPath += strPart + QLatin1Char('/');
        // An absolute path splits into a leading empty part; skipping it keeps "/" in strPath
        // without calling mkdir on it.
        if (strPart.isEmpty())
            continue;
        if (::mkdir(QFile::encodeName(strPath).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // mkdir also reports EEXIST when a file is in the way, so this final check confirms that a
    // folder is really there.
    return QFileInfo(strFolder).isDir();
}

} // namespace

RegistrySettings BurnLogSettings::Store()
{
    return RegistrySettings(QSettings::UserScope, QStringLiteral("Rocket Division Software"),
        QStringLiteral("StarBurn"));
}

QString BurnLogSettings::LogFilePath()
{
    return StateHome() + QLatin1Char('/') + QString::fromUtf8(RegistrySettings::ProgramOrganisation)
        + QLatin1Char('/') + QString::fromUtf8(RegistrySettings::ProgramApplication)
        + QStringLiteral("/CDBurn.log");
}

BurnLogSettings::LogFile BurnLogSettings::OpenLogFile(const QString &strPath)
{
    if (strPath.isEmpty() || !MakeFolders(QFileInfo(strPath).absolutePath()))
        return nullptr;
    const int nFd = ::open(QFile::encodeName(strPath).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (nFd < 0)
        return nullptr;
    std::FILE *pFile = ::fdopen(nFd, "a");
    // When fdopen fails the descriptor is still open and is closed here; the returned LogFile is
    // then null.
    if (pFile == nullptr)
        ::close(nFd);
    return LogFile(pFile);
}
