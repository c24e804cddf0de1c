#pragma once

#include "platform/ui/AppMessage.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <cstdint>
#include <vector>

// A registered window that writes down the messages posted to it.
class BurnMessageReceiver : public QObject
{
public:
    BurnMessageReceiver()
        : m_registration(this)
    { }
    ~BurnMessageReceiver() override { m_registration.Unregister(); }

    [[nodiscard]] WindowHandle handle() const { return m_registration.handle(); }

    // Delivers what was posted and returns the messages received so far, then forgets them.
    std::vector<std::uint32_t> Take()
    {
        QCoreApplication::sendPostedEvents();
        return std::exchange(m_vReceived, {});
    }

protected:
    void customEvent(QEvent *pEvent) override
    {
        m_vReceived.push_back(static_cast<AppMessageEvent *>(pEvent)->message());
    }

private:
    AppWindowRegistration m_registration;
    std::vector<std::uint32_t> m_vReceived;
};
