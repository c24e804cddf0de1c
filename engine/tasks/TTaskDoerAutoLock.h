#pragma once

#include "engine/base/ZAutoLock.h"
#include "engine/tasks/TTaskDoer.h"

#include <atomic>
#include <memory>

// Holds a reference to a task's engine and its lock for the lifetime of the scope; holds
// nothing when the task has no engine or its engine is already past its last reference.
class TTaskDoerAutoLock
{
public:
    explicit TTaskDoerAutoLock(const std::atomic<TTaskDoer *> &pDoer);
    ~TTaskDoerAutoLock();

    TTaskDoerAutoLock(const TTaskDoerAutoLock &) = delete;
    TTaskDoerAutoLock &operator=(const TTaskDoerAutoLock &) = delete;

    explicit operator bool() const { return static_cast<bool>(m_pDoer); }
    TTaskDoer *operator->() const { return m_pDoer.get(); }

private:
    TTTaskDoerPtr m_pDoer;
    std::unique_ptr<ZAutoLock> m_pLock;
};
