#pragma once

#include <cstdint>

// Result codes of the capture layer, numbered as the system's multimedia calls number them so
// that error texts built from them read the same.
using CaptureResult = std::uint32_t;
inline constexpr CaptureResult CaptureNoError = 0;
inline constexpr CaptureResult CaptureError = 1;
inline constexpr CaptureResult CaptureBadDevice = 2;
inline constexpr CaptureResult CaptureBusy = 4;
inline constexpr CaptureResult CaptureNoMemory = 7;
inline constexpr CaptureResult CaptureBadFormat = 0x20;

inline constexpr std::uint16_t CaptureFormatPcm = 1;

// The requested sample format; only PCM (format tag 1) of 8 or 16 bits is captured.
struct CaptureFormat
{
    std::uint16_t nFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t nBitsPerSample = 0;
    std::uint16_t nExtraSize = 0;
};

inline constexpr std::uint32_t CaptureHeaderDone = 0x01;
inline constexpr std::uint32_t CaptureHeaderPrepared = 0x02;
inline constexpr std::uint32_t CaptureHeaderQueued = 0x10;

// One buffer lent to the device. The caller owns header and data; from AddBuffer until the
// callback hands it back (flag done) only the device touches them.
struct CaptureHeader
{
    std::uint8_t *pData = nullptr;
    std::uint32_t nBufferLength = 0;
    std::uint32_t nBytesRecorded = 0;
    std::uint32_t nFlags = 0;
};

enum class CaptureMessage : std::uint32_t
{
    Open = 0x3BE,
    Close = 0x3BF,
    Data = 0x3C0, // a header comes back, done; pHeader is that header
};

// Called with the instance value given to Open. Data messages arrive on the device's capture
// thread (for headers returned by a Reset while no capture thread runs, on the caller's).
using CaptureCallback = void (*)(CaptureMessage nMessage, void *pInstance, CaptureHeader *pHeader);

// A sound capture device in the terms of the system's wave-in calls. The callback is never
// called with a lock of the device held, so it may call AddBuffer.
// Threads: one controlling thread opens, prepares, starts, resets and closes; AddBuffer may come
// from any thread. Reset and Close may also be called from inside the callback (the last owner
// of the device's user may go away there): they then wait for nothing.
class CaptureDevice
{
public:
    CaptureDevice() = default;
    virtual ~CaptureDevice() = default;

    CaptureDevice(const CaptureDevice &) = delete;
    CaptureDevice &operator=(const CaptureDevice &) = delete;

    // nDevice numbers the sound devices as SoundDeviceList does; -1 is the default device.
    [[nodiscard]] virtual CaptureResult Open(
        int nDevice, const CaptureFormat &format, CaptureCallback fnCallback, void *pInstance) = 0;
    [[nodiscard]] virtual CaptureResult PrepareHeader(CaptureHeader &header) = 0;
    // Fails for a header still queued.
    virtual CaptureResult UnprepareHeader(CaptureHeader &header) = 0;
    // Queues a prepared header behind the others; the device fills the headers in this order.
    virtual CaptureResult AddBuffer(CaptureHeader &header) = 0;
    [[nodiscard]] virtual CaptureResult Start() = 0;
    // Stops capturing and hands every queued header back through the callback, marked done
    // and keeping whatever it holds. When it returns, no callback runs any more.
    virtual CaptureResult Reset() = 0;
    // Resets when needed, then closes. The device may be opened again.
    virtual CaptureResult Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;

protected:
    // Header bookkeeping shared by the backends.
    [[nodiscard]] static CaptureResult MarkPrepared(CaptureHeader &header)
    {
        if (!header.pData || header.nBufferLength == 0)
            return CaptureError;
        header.nFlags |= CaptureHeaderPrepared;
        return CaptureNoError;
    }
    [[nodiscard]] static CaptureResult MarkUnprepared(CaptureHeader &header)
    {
        if (header.nFlags & CaptureHeaderQueued)
            return CaptureError;
        header.nFlags &= ~CaptureHeaderPrepared;
        return CaptureNoError;
    }
    [[nodiscard]] static CaptureResult MarkQueued(CaptureHeader &header)
    {
        if (!(header.nFlags & CaptureHeaderPrepared) || (header.nFlags & CaptureHeaderQueued))
            return CaptureError;
        header.nBytesRecorded = 0;
        header.nFlags = (header.nFlags & ~CaptureHeaderDone) | CaptureHeaderQueued;
        return CaptureNoError;
    }
    static void MarkDone(CaptureHeader &header)
    {
        header.nFlags = (header.nFlags & ~CaptureHeaderQueued) | CaptureHeaderDone;
    }
};
