#pragma once

#include "engine/base/ZBaseObject.h"
#include "engine/base/ZBaseObjectTypedPtr.h"
#include "engine/base/ZCritSec.h"
#include "platform/audio/CaptureDevice.h"
#include "platform/audio/CaptureDeviceFactory.h"
#include "platform/ui/AppMessage.h"

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Captures the track format from one sound device and hands every filled device buffer, as a
// copy, to the owner window through WM_WAVERIN_BUFFER. Eight buffers of 16,384 bytes
// circulate: every copy taken with GetBuffer hands one buffer back to the device.
// Held through TWaverInPtr: the callback queues only for a recorder someone holds, and when it
// holds the last reference the recorder is destroyed on the device's thread.
// Threads: the callback runs on the device's thread; everything else on the owner's thread.
class TWaverIn : public ZBaseObject
{
public:
    explicit TWaverIn(
        WindowHandle hOwner, CaptureDeviceFactory fnCreateDevice = CreateSystemCaptureDevice);
    ~TWaverIn() override;

    // Ends any capture and starts a new one on nDevice (-1: the default device). True when it
    // failed, with strError set; false when capture runs.
    [[nodiscard]] bool StartRecording(QString &strError, int nDevice);
    // Resets and closes the device and drops everything queued. Safe when closed.
    void StopRecording();
    // Capture runs: the last StartRecording succeeded and no StopRecording came since.
    [[nodiscard]] bool IsRunning() const { return m_bRunning; }
    // The oldest copy, now the caller's, or null. Hands one returned buffer back to the device.
    [[nodiscard]] std::unique_ptr<std::vector<std::uint8_t>> GetBuffer();
    [[nodiscard]] bool HasBuffers();

    static void WaveInCallback(CaptureMessage nMessage, void *pInstance, CaptureHeader *pHeader);
    void QueueFilledBuffer(CaptureHeader *pHeader);

private:
    CaptureFormat m_wfxFormat;
    WindowHandle m_hOwner;
    std::shared_ptr<CaptureDevice> m_hWaveIn;
    std::array<CaptureHeader, 8> m_aHeaders {};
    std::vector<std::vector<std::uint8_t>> m_vBuffers;
    std::deque<std::unique_ptr<std::vector<std::uint8_t>>> m_qFilled;
    std::deque<CaptureHeader *> m_qReturned;
    ZCritSec m_csLock;
    CaptureDeviceFactory m_fnCreateDevice;
    bool m_bRunning = false;
};

using TWaverInPtr = ZBaseObjectTypedPtr<TWaverIn>;
