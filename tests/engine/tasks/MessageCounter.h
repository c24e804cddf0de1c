#pragma once

#include "platform/ui/AppMessage.h"
#include "platform/ui/AppMessageIds.h"

#include <QCoreApplication>
#include <QObject>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// A registered window that counts the engine's messages in the order they arrive.
class MessageCounter : public QObject
{
public:
    MessageCounter()
        : m_registration(this)
    { }
    ~MessageCounter() override { m_registration.Unregister(); }

    [[nodiscard]] WindowHandle handle() const { return m_registration.handle(); }

    int nProgress = 0;
    int nDone = 0;
    std::vector<WParam> vProgressIds;
    std::vector<WParam> vDoneIds;

protected:
    void customEvent(QEvent *pEvent) override
    {
        auto *pMessage = static_cast<AppMessageEvent *>(pEvent);
        if (pMessage->message() == WM_TASK_PROGRESS) {
            ++nProgress;
            vProgressIds.push_back(pMessage->wParam());
        } else if (pMessage->message() == WM_TASK_DOER_DONE) {
            ++nDone;
            vDoneIds.push_back(pMessage->wParam());
        }
    }

private:
    AppWindowRegistration m_registration;
};

// Delivers posted events until the condition holds; false when a minute passes first. The
// deadline only keeps a broken build from hanging; no test depends on how fast anything is,
// and a loaded machine with sanitizers may take many seconds for a long chain.
inline bool DeliverUntil(const std::function<bool()> &condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        QCoreApplication::sendPostedEvents();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
