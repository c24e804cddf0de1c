#pragma once

#include <QString>

// Which import a file takes, decided by the extension of its name alone (any letter case).
namespace UtilFuncs {

[[nodiscard]] bool IsWavFile(const QString &strPath);
// ".mp3", ".mp2" or ".mp1".
[[nodiscard]] bool IsMpegFile(const QString &strPath);
[[nodiscard]] bool IsOggFile(const QString &strPath);

} // namespace UtilFuncs
