#pragma once

#include <QString>

#include <functional>

class QUrl;

// Hands web pages, mail addresses and files to the desktop's own programs. The program never
// starts another program itself. User-interface thread only.
namespace DesktopOpener {

// True when the desktop took the address.
bool Open(const QUrl &url);
// Web pages and mail only: other schemes are refused (false) without reaching the desktop.
bool OpenWebLink(const QUrl &url);
// A local file with the program the desktop associates with it.
bool OpenFile(const QString &strPath);

using Hook = std::function<bool(const QUrl &url)>;

// While a hook is set, every address goes to it instead of the desktop and its result is
// returned; tests see what would have been opened this way. An empty hook restores the
// desktop. Returns the hook that was set before.
Hook SetHook(Hook hook);

} // namespace DesktopOpener
