/*
 * Holds a burn's values and message queue under one lock and posts a window message for each
 * change. Setters store through Store, which returns the window only when the value changed, and
 * Post runs only after the lock is released. Queued texts and the job's end are posted every time.
 * Post skips a zero window and any window that IsAppWindow rejects, so a closed dialog receives
 * nothing while values keep being stored.
 */
#include "burn/TOperationStatus.h"

#include "engine/base/ZAutoLock.h"
#include "platform/ui/AppMessageIds.h"

TOperationStatus::TOperationStatus(WindowHandle hWindow)
    : m_hWindow(hWindow)
{ }

TOperationStatus::~TOperationStatus() = default;

void TOperationStatus::Post(WindowHandle hWindow, std::uint32_t nMessage)
{
    // Posts carry no data; the receiver reads the value back through a getter or PopMessage.
    if (hWindow != 0 && IsAppWindow(hWindow))
        PostAppMessage(hWindow, nMessage, 0, 0);
}

template <class T> WindowHandle TOperationStatus::Store(T &field, T value)
{
    ZAutoLock lock(m_lock);
    // An unchanged value returns 0, which Post ignores, so repeating a value posts nothing.
    if (field == value)
        return 0;
    field = value;
    // The window is read under the same lock as the store, so the post goes to the window that was
    // set when the value changed.
    return m_hWindow;
}

void TOperationStatus::SetWindow(WindowHandle hWindow)
{
    ZAutoLock lock(m_lock);
    m_hWindow = hWindow;
}

void TOperationStatus::Reset(WindowHandle hWindow)
{
    ZAutoLock lock(m_lock);
    m_hWindow = hWindow;
    m_vMessages.clear();
}

void TOperationStatus::AddMessage(const std::string &strText)
{
    WindowHandle hWindow = 0;
    {
        ZAutoLock lock(m_lock);
        m_vMessages.push_back(strText);
        // Each text gets its own post, so the receiver sees one message per queued text.
        hWindow = m_hWindow;
    }
    Post(hWindow, WM_BURN_NEW_MESSAGE);
}

std::string TOperationStatus::PopMessage()
{
    ZAutoLock lock(m_lock);
    if (m_vMessages.empty())
        return std::string();
    // Oldest first: texts come out in the order AddMessage queued them.
    std::string strText = std::move(m_vMessages.front());
    m_vMessages.pop_front();
    return strText;
}

void TOperationStatus::SetPercent(std::int32_t nPercent)
{
    Post(Store(m_nPercent, nPercent), WM_BURN_PERCENT);
}

void TOperationStatus::SetTrack(std::int32_t nCurrentTrack, std::int32_t nTrackCount)
{
    WindowHandle hWindow = 0;
    {
        ZAutoLock lock(m_lock);
        // A change in either number counts as a change, and both are stored together.
        if (m_nCurrentTrack != nCurrentTrack || m_nTrackCount != nTrackCount) {
            m_nCurrentTrack = nCurrentTrack;
            m_nTrackCount = nTrackCount;
            hWindow = m_hWindow;
        }
    }
    Post(hWindow, WM_BURN_TRACK);
}

void TOperationStatus::SetResult(std::int32_t nResult)
{
    Post(Store(m_nResult, nResult), WM_BURN_RESULT);
}

void TOperationStatus::SetState(std::uint8_t byState)
{
    Post(Store(m_byState, byState), WM_BURN_STATE);
}

void TOperationStatus::SetWriteSpeed(std::int32_t nWriteSpeed)
{
    Post(Store(m_nWriteSpeed, nWriteSpeed), WM_BURN_WRITE_SPEED);
}

void TOperationStatus::NotifyDone()
{
    WindowHandle hWindow = 0;
    {
        ZAutoLock lock(m_lock);
        hWindow = m_hWindow;
    }
    Post(hWindow, WM_BURN_JOB_ENDED);
}

std::int32_t TOperationStatus::GetPercent() const
{
    ZAutoLock lock(m_lock);
    return m_nPercent;
}

std::int32_t TOperationStatus::GetCurrentTrack() const
{
    ZAutoLock lock(m_lock);
    return m_nCurrentTrack;
}

std::int32_t TOperationStatus::GetTrackCount() const
{
    ZAutoLock lock(m_lock);
    return m_nTrackCount;
}

std::uint8_t TOperationStatus::GetState() const
{
    ZAutoLock lock(m_lock);
    return m_byState;
}

std::int32_t TOperationStatus::GetWriteSpeed() const
{
    ZAutoLock lock(m_lock);
    return m_nWriteSpeed;
}
