/*
 * Implements counting semaphores on a shared State that holds a mutex, a condition variable, the
 * maximum and the count. Named semaphores are looked up in a process-wide map of weak pointers, so
 * every ZSemaphore opened under one name shares one State while any of them holds it. Wait blocks
 * until the count is positive and takes one unit. Release adds units up to the maximum and wakes
 * the waiters.
 */
#include "engine/base/ZSemaphore.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <string>

struct ZSemaphore::State
{
    State(std::uint32_t nMaximum, std::uint32_t nInitial)
        : nMax(nMaximum)
        , nCount(nInitial < nMaximum ? nInitial : nMaximum)
    {
    }

    std::mutex mutex;
    std::condition_variable signalled;
    const std::uint32_t nMax;
    std::uint32_t nCount;
};

namespace {

// Named semaphores live as long as one ZSemaphore holds them, as kernel objects do.
struct NamedSemaphores
{
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<ZSemaphore::State>> byName;
};

NamedSemaphores &Named()
{
    // This function-local static is created on first use, and its initialisation is thread-safe.
    static NamedSemaphores s_named;
    return s_named;
}

} // namespace

ZSemaphore::ZSemaphore(const char *pszName, std::uint32_t nMaximum, std::uint32_t nInitial,
    bool *pbAlreadyExisted)
{
    if (pbAlreadyExisted)
        *pbAlreadyExisted = false;
    // On this return m_pState stays null, so Wait and Release report ResultNoHandle.
    if (nMaximum == 0 || nMaximum > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return;
    if (!pszName) {
        m_pState = std::make_shared<State>(nMaximum, nInitial);
        return;
    }
    NamedSemaphores &named = Named();
    std::scoped_lock lock(named.mutex);
    // A new name gets an empty slot, and an expired slot locks to null; both lead to a fresh State
    // below.
    std::weak_ptr<State> &slot = named.byName[pszName];
    m_pState = slot.lock();
    // An existing State keeps its own maximum and count, and this call's values are ignored.
    if (m_pState) {
        if (pbAlreadyExisted)
            *pbAlreadyExisted = true;
        return;
    }
    m_pState = std::make_shared<State>(nMaximum, nInitial);
    slot = m_pState;
}

ZSemaphore::~ZSemaphore() = default;

ZHResult ZSemaphore::Wait(std::uint32_t nMilliseconds)
{
    if (!m_pState)
        return ResultNoHandle;
    State &state = *m_pState;
    std::unique_lock lock(state.mutex);
    // The predicate makes spurious wakeups wait again.
    auto available = [&state] { return state.nCount > 0; };
    if (nMilliseconds == Infinite)
        state.signalled.wait(lock, available);
    else if (!state.signalled.wait_for(lock, std::chrono::milliseconds(nMilliseconds), available))
        return ResultTimeout;
    --state.nCount;
    return ZHResultOk;
}

ZHResult ZSemaphore::Release(std::uint32_t nCount)
{
    if (!m_pState)
        return ResultNoHandle;
    if (nCount == 0 || nCount > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return ZHResultFromError(ZErrorInvalidParameter);
    State &state = *m_pState;
    {
        std::scoped_lock lock(state.mutex);
        // Written as a subtraction so the sum cannot overflow: with maximum 5 and count 4,
        // Release(2) fails because 2 > 1, and the count stays 4.
        if (nCount > state.nMax - state.nCount)
            return ZHResultFromError(ZErrorTooManyPosts);
        state.nCount += nCount;
    }
    // notify_all runs after unlocking, because several added units may satisfy several waiters.
    state.signalled.notify_all();
    return ZHResultOk;
}
