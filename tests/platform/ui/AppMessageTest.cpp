/*
 * Checks the posting of application messages to registered objects. A Receiver registers itself
 * through AppWindowRegistration to get a WindowHandle. PostAppMessage queues an AppMessageEvent
 * with a message id and two parameters, which reaches customEvent only when posted events are
 * processed. The tests cover delivery, refusal of zero and unregistered handles, the order of
 * posts from worker threads, and posts racing with the receiver's destruction.
 */
#include "platform/ui/AppMessage.h"
#include "platform/ui/AppMessageIds.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

class Receiver : public QObject
{
public:
    // pnDelivered is optional; when it is given, each delivered message adds one to it.
    explicit Receiver(std::atomic<int> *pnDelivered = nullptr)
        : m_registration(this)
        , m_pnDelivered(pnDelivered)
    {
    }
    // Unregistering in the receiver's own destructor ends the handle before the QObject base is
    // torn down.
    ~Receiver() override { m_registration.Unregister(); }

    [[nodiscard]] WindowHandle handle() const { return m_registration.handle(); }

    // Each delivered message as its id, wParam and lParam, in delivery order.
    std::vector<std::tuple<std::uint32_t, WParam, LParam>> received;

protected:
    void customEvent(QEvent *pEvent) override
    {
        // Every custom event this receiver gets in these tests is an AppMessageEvent, which the
        // cast relies on.
        auto *pMessage = static_cast<AppMessageEvent *>(pEvent);
        received.emplace_back(pMessage->message(), pMessage->wParam(), pMessage->lParam());
        if (m_pnDelivered)
            ++*m_pnDelivered;
    }

private:
    AppWindowRegistration m_registration;
    std::atomic<int> *m_pnDelivered;
};

TEST(AppMessage, PostedMessageArrivesWithItsTypeAndParameters)
{
    Receiver receiver;
    // A registered window gets a nonzero handle, since 0 means no window.
    ASSERT_NE(receiver.handle(), 0u);
    EXPECT_TRUE(IsAppWindow(receiver.handle()));
    EXPECT_TRUE(PostAppMessage(receiver.handle(), WM_WAVERIN_BUFFER, 7, -3));
    EXPECT_TRUE(receiver.received.empty()) << "posted, never delivered synchronously";
    // Delivers the queued events on this thread, which is the point at which customEvent runs.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(std::get<0>(receiver.received[0]), WM_WAVERIN_BUFFER);
    EXPECT_EQ(std::get<1>(receiver.received[0]), 7u);
    // A negative lParam arrives unchanged.
    EXPECT_EQ(std::get<2>(receiver.received[0]), -3);
}

TEST(AppMessage, NoHandleOrUnregisteredWindowGetsNothing)
{
    EXPECT_FALSE(PostAppMessage(0, WM_TASK_PROGRESS, 0, 0));
    WindowHandle hGone = 0;
    {
        Receiver receiver;
        // The handle is kept after the receiver is gone, to check that it is no longer a window.
        hGone = receiver.handle();
    }
    EXPECT_FALSE(IsAppWindow(hGone));
    EXPECT_FALSE(PostAppMessage(hGone, WM_TASK_PROGRESS, 0, 0));
}

TEST(AppMessage, PostsFromWorkerThreadsAllArriveInOrderPerThread)
{
    Receiver receiver;
    constexpr int nThreads = 4;
    constexpr int nPerThread = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < nThreads; ++t) {
        workers.emplace_back([&receiver, t] {
            for (int n = 0; n < nPerThread; ++n)
                PostAppMessage(receiver.handle(), WM_TASK_PROGRESS, static_cast<WParam>(t), n);
        });
    }
    for (auto &worker : workers)
        worker.join();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(receiver.received.size(), static_cast<size_t>(nThreads * nPerThread));
    // Posts of different threads may interleave, but each thread's posts must arrive as 0, 1, 2
    // and so on; nextPerThread holds the next expected count for each thread.
    std::vector<LParam> nextPerThread(nThreads, 0);
    for (const auto &[nMessage, wParam, lParam] : receiver.received) {
        EXPECT_EQ(nMessage, WM_TASK_PROGRESS);
        EXPECT_EQ(lParam, nextPerThread[wParam]++);
    }
}

TEST(AppMessage, PostRacingWithDestructionDeliversNothingAfterwards)
{
    std::atomic<int> nDelivered = 0;
    for (int round = 0; round < 50; ++round) {
        // In each round another thread posts without pause while the receiver is destroyed about
        // 200 microseconds in.
        auto pReceiver = std::make_unique<Receiver>(&nDelivered);
        const WindowHandle hWindow = pReceiver->handle();
        std::atomic<bool> bStop = false;
        std::thread poster([&] {
            while (!bStop)
                PostAppMessage(hWindow, WM_BURN_PERCENT, 0, 0);
        });
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        pReceiver.reset();
        // No posted event has been processed in this round yet, so this is the count from earlier
        // rounds, and processing the queue afterwards must add nothing to it.
        const int nBefore = nDelivered;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        bStop = true;
        poster.join();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(nDelivered, nBefore) << "nothing reaches a destroyed window";
    }
}

} // namespace
