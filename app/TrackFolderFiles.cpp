#include "app/TrackFolderFiles.h"

#include <QDir>

namespace TrackFolderFiles {

QFileInfoList WavFiles(const QString &strDir)
{
    // Without QDir::CaseSensitive the pattern ignores letter case.
    return QDir(strDir).entryInfoList({ QStringLiteral("*.wav") },
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

} // namespace TrackFolderFiles
