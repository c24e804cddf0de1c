#pragma once

#include "engine/tasks/TWriteBehind.h"
#include "tests/engine/tasks/Gate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// While it lives, the disk seems to take nothing: every flush behind a writer waits until
// Release. A writer that keeps the disk's pace is then held, mid-write or in its last flush
// before the rename, which WriterHeld tells. Release lets every flush through, as does the
// destructor, so that no worker is left waiting.
class HeldWriteOut
{
public:
    HeldWriteOut()
    {
        TWriteBehind::SetFlushHookForTests([pState = m_pState] { pState->gate.Wait(); });
        TWriteBehind::SetHeldHookForTests([pState = m_pState] {
            {
                std::lock_guard lock(pState->mutex);
                pState->bHeld = true;
            }
            pState->held.notify_all();
        });
    }
    ~HeldWriteOut()
    {
        Release();
        TWriteBehind::SetFlushHookForTests({});
        TWriteBehind::SetHeldHookForTests({});
    }

    HeldWriteOut(const HeldWriteOut &) = delete;
    HeldWriteOut &operator=(const HeldWriteOut &) = delete;

    [[nodiscard]] bool WriterHeld() const
    {
        std::lock_guard lock(m_pState->mutex);
        return m_pState->bHeld;
    }

    // For a writer on another thread; the limit only keeps a broken build from hanging.
    [[nodiscard]] bool WaitUntilWriterHeld() const
    {
        std::unique_lock lock(m_pState->mutex);
        return m_pState->held.wait_for(
            lock, std::chrono::seconds(60), [this] { return m_pState->bHeld; });
    }

    void Release() { m_pState->gate.Open(); }

private:
    // Shared with the hooks, which a flushing thread may still be running as this ends.
    struct TState
    {
        Gate gate;
        mutable std::mutex mutex;
        std::condition_variable held;
        bool bHeld = false;
    };
    const std::shared_ptr<TState> m_pState = std::make_shared<TState>();
};
