/*
 * Implements the atomic count: Release deletes at zero, TryAddRef increments only a positive
 * count.
 */
#include "engine/base/ZBaseObject.h"

std::int32_t ZBaseObject::AddRef()
{
    return m_nRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

void ZBaseObject::Release()
{
    if (m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool ZBaseObject::TryAddRef()
{
    std::int32_t nCount = m_nRefCount.load(std::memory_order_relaxed);
    while (nCount > 0) {
        // A failed exchange reloads nCount, so the loop retries until it succeeds or sees zero.
        if (m_nRefCount.compare_exchange_weak(nCount, nCount + 1, std::memory_order_acq_rel))
            return true;
    }
    return false;
}
