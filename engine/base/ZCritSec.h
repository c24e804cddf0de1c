#pragma once

#include <mutex>

// Recursive: the task engine re-enters its own lock from task callbacks.
class ZCritSec
{
public:
    ZCritSec() = default;
    ZCritSec(const ZCritSec &) = delete;
    ZCritSec &operator=(const ZCritSec &) = delete;

    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }

    // BasicLockable, for std::condition_variable_any and std::scoped_lock.
    void lock() { Enter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};
