#include "UtilFuncsFileTypes.h"

#include <QLocale>

namespace {

// From the last "." of the file name, the dot included; empty when the name has none.
QString LowerCaseExtension(const QString &strPath)
{
    const QString strName = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    return nDot < 0 ? QString() : QLocale().toLower(strName.mid(nDot));
}

} // namespace

namespace UtilFuncs {

bool IsWavFile(const QString &strPath)
{
    return LowerCaseExtension(strPath) == QStringLiteral(".wav");
}

bool IsMpegFile(const QString &strPath)
{
    const QString strExtension = LowerCaseExtension(strPath);
    return strExtension == QStringLiteral(".mp3") || strExtension == QStringLiteral(".mp2")
        || strExtension == QStringLiteral(".mp1");
}

bool IsOggFile(const QString &strPath)
{
    return LowerCaseExtension(strPath) == QStringLiteral(".ogg");
}

} // namespace UtilFuncs
