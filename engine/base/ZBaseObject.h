#pragma once

#include <atomic>
#include <cstdint>

// Intrusive reference count for objects shared between windows and worker threads.
// The last Release runs the virtual destructor on whichever thread it happens on.
class ZBaseObject
{
public:
    ZBaseObject() = default;
    virtual ~ZBaseObject() = default;

    ZBaseObject(const ZBaseObject &) = delete;
    ZBaseObject &operator=(const ZBaseObject &) = delete;

    // Returns the new count.
    std::int32_t AddRef();
    void Release();

    // Takes a reference only while the count is above 0, so a thread never revives an
    // object whose last holder has already let it go.
    [[nodiscard]] bool TryAddRef();

    [[nodiscard]] std::int32_t RefCount() const { return m_nRefCount.load(); }

private:
    std::atomic<std::int32_t> m_nRefCount { 0 };
};
