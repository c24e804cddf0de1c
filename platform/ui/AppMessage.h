#pragma once

#include <QEvent>

#include <cstdint>

class QObject;

// A 32-bit window handle standing for a live QObject; 0 means none.
using WindowHandle = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;

// The Qt event a posted message arrives as; its type() is the message value.
class AppMessageEvent : public QEvent
{
public:
    AppMessageEvent(std::uint32_t nMessage, WParam wParam, LParam lParam);

    [[nodiscard]] std::uint32_t message() const { return static_cast<std::uint32_t>(type()); }
    [[nodiscard]] WParam wParam() const { return m_wParam; }
    [[nodiscard]] LParam lParam() const { return m_lParam; }

private:
    WParam m_wParam;
    LParam m_lParam;
};

// Thread-safe. Register on the object's thread; the object must unregister before it dies.
[[nodiscard]] WindowHandle RegisterAppWindow(QObject *pWindow);
void UnregisterAppWindow(WindowHandle hWindow);
[[nodiscard]] bool IsAppWindow(WindowHandle hWindow);

// Queues the message for the window if it is still registered; false otherwise (nothing
// queued). Callable from any thread; never delivers synchronously.
bool PostAppMessage(WindowHandle hWindow, std::uint32_t nMessage, WParam wParam, LParam lParam);

// Owns one registration: a window keeps it as a member and calls Unregister() first thing in
// its destructor (the member's own destructor is the safety net).
class AppWindowRegistration
{
public:
    explicit AppWindowRegistration(QObject *pWindow)
        : m_hWindow(RegisterAppWindow(pWindow))
    {
    }
    ~AppWindowRegistration() { Unregister(); }

    AppWindowRegistration(const AppWindowRegistration &) = delete;
    AppWindowRegistration &operator=(const AppWindowRegistration &) = delete;

    [[nodiscard]] WindowHandle handle() const { return m_hWindow; }
    void Unregister()
    {
        if (m_hWindow != 0)
            UnregisterAppWindow(m_hWindow);
        m_hWindow = 0;
    }

private:
    WindowHandle m_hWindow;
};
