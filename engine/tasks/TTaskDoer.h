#pragma once

#include "engine/base/ZBaseObject.h"
#include "engine/base/ZBaseObjectTypedPtr.h"
#include "engine/base/ZCritSec.h"
#include "engine/base/ZPropStore.h"
#include "engine/tasks/TTask.h"
#include "platform/ui/AppMessage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class TDoerThread;
class TTaskDoer;

using TTTaskDoerPtr = ZBaseObjectTypedPtr<TTaskDoer>;

// The task engine: an ordered chain of tasks run one after another by its own worker thread.
// The user-interface thread builds, starts, stops, reads and destroys it; the worker and the
// tasks reach it through plain pointers, each time through TakeReference. Every operation
// takes the engine's recursive lock. Hold it in a TTTaskDoerPtr before Start: the worker only
// works for an engine that somebody holds.
class TTaskDoer : public ZBaseObject
{
public:
    explicit TTaskDoer(WindowHandle hNotifyWindow);
    ~TTaskDoer() override;

    // Appends the task (objects that are not tasks are ignored), makes this its engine and
    // prepares it, all under the lock.
    void AddTask(ZBaseObject *pTask);
    // Rewinds to the first task, empties the status and wakes the worker for one more pass;
    // every Start ends in one WM_TASK_DOER_DONE.
    void Start();
    void StopAll();
    // The task to run next, for the engine's own worker only; empty once the status is set or
    // the list is run through.
    [[nodiscard]] TTaskPtr NextTask(const TDoerThread *pThread);

    // Units over every task of the list, run or not.
    [[nodiscard]] std::int32_t GetTotal() const;
    [[nodiscard]] std::int32_t GetDone() const;
    [[nodiscard]] std::int32_t GetId() const { return m_nId; }

    void SetNotifyWindow(WindowHandle hNotifyWindow);
    void SetStatus(const std::string &status);
    [[nodiscard]] std::string GetStatus() const;
    [[nodiscard]] ZPropStorePtr GetPropStore() const;

    // Posted only while the notify window is not 0. Posting happens under the lock, so once
    // SetNotifyWindow(0) has returned nothing more reaches the old window.
    void PostProgress(std::int32_t nTaskId) const;
    void PostDone() const;

    // A new reference to the engine a plain pointer names, or empty when the pointer is null or
    // the engine's last reference has already gone (its destructor may be running).
    [[nodiscard]] static TTTaskDoerPtr TakeReference(const std::atomic<TTaskDoer *> &pDoer);

private:
    friend class TTaskDoerAutoLock;

    WindowHandle m_hNotifyWindow;
    mutable ZCritSec m_lock;
    t_vecTaskPtrs m_vecTasks;
    std::int32_t m_nNextIndex = 0;
    std::shared_ptr<TDoerThread> m_pWorker;
    std::string m_strStatus;
    const std::int32_t m_nId;
    ZPropStorePtr m_pPropStore;
};
