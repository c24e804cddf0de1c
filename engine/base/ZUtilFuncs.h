#pragma once

#include <QDateTime>
#include <QString>

// File times and dates as the user's locale (the default QLocale) writes them.
namespace ZUtilFuncs {

// The same moment in local time.
[[nodiscard]] QDateTime FileTimeToDateTime(const QDateTime &dtFileTime);

// The locale's short date, a space and its time with seconds (no time zone); the empty text
// for an invalid value.
[[nodiscard]] QString DateTimeToText(const QDateTime &dt);

// The locale's short date alone; the empty text for an invalid value.
[[nodiscard]] QString DateToText(const QDateTime &dt);

} // namespace ZUtilFuncs
