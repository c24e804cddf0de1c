#pragma once

#include <QDateTime>
#include <QString>

// The program's identity and its date and time formats (Qt format letters). Empty, with the
// date 1899-12-30, until InitAppIdentity runs; constant afterwards. Read through TAppRegistry.
struct TAppIdentity
{
    QString strCompanyName;
    QString strProductName;
    QString strVersionText;
    QDateTime dtReleaseDate;
    QString strShortDateFormat;
    QString strShortTimeFormat;
    QString strLongTimeFormat;
    QString strDateSeparator;
};

// Once, on the user-interface thread, before any window or worker thread exists.
void InitAppIdentity();

[[nodiscard]] const TAppIdentity &GetAppIdentity();
