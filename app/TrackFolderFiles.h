#pragma once

#include <QFileInfoList>
#include <QString>

// The track folder's "*.wav" entries. The extension is matched without regard to letter case,
// as on the file systems the track folder was made for, so "TRACK001.WAV" is a track too.
namespace TrackFolderFiles {

// Every entry whose name ends in ".wav", in no particular order; empty for a missing folder.
[[nodiscard]] QFileInfoList WavFiles(const QString &strDir);

} // namespace TrackFolderFiles
