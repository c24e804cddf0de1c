#pragma once

#include "engine/base/ZBaseObject.h"
#include "engine/base/ZBaseObjectTypedPtr.h"
#include "engine/base/ZCritSec.h"
#include "platform/ui/AppMessage.h"

#include <cstdint>
#include <deque>
#include <string>

// What a burn reports, shared by the burn thread (and the progress sink it registers) and the
// burn dialog. The burn side calls the setters, AddMessage and NotifyDone from its thread; each
// posts a burn message to the target window, and the dialog reads the value back on the user
// interface thread. Every call is thread-safe; the lock is never held while posting.
class TOperationStatus : public ZBaseObject
{
public:
    explicit TOperationStatus(WindowHandle hWindow);
    ~TOperationStatus() override;

    void SetWindow(WindowHandle hWindow);
    // Replaces the target window and empties the message queue; the values stay.
    void Reset(WindowHandle hWindow);

    // Queues the text and posts WM_BURN_NEW_MESSAGE, every time.
    void AddMessage(const std::string &strText);
    // The oldest queued text, removed; empty when none is queued.
    [[nodiscard]] std::string PopMessage();

    // Each posts its message only when the value changed.
    void SetPercent(std::int32_t nPercent);
    void SetTrack(std::int32_t nCurrentTrack, std::int32_t nTrackCount);
    void SetResult(std::int32_t nResult);
    void SetState(std::uint8_t byState);
    void SetWriteSpeed(std::int32_t nWriteSpeed);

    // Posts WM_BURN_JOB_ENDED, every time.
    void NotifyDone();

    [[nodiscard]] std::int32_t GetPercent() const;
    [[nodiscard]] std::int32_t GetCurrentTrack() const;
    [[nodiscard]] std::int32_t GetTrackCount() const;
    [[nodiscard]] std::uint8_t GetState() const;
    [[nodiscard]] std::int32_t GetWriteSpeed() const;

private:
    // Stores the value under the lock; the target window when it changed, else 0.
    template <class T> WindowHandle Store(T &field, T value);
    static void Post(WindowHandle hWindow, std::uint32_t nMessage);

    mutable ZCritSec m_lock;
    std::deque<std::string> m_vMessages;
    std::int32_t m_nPercent = 0;
    std::int32_t m_nCurrentTrack = 0;
    std::int32_t m_nTrackCount = 0;
    std::uint8_t m_byState = 0;
    std::int32_t m_nResult = 0;
    WindowHandle m_hWindow;
    std::int32_t m_nWriteSpeed = 0;
};

using TOperationStatusPtr = ZBaseObjectTypedPtr<TOperationStatus>;
