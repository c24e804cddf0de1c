/*
 * Gives each task a process-wide id and a stopped flag, and routes posts, status, restarts and
 * property lookups to the owning engine through TTaskDoerAutoLock, doing nothing when the lock
 * finds no engine. Progress posts are paced per task by a steady-clock timestamp, which
 * PostFinished resets so that the next run's first post always goes out.
 */
#include "engine/tasks/TTask.h"

#include "engine/base/ZLog.h"
#include "engine/tasks/TTaskDoer.h"
#include "engine/tasks/TTaskDoerAutoLock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

std::int32_t NextTaskId()
{
    static std::atomic<std::int32_t> s_nNextId { 1 };
    // Relaxed order is enough here because only the uniqueness of ids matters, and the atomic
    // increment gives that across threads.
    return s_nNextId.fetch_add(1, std::memory_order_relaxed);
}

std::int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TTask::TTask()
    : m_nId(NextTaskId())
{
    ZLog(0, "TTask::TTask", "Task %d", m_nId);
}

TTask::~TTask()
{
    ZLog(0, "TTask::~TTask", "Task %d", m_nId);
}

void TTask::Prepare() { }

void TTask::SetDoer(TTaskDoer *pDoer)
{
    m_pDoer.store(pDoer);
}

TTaskDoer *TTask::GetDoer() const
{
    return m_pDoer.load();
}

void TTask::Stop()
{
    TTaskDoerAutoLock lock(m_pDoer);
    m_bStopped = true;
}

void TTask::ClearStop()
{
    TTaskDoerAutoLock lock(m_pDoer);
    m_bStopped = false;
}

bool TTask::IsStopped() const
{
    TTaskDoerAutoLock lock(m_pDoer);
    return m_bStopped;
}

void TTask::Restart()
{
    TTaskDoerAutoLock lock(m_pDoer);
    if (!lock)
        return;
    // Reached only with a live engine; without one, the flag stays set and nothing is started.
    ClearStop();
    lock->Start();
}

void TTask::PostProgress() const
{
    const std::int64_t nNow = SteadyNanoseconds();
    const std::int64_t nLast = m_nLastPostNs.load(std::memory_order_relaxed);
    // The interval is 4000000 ns, so a post 3 ms after the last is dropped and one 5 ms after goes
    // out. The sentinel check comes first, so nNow - INT64_MIN is never computed.
    if (nLast != s_nNeverPosted && nNow - nLast < std::int64_t(s_nProgressIntervalMs) * 1000000)
        return;
    m_nLastPostNs.store(nNow, std::memory_order_relaxed);
    Post();
}

void TTask::PostFinished() const
{
    // The next message starts another run, and is posted whenever it comes.
    m_nLastPostNs.store(s_nNeverPosted, std::memory_order_relaxed);
    Post();
}

void TTask::Post() const
{
    TTaskDoerAutoLock lock(m_pDoer);
    if (lock)
        lock->PostProgress(m_nId);
}

ZPropStorePtr TTask::GetPropStore() const
{
    TTaskDoerAutoLock lock(m_pDoer);
    if (!lock)
        return {};
    return lock->GetPropStore();
}

void TTask::SetStatus(const std::string &status) const
{
    TTaskDoerAutoLock lock(m_pDoer);
    if (lock)
        lock->SetStatus(status);
}

std::string TTask::GetPropString(const std::string &key) const
{
    ZPropStorePtr pStore = GetPropStore();
    return pStore ? pStore->GetString(key, std::string()) : std::string();
}

std::int32_t TTask::ClampUnits(std::int64_t nUnits)
{
    // Counts saturate: 3000000000 becomes 2147483647, and -5 becomes 0.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(nUnits, 0, std::numeric_limits<std::int32_t>::max()));
}
