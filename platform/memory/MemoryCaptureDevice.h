#pragma once

#include "platform/audio/CaptureDevice.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// A capture device without hardware, for tests. The test plays the driver: FillBuffer fills
// the oldest queued header on the calling thread, which stands for the driver's thread, and
// planned faults make chosen calls fail with chosen codes. All members are thread-safe.
class MemoryCaptureDevice final : public CaptureDevice
{
public:
    enum class Operation
    {
        Open,
        Prepare,
        AddBuffer,
        Start
    };

    MemoryCaptureDevice() = default;
    ~MemoryCaptureDevice() override;

    [[nodiscard]] CaptureResult Open(int nDevice, const CaptureFormat &format,
        CaptureCallback fnCallback, void *pInstance) override;
    [[nodiscard]] CaptureResult PrepareHeader(CaptureHeader &header) override;
    CaptureResult UnprepareHeader(CaptureHeader &header) override;
    CaptureResult AddBuffer(CaptureHeader &header) override;
    [[nodiscard]] CaptureResult Start() override;
    CaptureResult Reset() override;
    CaptureResult Close() override;
    [[nodiscard]] bool IsOpen() const override;

    // The call of the operation after nSkip further ones returns nResult and does nothing else.
    void FailOn(Operation operation, int nSkip, CaptureResult nResult);

    // Copies the bytes (as many as fit) into the oldest queued header, marks it done and calls
    // the callback. False, with nothing done, unless started with a header queued.
    bool FillBuffer(std::span<const std::uint8_t> bytes);

    [[nodiscard]] bool IsStarted() const;
    [[nodiscard]] int QueuedHeaders() const;
    // Successful AddBuffer calls since the last Open.
    [[nodiscard]] int AddedBuffers() const;
    [[nodiscard]] int OpenedDevice() const;
    [[nodiscard]] CaptureFormat OpenedFormat() const;

private:
    struct Fault
    {
        Operation operation;
        int nSkip;
        CaptureResult nResult;
    };

    // Under m_mutex.
    [[nodiscard]] bool TakeFault(Operation operation, CaptureResult &nResult);
    // Hands back every queued header; the caller holds lock, which this releases.
    void ReturnHeaders(std::unique_lock<std::mutex> &lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_fillEnded;
    std::vector<Fault> m_vFaults;
    std::deque<CaptureHeader *> m_qHeaders;
    std::vector<std::thread::id> m_vFillers; // threads inside FillBuffer
    bool m_bOpen = false;
    bool m_bStarted = false;
    int m_nDevice = 0;
    int m_nAdded = 0;
    CaptureFormat m_format;
    CaptureCallback m_fnCallback = nullptr;
    void *m_pInstance = nullptr;
};
