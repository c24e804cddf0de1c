#pragma once

#include "platform/audio/CaptureDevice.h"

#include <memory>
#include <thread>

// Captures from an ALSA PCM opened non-blocking, read on a capture thread of its own that polls
// the PCM and a wake descriptor; ALSA periods are 4,096 frames. Device n is the n-th entry of
// SoundDeviceList, -1 ALSA's "default". The capture thread runs from Start to Reset or Close
// and calls the callback for every filled header.
class AlsaCaptureDevice final : public CaptureDevice
{
public:
    AlsaCaptureDevice();
    ~AlsaCaptureDevice() override;

    [[nodiscard]] CaptureResult Open(int nDevice, const CaptureFormat &format,
        CaptureCallback fnCallback, void *pInstance) override;
    [[nodiscard]] CaptureResult PrepareHeader(CaptureHeader &header) override;
    CaptureResult UnprepareHeader(CaptureHeader &header) override;
    CaptureResult AddBuffer(CaptureHeader &header) override;
    [[nodiscard]] CaptureResult Start() override;
    CaptureResult Reset() override;
    CaptureResult Close() override;
    [[nodiscard]] bool IsOpen() const override;

private:
    struct Capture;

    static void RunCapture(std::shared_ptr<Capture> pCapture);
    static void ReturnHeaders(Capture &capture);
    [[nodiscard]] bool OnCaptureThread() const;

    // Shared with the capture thread, so that it outlives a Close from inside the callback.
    std::shared_ptr<Capture> m_pCapture;
    std::thread m_thread;
};
