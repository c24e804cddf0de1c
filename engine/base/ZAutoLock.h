/*
 * A scoped lock: the constructor enters the given ZCritSec and the destructor leaves it, also
 * during exception unwinding.
 */
#pragma once

#include "engine/base/ZCritSec.h"

class ZAutoLock
{
public:
    explicit ZAutoLock(ZCritSec &critSec)
        : m_pCritSec(&critSec)
    {
        m_pCritSec->Enter();
    }
    ~ZAutoLock() { m_pCritSec->Leave(); }

    ZAutoLock(const ZAutoLock &) = delete;
    ZAutoLock &operator=(const ZAutoLock &) = delete;

private:
    ZCritSec *m_pCritSec;
};
