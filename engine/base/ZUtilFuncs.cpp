#include "ZUtilFuncs.h"

#include <QLocale>

namespace {

// The locale's long time format holds the seconds but also the time zone, which the track
// list does not show: drop the zone letters ("t") and the blank before them.
QString TimeFormatWithSeconds(const QLocale &locale)
{
    const QString strFormat = locale.timeFormat(QLocale::LongFormat);
    QString strResult;
    bool bQuoted = false;
    bool bSkipBlanks = false;
    for (const QChar ch : strFormat) {
        if (ch == QLatin1Char('\''))
            bQuoted = !bQuoted;
        if (!bQuoted && ch == QLatin1Char('t')) {
            while (!strResult.isEmpty() && strResult.back().isSpace())
                strResult.chop(1);
            bSkipBlanks = strResult.isEmpty();
            continue;
        }
        if (bSkipBlanks && ch.isSpace())
            continue;
        bSkipBlanks = false;
        strResult += ch;
    }
    return strResult;
}

} // namespace

namespace ZUtilFuncs {

QDateTime FileTimeToDateTime(const QDateTime &dtFileTime)
{
    return dtFileTime.toLocalTime();
}

QString DateTimeToText(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    const QLocale locale;
    QString strText = locale.toString(dt.date(), QLocale::ShortFormat);
    const QString strTime = locale.toString(dt.time(), TimeFormatWithSeconds(locale));
    if (!strTime.isEmpty()) {
        if (!strText.isEmpty())
            strText += QLatin1Char(' ');
        strText += strTime;
    }
    return strText;
}

QString DateToText(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    return QLocale().toString(dt.date(), QLocale::ShortFormat);
}

} // namespace ZUtilFuncs
