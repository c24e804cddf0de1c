/*
 * Keeps one identity record in a function-local static, built on first use; InitAppIdentity fills
 * it and GetAppIdentity hands it out read-only.
 */
#include "AppIdentity.h"

namespace {

TAppIdentity &Identity()
{
    static TAppIdentity s_identity { {}, {}, {}, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), {},
        {}, {}, {} };
    return s_identity;
}

QString TrimRight(QString strText)
{
    while (!strText.isEmpty() && strText.back() <= QLatin1Char(' '))
        strText.chop(1);
    return strText;
}

} // namespace

void InitAppIdentity()
{
    TAppIdentity &identity = Identity();
    identity.strShortDateFormat = QStringLiteral("yyyy-MM-dd");
    identity.strShortTimeFormat = QStringLiteral("HH:mm:ss");
    identity.strLongTimeFormat = QStringLiteral("HH:mm:ss");
    identity.strDateSeparator = QStringLiteral("-");
    identity.strCompanyName = QStringLiteral("Ferrovaleworks Software");
    identity.strProductName = QStringLiteral("Korvantel CD Recorder");
    // The empty suffix leaves a trailing space after the numbers, and TrimRight drops it along
    // with any other trailing blank or control characters.
    identity.strVersionText = TrimRight(QString::asprintf("%d.%d.%d %s", 3, 2, 7, ""));
    identity.dtReleaseDate = QDateTime(QDate(2005, 11, 3), QTime(0, 0));
}

const TAppIdentity &GetAppIdentity()
{
    return Identity();
}
