/*
 * Simulates a capture driver in memory. Open records the format and callback, AddBuffer queues
 * headers, and FillBuffer, called by a test acting as the driver, hands the oldest queued header
 * to the callback. Reset and Close return the rest of the queue. One mutex guards all state, yet
 * every callback runs with it released, so a callback may call back into the device. m_vFillers
 * and m_fillEnded let Reset wait for fills running on other threads.
 */
#include "platform/memory/MemoryCaptureDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

MemoryCaptureDevice::~MemoryCaptureDevice()
{
    Close();
}

bool MemoryCaptureDevice::TakeFault(Operation operation, CaptureResult &nResult)
{
    // Every pending fault for this operation that still has skips counts one down. The first with
    // none left fires and is removed. Example: FailOn(Start, 1, e) lets one Start through, and the
    // second Start returns e.
    for (auto it = m_vFaults.begin(); it != m_vFaults.end(); ++it) {
        if (it->operation != operation)
            continue;
        if (it->nSkip-- > 0)
            continue;
        nResult = it->nResult;
        m_vFaults.erase(it);
        return true;
    }
    return false;
}

void MemoryCaptureDevice::FailOn(Operation operation, int nSkip, CaptureResult nResult)
{
    std::scoped_lock lock(m_mutex);
    m_vFaults.push_back({ operation, nSkip, nResult });
}

CaptureResult MemoryCaptureDevice::Open(
    int nDevice, const CaptureFormat &format, CaptureCallback fnCallback, void *pInstance)
{
    {
        std::scoped_lock lock(m_mutex);
        // A planned fault returns before any state check, so it can fail even a call that would
        // otherwise succeed.
        if (CaptureResult nResult = CaptureNoError; TakeFault(Operation::Open, nResult))
            return nResult;
        // A second Open without a Close reports busy and keeps the first configuration.
        if (m_bOpen)
            return CaptureBusy;
        m_bOpen = true;
        m_bStarted = false;
        m_nDevice = nDevice;
        m_nAdded = 0;
        m_format = format;
        m_fnCallback = fnCallback;
        m_pInstance = pInstance;
    }
    // Called outside the lock, like every callback here.
    if (fnCallback)
        fnCallback(CaptureMessage::Open, pInstance, nullptr);
    return CaptureNoError;
}

CaptureResult MemoryCaptureDevice::PrepareHeader(CaptureHeader &header)
{
    std::scoped_lock lock(m_mutex);
    if (CaptureResult nResult = CaptureNoError; TakeFault(Operation::Prepare, nResult))
        return nResult;
    // Preparing on a closed device is an error, and no fault was taken first only if the call got
    // this far.
    return m_bOpen ? MarkPrepared(header) : CaptureError;
}

CaptureResult MemoryCaptureDevice::UnprepareHeader(CaptureHeader &header)
{
    std::scoped_lock lock(m_mutex);
    // No fault can be planned for unpreparing.
    return m_bOpen ? MarkUnprepared(header) : CaptureError;
}

CaptureResult MemoryCaptureDevice::AddBuffer(CaptureHeader &header)
{
    std::scoped_lock lock(m_mutex);
    if (CaptureResult nResult = CaptureNoError; TakeFault(Operation::AddBuffer, nResult))
        return nResult;
    if (!m_bOpen)
        return CaptureError;
    // A header refused here is neither queued nor counted.
    if (const CaptureResult nResult = MarkQueued(header); nResult != CaptureNoError)
        return nResult;
    m_qHeaders.push_back(&header);
    ++m_nAdded;
    return CaptureNoError;
}

CaptureResult MemoryCaptureDevice::Start()
{
    std::scoped_lock lock(m_mutex);
    if (CaptureResult nResult = CaptureNoError; TakeFault(Operation::Start, nResult))
        return nResult;
    if (!m_bOpen)
        return CaptureError;
    // Starting delivers nothing by itself; data flows only when FillBuffer is called.
    m_bStarted = true;
    return CaptureNoError;
}

void MemoryCaptureDevice::ReturnHeaders(std::unique_lock<std::mutex> &lock)
{
    // Swapping empties the queue under the lock, so a fill arriving after the unlock finds nothing
    // and each header is returned only once.
    std::deque<CaptureHeader *> headers;
    headers.swap(m_qHeaders);
    const CaptureCallback fnCallback = m_fnCallback;
    void *pInstance = m_pInstance;
    // Unlocked before the callbacks, so a callback may re-add buffers or call other members.
    lock.unlock();
    for (CaptureHeader *pHeader : headers) {
        MarkDone(*pHeader);
        if (fnCallback)
            fnCallback(CaptureMessage::Data, pInstance, pHeader);
    }
}

CaptureResult MemoryCaptureDevice::Reset()
{
    std::unique_lock lock(m_mutex);
    if (!m_bOpen)
        return CaptureError;
    // Cleared first so that no new fill takes a header while Reset waits.
    m_bStarted = false;
    // A fill on another thread finishes first, as a driver's callback does; one on this
    // thread is the caller itself, inside the callback.
    const std::thread::id self = std::this_thread::get_id();
    // FillBuffer's notify_all wakes this wait. This thread's own entries are ignored, since a
    // Reset from inside a callback would otherwise wait for itself forever.
    m_fillEnded.wait(lock, [&] {
        return std::all_of(m_vFillers.begin(), m_vFillers.end(),
            [&](std::thread::id filler) { return filler == self; });
    });
    ReturnHeaders(lock);
    return CaptureNoError;
}

CaptureResult MemoryCaptureDevice::Close()
{
    // Closing a closed device fails because Reset does. Otherwise every queued header is returned
    // before the Close message.
    if (Reset() != CaptureNoError)
        return CaptureError;
    CaptureCallback fnCallback = nullptr;
    void *pInstance = nullptr;
    {
        std::scoped_lock lock(m_mutex);
        m_bOpen = false;
        // Cleared under the lock so nothing later sees the old callback; the saved copy is called
        // once, after unlocking.
        fnCallback = std::exchange(m_fnCallback, nullptr);
        pInstance = std::exchange(m_pInstance, nullptr);
    }
    if (fnCallback)
        fnCallback(CaptureMessage::Close, pInstance, nullptr);
    return CaptureNoError;
}

bool MemoryCaptureDevice::IsOpen() const
{
    std::scoped_lock lock(m_mutex);
    return m_bOpen;
}

bool MemoryCaptureDevice::FillBuffer(std::span<const std::uint8_t> bytes)
{
    std::unique_lock lock(m_mutex);
    if (!m_bStarted || m_qHeaders.empty())
        return false;
    CaptureHeader *pHeader = m_qHeaders.front();
    m_qHeaders.pop_front();
    const CaptureCallback fnCallback = m_fnCallback;
    void *pInstance = m_pInstance;
    const std::thread::id self = std::this_thread::get_id();
    m_vFillers.push_back(self);
    lock.unlock();

    // Copies no more than the header's buffer length and drops the rest. nBytesRecorded tells how
    // many bytes went in.
    const std::size_t nBytes = std::min<std::size_t>(bytes.size(), pHeader->nBufferLength);
    if (nBytes > 0)
        std::memcpy(pHeader->pData, bytes.data(), nBytes);
    pHeader->nBytesRecorded = static_cast<std::uint32_t>(nBytes);
    MarkDone(*pHeader);
    if (fnCallback)
        fnCallback(CaptureMessage::Data, pInstance, pHeader);

    lock.lock();
    // Removes one entry with this thread's id. Nested fills on the same thread each push and erase
    // one, so the entries balance.
    m_vFillers.erase(std::find(m_vFillers.begin(), m_vFillers.end(), self));
    lock.unlock();
    // Notified after unlocking, so a waiting Reset can take the mutex at once.
    m_fillEnded.notify_all();
    return true;
}

bool MemoryCaptureDevice::IsStarted() const
{
    std::scoped_lock lock(m_mutex);
    return m_bStarted;
}

int MemoryCaptureDevice::QueuedHeaders() const
{
    std::scoped_lock lock(m_mutex);
    return static_cast<int>(m_qHeaders.size());
}

int MemoryCaptureDevice::AddedBuffers() const
{
    std::scoped_lock lock(m_mutex);
    return m_nAdded;
}

int MemoryCaptureDevice::OpenedDevice() const
{
    std::scoped_lock lock(m_mutex);
    return m_nDevice;
}

CaptureFormat MemoryCaptureDevice::OpenedFormat() const
{
    std::scoped_lock lock(m_mutex);
    return m_format;
}
