/*
 * Implements a capture device over ALSA. Open configures a non-blocking PCM for 8- or 16-bit
 * interleaved PCM and builds a fresh shared Capture state. AddBuffer queues caller headers and
 * wakes the capture thread. Start launches RunCapture, which fills the front header, hands it to
 * the callback, and polls the PCM and an eventfd when it must wait. Reset and Close set the stop
 * flag under the mutex, wake the thread and join it, except from inside the callback, where the
 * thread is left to end by itself; headers still queued go back through the callback when capture
 * stops.
 */
#include "platform/linux/AlsaCaptureDevice.h"

#include "platform/audio/CaptureDeviceFactory.h"
#include "platform/audio/SoundDeviceList.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {

// These are requested sizes only: the hardware may pick near values, and the period it settles on
// becomes the wake-up threshold in ConfigurePcm. Four periods make a requested buffer of 16,384
// frames.
constexpr snd_pcm_uframes_t PeriodFrames = 4096;
constexpr snd_pcm_uframes_t BufferFrames = 4 * PeriodFrames;

// Owns an open PCM; the handle closes it when dropped, which covers every early return in Open.
struct PcmCloser
{
    void operator()(snd_pcm_t *pPcm) const { snd_pcm_close(pPcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

struct HwParamsFree
{
    void operator()(snd_pcm_hw_params_t *pParams) const { snd_pcm_hw_params_free(pParams); }
};
struct SwParamsFree
{
    void operator()(snd_pcm_sw_params_t *pParams) const { snd_pcm_sw_params_free(pParams); }
};

// Owns one descriptor and closes it on destruction; -1, which eventfd returns on failure, means
// none is owned. Copying is deleted, so the descriptor is closed exactly once.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

// Maps a negative ALSA error code to a capture result; any code not listed here becomes a plain
// error.
CaptureResult ResultFromAlsa(int nError)
{
    switch (nError) {
    case 0:
        return CaptureNoError;
    case -ENOENT:
    case -ENODEV:
        return CaptureBadDevice;
    case -EBUSY:
        return CaptureBusy;
    case -ENOMEM:
        return CaptureNoMemory;
    default:
        return CaptureError;
    }
}

// A refusal of the format by the PCM is a bad format, whatever ALSA calls it.
CaptureResult FormatResultFromAlsa(int nError)
{
    const CaptureResult nResult = ResultFromAlsa(nError);
    return nResult == CaptureError ? CaptureBadFormat : nResult;
}

// Only PCM of 8 or 16 bits with a consistent block alignment is accepted. For example, 16-bit
// stereo needs nBlockAlign 2 × 2 = 4; anything else is a bad format before the device is opened.
bool IsCapturablePcm(const CaptureFormat &format)
{
    return format.nFormatTag == CaptureFormatPcm
        && (format.nBitsPerSample == 8 || format.nBitsPerSample == 16) && format.nChannels > 0
        && format.nSamplesPerSec > 0
        && format.nBlockAlign == format.nChannels * (format.nBitsPerSample / 8);
}

// Sets hardware parameters in the order ALSA requires. It starts from the full configuration
// space, narrows access, sample format, channels and exact rate, then asks for period and buffer
// sizes near the requests and commits them. 8-bit samples are unsigned and 16-bit ones signed
// little-endian. The period actually chosen is read back and set as avail_min, so poll reports the
// PCM readable once a whole period waits. A refusal in the hardware steps that maps to no specific
// result counts as a bad format.
CaptureResult ConfigurePcm(snd_pcm_t *pPcm, const CaptureFormat &format)
{
    snd_pcm_hw_params_t *pRawHw = nullptr;
    if (snd_pcm_hw_params_malloc(&pRawHw) < 0)
        return CaptureNoMemory;
    std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree> pHw(pRawHw);
    int nError = snd_pcm_hw_params_any(pPcm, pHw.get());
    if (nError < 0)
        return ResultFromAlsa(nError);
    const snd_pcm_format_t sampleFormat =
        format.nBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    if ((nError = snd_pcm_hw_params_set_access(pPcm, pHw.get(), SND_PCM_ACCESS_RW_INTERLEAVED)) < 0
        || (nError = snd_pcm_hw_params_set_format(pPcm, pHw.get(), sampleFormat)) < 0
        || (nError = snd_pcm_hw_params_set_channels(pPcm, pHw.get(), format.nChannels)) < 0
        || (nError = snd_pcm_hw_params_set_rate(pPcm, pHw.get(), format.nSamplesPerSec, 0)) < 0)
        return FormatResultFromAlsa(nError);
    snd_pcm_uframes_t nPeriod = PeriodFrames;
    snd_pcm_uframes_t nBuffer = BufferFrames;
    int nDirection = 0;
    if ((nError = snd_pcm_hw_params_set_period_size_near(pPcm, pHw.get(), &nPeriod, &nDirection))
            < 0
        || (nError = snd_pcm_hw_params_set_buffer_size_near(pPcm, pHw.get(), &nBuffer)) < 0
        || (nError = snd_pcm_hw_params(pPcm, pHw.get())) < 0)
        return FormatResultFromAlsa(nError);
    snd_pcm_hw_params_get_period_size(pHw.get(), &nPeriod, &nDirection);

    snd_pcm_sw_params_t *pRawSw = nullptr;
    if (snd_pcm_sw_params_malloc(&pRawSw) < 0)
        return CaptureNoMemory;
    std::unique_ptr<snd_pcm_sw_params_t, SwParamsFree> pSw(pRawSw);
    if ((nError = snd_pcm_sw_params_current(pPcm, pSw.get())) < 0
        || (nError = snd_pcm_sw_params_set_avail_min(pPcm, pSw.get(), nPeriod)) < 0
        || (nError = snd_pcm_sw_params(pPcm, pSw.get())) < 0)
        return ResultFromAlsa(nError);
    return ResultFromAlsa(snd_pcm_prepare(pPcm));
}

// Why ReadInto stopped: the header has no room for another frame, the PCM has no data yet, or the
// PCM failed for good.
enum class ReadOutcome
{
    Full,
    Waiting,
    Broken
};

// Reads what the PCM has into the header, up to its length. An overrun loses sound, not the
// header: the PCM is restarted and the header goes on filling.
ReadOutcome ReadInto(snd_pcm_t *pPcm, std::uint32_t nFrameBytes, CaptureHeader &header)
{
    // Fills whole frames only. With nBufferLength 16,386, 4-byte frames and nothing recorded, it
    // asks for up to 4,096 frames; once those are in, the 2 spare bytes are less than a frame, so
    // it returns Full. -EAGAIN means the non-blocking PCM has nothing yet. -EPIPE is an overrun
    // and -ESTRPIPE a suspend; both are recovered by preparing and restarting the PCM.
    while (header.nBufferLength - header.nBytesRecorded >= nFrameBytes) {
        const snd_pcm_uframes_t nFrames =
            (header.nBufferLength - header.nBytesRecorded) / nFrameBytes;
        const snd_pcm_sframes_t nRead =
            snd_pcm_readi(pPcm, header.pData + header.nBytesRecorded, nFrames);
        if (nRead > 0) {
            header.nBytesRecorded += static_cast<std::uint32_t>(nRead) * nFrameBytes;
            continue;
        }
        if (nRead == 0 || nRead == -EAGAIN)
            return ReadOutcome::Waiting;
        // A signal interrupted the read; it is simply retried.
        if (nRead == -EINTR)
            continue;
        if (nRead == -EPIPE || nRead == -ESTRPIPE) {
            if (snd_pcm_prepare(pPcm) < 0 || snd_pcm_start(pPcm) < 0)
                return ReadOutcome::Broken;
            continue;
        }
        return ReadOutcome::Broken;
    }
    return ReadOutcome::Full;
}

} // namespace

// State shared by the device and its capture thread. Open fills in the PCM, callback and frame
// size; the queue and the stop flag are read and written under the mutex.
struct AlsaCaptureDevice::Capture
{
    PcmHandle pPcm;
    // Non-blocking, so the drain in RunCapture never stalls. Each write adds to the eventfd's
    // counter and one read clears it, so several wakes before a poll cost a single pass.
    FileDescriptor wake { ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC) };
    CaptureCallback fnCallback = nullptr;
    void *pInstance = nullptr;
    std::uint32_t nFrameBytes = 0;

    std::mutex mutex;
    std::deque<CaptureHeader *> queue; // guarded by mutex
    // Starts true: no thread runs until Start clears it.
    bool bStop = true; // guarded by mutex

    // Makes the thread's poll on the eventfd return. A failed write is ignored, since it can only
    // mean the counter already holds a pending wake.
    void Wake() const
    {
        const std::uint64_t nOne = 1;
        [[maybe_unused]] const ssize_t nWritten = ::write(wake.get(), &nOne, sizeof nOne);
    }
};

// The ALSA implementation handed out by the platform capture factory.
std::shared_ptr<CaptureDevice> CreateSystemCaptureDevice()
{
    return std::make_shared<AlsaCaptureDevice>();
}

AlsaCaptureDevice::AlsaCaptureDevice() = default;

// Close stops capture first. The thread is then joined, or detached when the last reference is
// dropped on the capture thread itself, since a thread cannot join itself.
AlsaCaptureDevice::~AlsaCaptureDevice()
{
    Close();
    if (m_thread.joinable()) {
        if (OnCaptureThread())
            m_thread.detach();
        else
            m_thread.join();
    }
}

// True only while a started thread's id matches the caller's; Start, Reset, Close and the
// destructor use this to spot a call from inside the callback.
bool AlsaCaptureDevice::OnCaptureThread() const
{
    return m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
}

// Refuses while the device is open, or while a thread from an earlier run is still unjoined. The
// format is checked before the device name is looked up and the PCM is opened and configured; on
// any failure the PCM handle closes the PCM before the state is replaced.
CaptureResult AlsaCaptureDevice::Open(
    int nDevice, const CaptureFormat &format, CaptureCallback fnCallback, void *pInstance)
{
    if (IsOpen() || m_thread.joinable())
        return CaptureError;
    if (!IsCapturablePcm(format))
        return CaptureBadFormat;
    const std::string strName = CapturePcmName(nDevice);
    if (strName.empty())
        return CaptureBadDevice;
    snd_pcm_t *pRawPcm = nullptr;
    const int nError =
        snd_pcm_open(&pRawPcm, strName.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (nError < 0)
        return ResultFromAlsa(nError);
    PcmHandle pPcm(pRawPcm);
    if (const CaptureResult nResult = ConfigurePcm(pPcm.get(), format); nResult != CaptureNoError)
        return nResult;

    // A fresh state each time: a thread detached by a Close from inside the callback may
    // still hold the last one.
    auto pCapture = std::make_shared<Capture>();
    // eventfd gives -1 on failure. Without the wake descriptor the thread could not be woken, so
    // Open fails and the handle closes the PCM.
    if (pCapture->wake.get() < 0)
        return CaptureNoMemory;
    m_pCapture = std::move(pCapture);
    Capture &capture = *m_pCapture;
    capture.pPcm = std::move(pPcm);
    capture.fnCallback = fnCallback;
    capture.pInstance = pInstance;
    // nBlockAlign is the number of bytes per frame, already checked against channels and sample
    // size by IsCapturablePcm.
    capture.nFrameBytes = format.nBlockAlign;
    // The Open message goes out only once the state is fully in place.
    if (fnCallback)
        fnCallback(CaptureMessage::Open, pInstance, nullptr);
    return CaptureNoError;
}

CaptureResult AlsaCaptureDevice::PrepareHeader(CaptureHeader &header)
{
    return IsOpen() ? MarkPrepared(header) : CaptureError;
}

CaptureResult AlsaCaptureDevice::UnprepareHeader(CaptureHeader &header)
{
    return IsOpen() ? MarkUnprepared(header) : CaptureError;
}

// The header is appended under the mutex once MarkQueued accepts it. The wake then lets a thread
// that is polling only the eventfd see that it now has a header to fill.
CaptureResult AlsaCaptureDevice::AddBuffer(CaptureHeader &header)
{
    if (!IsOpen())
        return CaptureError;
    Capture &capture = *m_pCapture;
    {
        std::scoped_lock lock(capture.mutex);
        if (const CaptureResult nResult = MarkQueued(header); nResult != CaptureNoError)
            return nResult;
        capture.queue.push_back(&header);
    }
    capture.Wake();
    return CaptureNoError;
}

// Refused from the callback, since a thread cannot start or join itself. A running thread with the
// stop flag clear makes Start a no-op. A joinable thread with the flag set is one that Reset left
// ending from its callback, and it is joined before a new one starts.
CaptureResult AlsaCaptureDevice::Start()
{
    if (!IsOpen() || OnCaptureThread())
        return CaptureError;
    Capture &capture = *m_pCapture;
    if (m_thread.joinable()) {
        {
            std::scoped_lock lock(capture.mutex);
            if (!capture.bStop)
                return CaptureNoError;
        }
        // Reset from inside the callback left a thread that is ending.
        m_thread.join();
    }
    snd_pcm_t *pPcm = capture.pPcm.get();
    // Reset leaves the PCM prepared; any other state, such as one left by an overrun, is prepared
    // again before starting.
    if (snd_pcm_state(pPcm) != SND_PCM_STATE_PREPARED) {
        if (const int nError = snd_pcm_prepare(pPcm); nError < 0)
            return ResultFromAlsa(nError);
    }
    if (const int nError = snd_pcm_start(pPcm); nError < 0)
        return ResultFromAlsa(nError);
    {
        // The flag is cleared before the thread exists, so the thread's first check does not end
        // it at once.
        std::scoped_lock lock(capture.mutex);
        capture.bStop = false;
    }
    try {
        m_thread = std::thread(&AlsaCaptureDevice::RunCapture, m_pCapture);
    } catch (const std::system_error &) {
        std::scoped_lock lock(capture.mutex);
        capture.bStop = true;
        snd_pcm_drop(pPcm);
        return CaptureNoMemory;
    }
    return CaptureNoError;
}

// Stops capture and returns every queued header, then drops captured frames and prepares the PCM,
// so the next Start begins with empty buffers. Whenever the device is open, it returns
// CaptureNoError.
CaptureResult AlsaCaptureDevice::Reset()
{
    if (!IsOpen())
        return CaptureError;
    Capture &capture = *m_pCapture;
    {
        std::scoped_lock lock(capture.mutex);
        capture.bStop = true;
    }
    if (m_thread.joinable() && !OnCaptureThread()) {
        // The thread hands back what is queued before it ends.
        capture.Wake();
        m_thread.join();
    } else {
        // No thread to hand them back, or this is it, inside its callback: nobody may wait
        // for it here; it ends as soon as the callback returns.
        ReturnHeaders(capture);
    }
    // snd_pcm_drop discards frames not yet read and stops the PCM; the prepare makes it startable
    // again, and any error it gives is ignored.
    snd_pcm_drop(capture.pPcm.get());
    snd_pcm_prepare(capture.pPcm.get());
    return CaptureNoError;
}

// Reset runs first, so the callback gets every header back before the Close message. When called
// from the callback, the thread is detached: it ends after the callback returns and holds its own
// reference to the state. Resetting pPcm is what makes IsOpen false.
CaptureResult AlsaCaptureDevice::Close()
{
    if (!IsOpen())
        return CaptureError;
    Reset();
    if (OnCaptureThread())
        m_thread.detach();
    Capture &capture = *m_pCapture;
    capture.pPcm.reset();
    // The callback and instance are taken out before the Close message is sent, so a later
    // ReturnHeaders on this state finds no callback to call.
    const CaptureCallback fnCallback = std::exchange(capture.fnCallback, nullptr);
    void *pInstance = std::exchange(capture.pInstance, nullptr);
    if (fnCallback)
        fnCallback(CaptureMessage::Close, pInstance, nullptr);
    return CaptureNoError;
}

// Open until Close drops the PCM; the state object itself may outlive that.
bool AlsaCaptureDevice::IsOpen() const
{
    return m_pCapture && m_pCapture->pPcm;
}

// The queue is swapped out under the lock and the callbacks run without it, so a callback may call
// AddBuffer, which takes the same mutex. Headers go back in queue order.
void AlsaCaptureDevice::ReturnHeaders(Capture &capture)
{
    std::deque<CaptureHeader *> headers;
    {
        std::scoped_lock lock(capture.mutex);
        headers.swap(capture.queue);
    }
    for (CaptureHeader *pHeader : headers) {
        MarkDone(*pHeader);
        if (capture.fnCallback)
            capture.fnCallback(CaptureMessage::Data, capture.pInstance, pHeader);
    }
}

// Runs on the capture thread with its own reference to the state, so the state outlives a Close
// that detaches the thread. Descriptor 0 is the eventfd and the PCM's poll descriptors follow it;
// their count is clamped at 0 if ALSA reports an error.
void AlsaCaptureDevice::RunCapture(std::shared_ptr<Capture> pCapture)
{
    Capture &capture = *pCapture;
    snd_pcm_t *pPcm = capture.pPcm.get();
    const int nPcmFds = std::max(snd_pcm_poll_descriptors_count(pPcm), 0);
    std::vector<pollfd> fds(static_cast<size_t>(nPcmFds) + 1);
    fds[0] = { capture.wake.get(), POLLIN, 0 };
    snd_pcm_poll_descriptors(pPcm, fds.data() + 1, static_cast<unsigned>(nPcmFds));
    bool bBroken = false;

    for (;;) {
        CaptureHeader *pHeader = nullptr;
        {
            std::scoped_lock lock(capture.mutex);
            if (capture.bStop)
                break;
            // The front header is only looked at, not taken, so a Reset that comes in the meantime
            // still finds it in the queue and hands it back.
            if (!capture.queue.empty())
                pHeader = capture.queue.front();
        }
        if (pHeader && !bBroken) {
            const ReadOutcome outcome = ReadInto(pPcm, capture.nFrameBytes, *pHeader);
            if (outcome == ReadOutcome::Full) {
                {
                    std::scoped_lock lock(capture.mutex);
                    // A Reset that came during the read leaves the header queued for ReturnHeaders
                    // instead of having it handed over here.
                    if (capture.bStop)
                        break;
                    capture.queue.pop_front();
                }
                MarkDone(*pHeader);
                // A Reset or Close from inside the callback sets bStop; after it nothing here
                // may touch the PCM or a header again.
                if (capture.fnCallback)
                    capture.fnCallback(CaptureMessage::Data, capture.pInstance, pHeader);
                continue;
            }
            // A PCM that fails for good (a card unplugged) captures nothing more; the queued
            // headers wait for the Reset.
            bBroken = outcome == ReadOutcome::Broken;
        }
        // Without a header to fill, the PCM is not polled: its overrun is recovered on the
        // next read.
        const bool bPollPcm = pHeader && !bBroken;
        // With no header, or with a broken PCM, only the eventfd is polled: only AddBuffer or
        // Reset can give the loop work then.
        const nfds_t nFds = bPollPcm ? fds.size() : 1;
        ::poll(fds.data(), nFds, -1);
        // Reading clears the eventfd counter, so the next poll blocks again.
        if (fds[0].revents & POLLIN) {
            std::uint64_t nCount = 0;
            [[maybe_unused]] const ssize_t nRead =
                ::read(capture.wake.get(), &nCount, sizeof nCount);
        }
        if (bPollPcm) {
            unsigned short nEvents = 0;
            snd_pcm_poll_descriptors_revents(
                pPcm, fds.data() + 1, static_cast<unsigned>(nPcmFds), &nEvents);
        }
    }
    // The loop ends only through the stop flag, so every header still queued goes back to the
    // callback here.
    ReturnHeaders(capture);
}
