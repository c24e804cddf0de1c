#include "editor/TTrackEditDocument.h"
#include "editor/TrackEditPaths.h"
#include "engine/base/TAppRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stored path comes from outside the program (anyone may edit the settings): only a file
// of the kind the program's chains make is ever read or deleted through it.
bool IsOwnTemporaryFile(const QString &strPath)
{
    if (strPath.isEmpty())
        return false;
    const QFileInfo info(strPath);
    if (!info.isAbsolute() || !info.fileName().startsWith(QStringLiteral("fvw_")))
        return false;
    const QString strFolder = QFileInfo(info.path()).canonicalFilePath();
    if (strFolder.isEmpty() || strFolder != QDir(QDir::tempPath()).canonicalPath())
        return false;
    struct stat status
    { };
    if (::lstat(TrackEditPaths::EncodedPath(strPath).c_str(), &status) != 0)
        return false;
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

} // namespace

QString TTrackEditDocument::GetClipboardFile()
{
    const QString strPath = TAppRegistry::GetClipboardFile();
    return IsOwnTemporaryFile(strPath) ? strPath : QString();
}

bool TTrackEditDocument::CanPaste()
{
    const QString strPath = GetClipboardFile();
    return !strPath.isEmpty() && QFile::exists(strPath);
}

void TTrackEditDocument::SetClipboardFile(const QString &strPath)
{
    const QString strOld = GetClipboardFile();
    TAppRegistry::SetClipboardFile(strPath);
    // Never the file just stored, should a caller pass the path already there.
    if (!strOld.isEmpty() && strOld != strPath && QFile::exists(strOld))
        QFile::remove(strOld);
}
