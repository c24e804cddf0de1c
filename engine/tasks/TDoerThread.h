#pragma once

#include "engine/base/ZSemaphore.h"

#include <atomic>
#include <memory>

class TTaskDoer;

// The worker of one engine: sleeps on its semaphore and runs one pass over the chain for every
// count. The running thread holds the object itself, so it lives until the thread ends; the
// engine drops its own hold when it detaches. Detach and Signal may come from any thread.
class TDoerThread
{
public:
    // Starts the thread once the semaphore and every field exist; empty when the semaphore or
    // the thread cannot be made (the engine then has no worker and never runs a pass).
    [[nodiscard]] static std::shared_ptr<TDoerThread> Create(TTaskDoer *pDoer);
    ~TDoerThread();

    TDoerThread(const TDoerThread &) = delete;
    TDoerThread &operator=(const TDoerThread &) = delete;

    void Detach();
    void Signal();

private:
    explicit TDoerThread(TTaskDoer *pDoer);
    void Execute();

    std::atomic<TTaskDoer *> m_pDoer;
    std::atomic<bool> m_bRunning { true };
    ZSemaphore m_semaphore;
};
