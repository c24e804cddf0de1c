#include "platform/ui/AppMessage.h"

#include <QCoreApplication>
#include <QObject>

#include <mutex>
#include <unordered_map>

namespace {

struct WindowRegistry
{
    std::mutex mutex;
    std::unordered_map<WindowHandle, QObject *> windows;
    WindowHandle nLastHandle = 0;
};

WindowRegistry &Registry()
{
    static WindowRegistry s_registry;
    return s_registry;
}

} // namespace

AppMessageEvent::AppMessageEvent(std::uint32_t nMessage, WParam wParam, LParam lParam)
    : QEvent(static_cast<QEvent::Type>(nMessage))
    , m_wParam(wParam)
    , m_lParam(lParam)
{
}

WindowHandle RegisterAppWindow(QObject *pWindow)
{
    if (!pWindow)
        return 0;
    WindowRegistry &registry = Registry();
    std::scoped_lock lock(registry.mutex);
    // Handles are not reused while their window lives; 0 is never handed out.
    do {
        ++registry.nLastHandle;
    } while (registry.nLastHandle == 0 || registry.windows.contains(registry.nLastHandle));
    registry.windows.emplace(registry.nLastHandle, pWindow);
    return registry.nLastHandle;
}

void UnregisterAppWindow(WindowHandle hWindow)
{
    WindowRegistry &registry = Registry();
    std::scoped_lock lock(registry.mutex);
    registry.windows.erase(hWindow);
}

bool IsAppWindow(WindowHandle hWindow)
{
    WindowRegistry &registry = Registry();
    std::scoped_lock lock(registry.mutex);
    return registry.windows.contains(hWindow);
}

bool PostAppMessage(WindowHandle hWindow, std::uint32_t nMessage, WParam wParam, LParam lParam)
{
    if (hWindow == 0)
        return false;
    WindowRegistry &registry = Registry();
    // Posting under the registry lock keeps a window from finishing its destruction between
    // the look-up and the post; Qt drops events still queued for an object it destroys.
    std::scoped_lock lock(registry.mutex);
    auto it = registry.windows.find(hWindow);
    if (it == registry.windows.end())
        return false;
    QCoreApplication::postEvent(it->second, new AppMessageEvent(nMessage, wParam, lParam));
    return true;
}
