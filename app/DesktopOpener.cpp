/*
 * Sends addresses to the desktop's handlers, or to a test hook while one is set; every opener goes
 * through Open.
 */
#include "app/DesktopOpener.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {

DesktopOpener::Hook &CurrentHook()
{
    static DesktopOpener::Hook s_hook;
    return s_hook;
}

} // namespace

namespace DesktopOpener {

bool Open(const QUrl &url)
{
    if (const Hook &hook = CurrentHook())
        return hook(url);
    return QDesktopServices::openUrl(url);
}

bool OpenWebLink(const QUrl &url)
{
    // Lowercased, so "HTTPS" passes like "https".
    const QString strScheme = url.scheme().toLower();
    if (strScheme != QStringLiteral("http") && strScheme != QStringLiteral("https")
        && strScheme != QStringLiteral("mailto"))
        return false;
    return Open(url);
}

bool OpenFile(const QString &strPath)
{
    return Open(QUrl::fromLocalFile(strPath));
}

Hook SetHook(Hook hook)
{
    // std::exchange installs the new hook and hands back the old one, so a test can restore it.
    return std::exchange(CurrentHook(), std::move(hook));
}

} // namespace DesktopOpener
