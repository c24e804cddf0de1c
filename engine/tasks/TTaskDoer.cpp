#include "engine/tasks/TTaskDoer.h"

#include "engine/base/ZAutoLock.h"
#include "engine/base/ZLog.h"
#include "engine/tasks/TDoerThread.h"
#include "platform/ui/AppMessageIds.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

std::int32_t NextDoerId()
{
    static std::atomic<std::int32_t> s_nNextId { 1 };
    return s_nNextId.fetch_add(1, std::memory_order_relaxed);
}

// Taken by every thread that turns a plain engine pointer into a reference, and by the
// engine's destructor while it clears those pointers: a pointer read under it names an engine
// whose memory is still there, so TryAddRef can safely refuse it.
std::mutex &LifetimeMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

std::int32_t ClampToInt32(std::int64_t nValue)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(nValue,
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

TTaskDoer::TTaskDoer(WindowHandle hNotifyWindow)
    : m_hNotifyWindow(hNotifyWindow)
    , m_nId(NextDoerId())
    , m_pPropStore(new ZPropStore)
{
    ZLog(0, "TTaskDoer::TTaskDoer", "Engine %d", m_nId);
    // Last, so the worker never sees a half-built engine.
    m_pWorker = TDoerThread::Create(this);
}

TTaskDoer::~TTaskDoer()
{
    ZLog(0, "TTaskDoer::~TTaskDoer", "Engine %d", m_nId);
    std::shared_ptr<TDoerThread> pWorker;
    t_vecTaskPtrs vecTasks;
    {
        ZAutoLock lock(m_lock);
        pWorker = std::move(m_pWorker);
        m_hNotifyWindow = 0;
        vecTasks.swap(m_vecTasks);
    }
    // Our count is 0, so each task's lock finds no engine here and only sets its flag; a task
    // still running sees the flag at its next check.
    for (const TTaskPtr &pTask : vecTasks)
        pTask->Stop();
    {
        std::scoped_lock lifetime(LifetimeMutex());
        for (const TTaskPtr &pTask : vecTasks)
            pTask->SetDoer(nullptr);
        if (pWorker)
            pWorker->Detach();
    }
    if (pWorker)
        pWorker->Signal();
    // The list's references go here; tasks that others still hold live on.
}

TTTaskDoerPtr TTaskDoer::TakeReference(const std::atomic<TTaskDoer *> &pDoer)
{
    std::scoped_lock lifetime(LifetimeMutex());
    TTaskDoer *pRaw = pDoer.load();
    if (!pRaw || !pRaw->TryAddRef())
        return {};
    TTTaskDoerPtr pHeld(pRaw);
    // The smart pointer took its own reference; give back the one TryAddRef took.
    pRaw->Release();
    return pHeld;
}

void TTaskDoer::AddTask(ZBaseObject *pObject)
{
    ZAutoLock lock(m_lock);
    TTaskPtr pTask(pObject);
    if (!pTask)
        return;
    m_vecTasks.push_back(pTask);
    pTask->SetDoer(this);
    pTask->Prepare();
}

void TTaskDoer::Start()
{
    ZAutoLock lock(m_lock);
    m_nNextIndex = 0;
    m_strStatus.clear();
    if (m_pWorker)
        m_pWorker->Signal();
}

void TTaskDoer::StopAll()
{
    ZAutoLock lock(m_lock);
    for (const TTaskPtr &pTask : m_vecTasks)
        pTask->Stop();
}

TTaskPtr TTaskDoer::NextTask(const TDoerThread *pThread)
{
    ZAutoLock lock(m_lock);
    if (!pThread || pThread != m_pWorker.get() || !m_strStatus.empty()
        || m_nNextIndex >= static_cast<std::int32_t>(m_vecTasks.size()))
        return {};
    return m_vecTasks[static_cast<std::size_t>(m_nNextIndex++)];
}

std::int32_t TTaskDoer::GetTotal() const
{
    ZAutoLock lock(m_lock);
    std::int64_t nSum = 0;
    for (const TTaskPtr &pTask : m_vecTasks)
        nSum += pTask->GetTotal();
    return ClampToInt32(nSum);
}

std::int32_t TTaskDoer::GetDone() const
{
    ZAutoLock lock(m_lock);
    std::int64_t nSum = 0;
    for (const TTaskPtr &pTask : m_vecTasks)
        nSum += pTask->GetDone();
    return ClampToInt32(nSum);
}

void TTaskDoer::SetNotifyWindow(WindowHandle hNotifyWindow)
{
    ZAutoLock lock(m_lock);
    m_hNotifyWindow = hNotifyWindow;
}

void TTaskDoer::SetStatus(const std::string &status)
{
    ZAutoLock lock(m_lock);
    m_strStatus = status;
}

std::string TTaskDoer::GetStatus() const
{
    ZAutoLock lock(m_lock);
    return m_strStatus;
}

ZPropStorePtr TTaskDoer::GetPropStore() const
{
    ZAutoLock lock(m_lock);
    return m_pPropStore;
}

void TTaskDoer::PostProgress(std::int32_t nTaskId) const
{
    ZAutoLock lock(m_lock);
    if (m_hNotifyWindow != 0)
        PostAppMessage(m_hNotifyWindow, WM_TASK_PROGRESS, static_cast<WParam>(nTaskId), 0);
}

void TTaskDoer::PostDone() const
{
    ZAutoLock lock(m_lock);
    if (m_hNotifyWindow != 0)
        PostAppMessage(m_hNotifyWindow, WM_TASK_DOER_DONE, static_cast<WParam>(m_nId), 0);
}
