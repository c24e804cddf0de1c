#include "engine/tasks/TDoerThread.h"

#include "engine/base/ZLog.h"
#include "engine/tasks/TTaskDoer.h"

#include <thread>

#include <system_error>

TDoerThread::TDoerThread(TTaskDoer *pDoer)
    : m_pDoer(pDoer)
    , m_semaphore(nullptr, 0x7FFFFFFF, 0)
{ }

TDoerThread::~TDoerThread()
{
    m_pDoer = nullptr;
}

std::shared_ptr<TDoerThread> TDoerThread::Create(TTaskDoer *pDoer)
{
    std::shared_ptr<TDoerThread> pThread(new TDoerThread(pDoer));
    if (!pThread->m_semaphore.HasHandle())
        return {};
    try {
        // Detached: nobody joins the worker, and the last engine reference may be dropped on
        // the worker itself.
        std::thread([pThread] { pThread->Execute(); }).detach();
    } catch (const std::system_error &) {
        ZLog(2, "TDoerThread::Create", "Unable to start the worker");
        return {};
    }
    return pThread;
}

void TDoerThread::Detach()
{
    m_bRunning = false;
    m_pDoer = nullptr;
}

void TDoerThread::Signal()
{
    // Beyond the maximum count the extra wake-ups are simply not needed.
    (void)m_semaphore.Release(1);
}

void TDoerThread::Execute()
{
    for (;;) {
        // A wait that fails would fail again at once: end rather than spin.
        if (m_semaphore.Wait(ZSemaphore::Infinite) != ZHResultOk)
            return;
        if (!m_bRunning)
            return;
        TTTaskDoerPtr pDoer = TTaskDoer::TakeReference(m_pDoer);
        if (!pDoer)
            return;
        TTaskPtr pTask = pDoer->NextTask(this);
        pDoer = nullptr;

        while (pTask && !pTask->IsStopped()) {
            try {
                pTask->DoTask();
            } catch (...) {
                ZLog(2, "TDoerThread::Execute", "Task threw exception");
            }
            pDoer = TTaskDoer::TakeReference(m_pDoer);
            if (!pDoer)
                break; // the engine is gone and has stopped its tasks
            pTask = pDoer->NextTask(this);
            pDoer = nullptr;
        }

        pDoer = TTaskDoer::TakeReference(m_pDoer);
        if (pDoer)
            pDoer->PostDone();
        pDoer = nullptr;
        pTask = nullptr;
    }
}
