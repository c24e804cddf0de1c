/*
 * A QObject registered as an application window whose handle a recorder posts to. Each posted
 * message arrives as a custom event, is logged in messages and is then passed to onMessage. The
 * registration is undone in the destructor.
 */
#pragma once

#include "platform/ui/AppMessage.h"

#include <QEvent>
#include <QObject>

#include <functional>
#include <vector>

// A registered window that logs the messages posted to it and can react to each.
class TestOwnerWindow : public QObject
{
public:
    struct Message
    {
        std::uint32_t nMessage;
        WParam wParam;
        LParam lParam;
    };

    TestOwnerWindow()
        : m_registration(this)
    { }
    ~TestOwnerWindow() override { m_registration.Unregister(); }

    [[nodiscard]] WindowHandle handle() const { return m_registration.handle(); }

    std::vector<Message> messages;
    std::function<void(const Message &)> onMessage;

protected:
    void customEvent(QEvent *pEvent) override
    {
        // Treats every custom event as an AppMessageEvent.
        const auto *pMessage = static_cast<AppMessageEvent *>(pEvent);
        messages.push_back({ pMessage->message(), pMessage->wParam(), pMessage->lParam() });
        // Runs after logging, so the handler sees its message at the back of messages.
        if (onMessage)
            onMessage(messages.back());
    }

private:
    AppWindowRegistration m_registration;
};
