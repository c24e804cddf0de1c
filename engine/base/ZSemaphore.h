#pragma once

#include "engine/base/ZBaseObject.h"
#include "engine/base/ZHResult.h"

#include <cstdint>
#include <memory>

// Counting semaphore within this process. Every operation reports an HRESULT-style code
// instead of throwing. Wait and Release may be called from any thread at the same time.
class ZSemaphore : public ZBaseObject
{
public:
    static constexpr std::uint32_t Infinite = 0xFFFFFFFFu;
    static constexpr ZHResult ResultNoHandle = 0x800700BBu;
    static constexpr ZHResult ResultTimeout = 0x80070079u;

    // pszName may be null (unnamed). A named semaphore that already exists in this process is
    // shared, and *pbAlreadyExisted tells so. Creation fails (no handle) for a maximum of 0 or
    // one above 2^31 - 1; the object still exists then.
    ZSemaphore(const char *pszName, std::uint32_t nMaximum, std::uint32_t nInitial,
        bool *pbAlreadyExisted = nullptr);
    ~ZSemaphore() override;

    // nMilliseconds == Infinite waits without end.
    [[nodiscard]] ZHResult Wait(std::uint32_t nMilliseconds);
    [[nodiscard]] ZHResult Release(std::uint32_t nCount);

    [[nodiscard]] bool HasHandle() const { return m_pState != nullptr; }

    using ZBaseObject::Release;

    struct State; // shared by every ZSemaphore opened under one name

private:
    std::shared_ptr<State> m_pState;
};
