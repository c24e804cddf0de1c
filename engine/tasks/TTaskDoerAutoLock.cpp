#include "engine/tasks/TTaskDoerAutoLock.h"

TTaskDoerAutoLock::TTaskDoerAutoLock(const std::atomic<TTaskDoer *> &pDoer)
    : m_pDoer(TTaskDoer::TakeReference(pDoer))
{
    if (m_pDoer)
        m_pLock = std::make_unique<ZAutoLock>(m_pDoer->m_lock);
}

TTaskDoerAutoLock::~TTaskDoerAutoLock()
{
    // Leave the lock before the reference goes: the last reference destroys the lock.
    m_pLock.reset();
}
