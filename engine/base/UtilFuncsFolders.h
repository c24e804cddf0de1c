#pragma once

#include <QString>

namespace UtilFuncs {

// The user's documents folder; the home folder when it is not known or does not exist.
[[nodiscard]] QString GetMyDocumentsFolder();

// The long form of a path. Linux names have no short form, so this is the path itself.
// Any thread.
[[nodiscard]] QString GetLongFileName(const QString &strPath);

} // namespace UtilFuncs
