/*
 * Converts paths between QString and the file system's 8-bit encoding through QFile, in both
 * directions.
 */
#include "editor/TrackEditPaths.h"

#include <QFile>

namespace TrackEditPaths {

std::string EncodedPath(const QString &strPath)
{
    return QFile::encodeName(strPath).toStdString();
}

QString DecodedPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace TrackEditPaths
