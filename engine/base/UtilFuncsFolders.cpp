/*
 * Folder and path helpers. The documents folder falls back to the home folder when Qt reports none
 * or the path is not a directory.
 */
#include "UtilFuncsFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace UtilFuncs {

QString GetMyDocumentsFolder()
{
    const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        return QDir::homePath();
    return strFolder;
}

QString GetLongFileName(const QString &strPath)
{
    return strPath;
}

} // namespace UtilFuncs
