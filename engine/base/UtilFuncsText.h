#pragma once

#include <QString>

#include <cstdint>

// Texts of durations and sizes for the track list and the editor's time ruler.
namespace UtilFuncs {

// "hh:mm:ss", each part cut to its last two digits (100 hours and more wrap).
[[nodiscard]] QString SecondsToText(std::int64_t nSeconds);

// "hh:mm:ss" for a whole second; otherwise only "." and the three digits of the milliseconds.
[[nodiscard]] QString MillisecondsToText(std::int64_t nMilliseconds);

// "512 B", "1.50 KB", "1.00 MB": kilobytes and megabytes with two decimals, rounded half away
// from zero, in the number format of the default QLocale. A negative count reads as 0.
[[nodiscard]] QString BytesToText(std::int64_t nBytes);

} // namespace UtilFuncs
