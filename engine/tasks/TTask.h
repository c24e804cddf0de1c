#pragma once

#include "engine/base/ZBaseObject.h"
#include "engine/base/ZBaseObjectTypedPtr.h"
#include "engine/base/ZPropStore.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class TTaskDoer;

// One step of a chain. Built on the user-interface thread, prepared there under the engine's
// lock when added, run by the engine's worker. Every operation but SetDoer, GetDoer and GetId
// reaches the engine through TTaskDoerAutoLock and does nothing but keep its own stopped flag
// once the engine is gone.
class TTask : public ZBaseObject
{
public:
    TTask();
    ~TTask() override;

    // Called once by TTaskDoer::AddTask under the engine's lock.
    virtual void Prepare();
    // The work, on the worker thread, without the engine's lock.
    virtual void DoTask() = 0;
    [[nodiscard]] virtual std::int32_t GetTotal() const = 0;
    [[nodiscard]] virtual std::int32_t GetDone() const = 0;
    [[nodiscard]] virtual bool IsDone() const = 0;

    // The engine calls this under its own lock; the pointer holds no reference.
    void SetDoer(TTaskDoer *pDoer);
    [[nodiscard]] TTaskDoer *GetDoer() const;
    [[nodiscard]] std::int32_t GetId() const { return m_nId; }

    void Stop();
    void ClearStop();
    [[nodiscard]] bool IsStopped() const;
    // Clears this task's stopped flag and starts its engine for another pass.
    void Restart();

    // Both post WM_TASK_PROGRESS with this task's id to the engine's notify window. Progress
    // is posted at most once every s_nProgressIntervalMs (the first of a run always): the
    // window reads the sums back, so a message close behind the last one shows nothing new.
    // The end of a run is always posted.
    void PostProgress() const;
    void PostFinished() const;

    static constexpr int s_nProgressIntervalMs = 4;

    // Empty when the task has no engine.
    [[nodiscard]] ZPropStorePtr GetPropStore() const;
    void SetStatus(const std::string &status) const;

protected:
    // The string under the key in the engine's store; empty without an engine or key.
    [[nodiscard]] std::string GetPropString(const std::string &key) const;
    // A unit count in the 32 bits the engine sums; a negative count becomes 0.
    [[nodiscard]] static std::int32_t ClampUnits(std::int64_t nUnits);
    // For a TTaskDoerAutoLock over this task's engine in the tasks that guard their own fields
    // with the engine's lock.
    [[nodiscard]] const std::atomic<TTaskDoer *> &DoerPointer() const { return m_pDoer; }

private:
    static constexpr std::int64_t s_nNeverPosted = std::numeric_limits<std::int64_t>::min();

    // Posts WM_TASK_PROGRESS now, whatever the pace.
    void Post() const;

    // Written under the engine's lock or the engine lifetime lock, read by any thread.
    std::atomic<TTaskDoer *> m_pDoer { nullptr };
    std::atomic<bool> m_bStopped { false };
    // When this task last posted progress in this run, in steady-clock nanoseconds.
    mutable std::atomic<std::int64_t> m_nLastPostNs { s_nNeverPosted };
    const std::int32_t m_nId;
};

using TTaskPtr = ZBaseObjectTypedPtr<TTask>;
using t_vecTaskPtrs = std::vector<TTaskPtr>;
