/*
 * Turns durations and byte counts into display text. The durations split into hours, minutes and
 * seconds and pad each part through LastDigits. The byte counts round to hundredths in integer
 * arithmetic and format them with the default QLocale.
 */
#include "UtilFuncsText.h"

#include <QLocale>

namespace {

// The number after the prefix "00", cut to its last nDigits characters.
QString LastDigits(std::int64_t nValue, int nDigits)
{
    // Example: 5 with two digits gives "005", cut to "05"; 45 with three digits gives "0045", cut
    // to "045".
    return (QStringLiteral("00") + QString::number(nValue)).right(nDigits);
}

QString HundredthsToText(std::int64_t nHundredths, const QString &strUnit)
{
    // The locale supplies the decimal separator, so 150 hundredths reads "1.50" or "1,50".
    return QLocale().toString(static_cast<double>(nHundredths) / 100.0, 'f', 2) + strUnit;
}

} // namespace

namespace UtilFuncs {

QString SecondsToText(std::int64_t nSeconds)
{
    const std::int64_t nHours = nSeconds / 3600;
    // Example: 3725 seconds gives 1 hour, 2 minutes and 5 seconds, so "01:02:05".
    const std::int64_t nMinutes = (nSeconds % 3600) / 60;
    const std::int64_t nRest = nSeconds % 60;
    return LastDigits(nHours, 2) + QLatin1Char(':') + LastDigits(nMinutes, 2) + QLatin1Char(':')
        + LastDigits(nRest, 2);
}

QString MillisecondsToText(std::int64_t nMilliseconds)
{
    const std::int64_t nHours = nMilliseconds / 3600000;
    std::int64_t nRest = nMilliseconds % 3600000;
    const std::int64_t nMinutes = nRest / 60000;
    nRest %= 60000;
    const std::int64_t nSeconds = nRest / 1000;
    const std::int64_t nMillis = nRest % 1000;
    // 61250 ms leaves 250 here and yields ".250" alone.
    if (nMillis != 0)
        return QLatin1Char('.') + LastDigits(nMillis, 3);
    return LastDigits(nHours, 2) + QLatin1Char(':') + LastDigits(nMinutes, 2) + QLatin1Char(':')
        + LastDigits(nSeconds, 2);
}

QString BytesToText(std::int64_t nBytes)
{
    if (nBytes < 0)
        nBytes = 0;
    if (nBytes < 1024)
        return QString::asprintf("%d B", static_cast<int>(nBytes));
    // Rounded in integers: the quotients are exact, so ties round the way the user expects.
    const std::int64_t nUnit = nBytes < 0x100000 ? 1024 : 0x100000;
    // Example: for 1536 bytes, 100 + (51200 + 512) / 1024 gives 150.
    const std::int64_t nHundredths =
        nBytes / nUnit * 100 + (nBytes % nUnit * 100 + nUnit / 2) / nUnit;
    return HundredthsToText(
        nHundredths, nUnit == 1024 ? QStringLiteral(" KB") : QStringLiteral(" MB"));
}

} // namespace UtilFuncs
