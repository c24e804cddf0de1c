#pragma once

#include "app/DesktopOpener.h"

#include <QUrl>

#include <vector>

// While it lives, nothing reaches the desktop: every address handed to it is logged and
// answered with bOpens.
class DesktopOpenerLog
{
public:
    DesktopOpenerLog()
        : m_previous(DesktopOpener::SetHook([this](const QUrl &url) {
            vOpened.push_back(url);
            return bOpens;
        }))
    { }
    ~DesktopOpenerLog() { DesktopOpener::SetHook(m_previous); }

    DesktopOpenerLog(const DesktopOpenerLog &) = delete;
    DesktopOpenerLog &operator=(const DesktopOpenerLog &) = delete;

    std::vector<QUrl> vOpened;
    bool bOpens = true;

private:
    DesktopOpener::Hook m_previous;
};
