/*
 * Runs one capture session. StartRecording opens a device from the factory with the track format
 * and the static callback, then prepares and queues every buffer and starts the device. For each
 * filled buffer the device's thread calls WaveInCallback, and QueueFilledBuffer copies the
 * recorded bytes into m_qFilled and parks the header in m_qReturned, both under m_csLock. The
 * owner's GetBuffer takes the oldest copy and gives one parked header back to the device, so
 * headers return to the device only as copies are taken. StopRecording resets and closes the
 * device before it empties both queues.
 */
#include "app/TWaverIn.h"

#include "engine/base/ZAutoLock.h"
#include "platform/ui/AppMessageIds.h"

#include <QCoreApplication>
#include <QThread>

#include <new>
#include <utility>

namespace {

// Every loop indexes m_aHeaders by i below BufferCount, so this count must not exceed that array's
// eight entries.
constexpr std::size_t BufferCount = 8;
// At the track rate of 176,400 bytes a second, one buffer holds about 93 ms of sound.
constexpr std::size_t BufferBytes = 16384;

CaptureFormat TrackFormat()
{
    CaptureFormat format;
    format.nFormatTag = CaptureFormatPcm;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.nBitsPerSample = 16;
    // With 2 channels of 16 bits, nBlockAlign is 2 * 2 = 4 bytes a frame, and nAvgBytesPerSec is
    // 44100 * 4 = 176,400.
    format.nBlockAlign = static_cast<std::uint16_t>(format.nChannels * (format.nBitsPerSample / 8));
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.nExtraSize = 0;
    return format;
}

// This is true when there is no application object yet. It is marked maybe_unused because Q_ASSERT
// compiles to nothing in release builds.
[[maybe_unused]] bool OnOwnerThread()
{
    return !QCoreApplication::instance()
        || QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The reference the callback holds on its recorder.
class CallbackReference
{
public:
    // The pointer is kept only when TryAddRef succeeds. Otherwise get() is null and the destructor
    // releases nothing.
    explicit CallbackReference(TWaverIn *pRecorder)
        : m_pRecorder(pRecorder && pRecorder->TryAddRef() ? pRecorder : nullptr)
    { }
    // If this releases the last reference, the recorder is destroyed here, on the device's thread.
    ~CallbackReference()
    {
        if (m_pRecorder)
            m_pRecorder->Release();
    }
    // A copy would call Release twice for a single TryAddRef.
    CallbackReference(const CallbackReference &) = delete;
    CallbackReference &operator=(const CallbackReference &) = delete;

    [[nodiscard]] TWaverIn *get() const { return m_pRecorder; }

private:
    TWaverIn *m_pRecorder;
};

} // namespace

TWaverIn::TWaverIn(WindowHandle hOwner, CaptureDeviceFactory fnCreateDevice)
    : m_wfxFormat(TrackFormat())
    , m_hOwner(hOwner)
    , m_fnCreateDevice(std::move(fnCreateDevice))
{ }

TWaverIn::~TWaverIn()
{
    StopRecording();
}

bool TWaverIn::StartRecording(QString &strError, int nDevice)
{
    Q_ASSERT(OnOwnerThread());
    StopRecording();
    m_aHeaders.fill(CaptureHeader {});

    std::shared_ptr<CaptureDevice> pDevice = m_fnCreateDevice ? m_fnCreateDevice() : nullptr;
    // The instance is passed as ZBaseObject* because WaveInCallback casts the void pointer back to
    // exactly that type before its dynamic_cast.
    const CaptureResult nOpen = pDevice ? pDevice->Open(nDevice, m_wfxFormat,
                                    &TWaverIn::WaveInCallback, static_cast<ZBaseObject *>(this))
                                        : CaptureError;
    if (nOpen != CaptureNoError) {
        strError = QString::asprintf("Can't open WAVE In Device! -- %08X", nOpen);
        return true;
    }
    // The device is stored before any later step can fail, so the next StopRecording, from the
    // destructor or the next start, still resets and closes it.
    m_hWaveIn = std::move(pDevice);

    try {
        m_vBuffers.clear();
        // The device is given pointers into these inner vectors, so none of them may be resized
        // until StopRecording has closed the device.
        m_vBuffers.resize(BufferCount);
        for (std::size_t i = 0; i < BufferCount; ++i) {
            m_vBuffers[i].resize(BufferBytes);
            m_aHeaders[i] = CaptureHeader {};
            m_aHeaders[i].pData = m_vBuffers[i].data();
            m_aHeaders[i].nBufferLength = static_cast<std::uint32_t>(m_vBuffers[i].size());
        }
    } catch (const std::bad_alloc &) {
        strError = QStringLiteral("Can't allocate memory for WAVE buffer!");
        return true;
    }

    // Every header is prepared before any one of them is queued.
    for (CaptureHeader &header : m_aHeaders) {
        if (const CaptureResult nResult = m_hWaveIn->PrepareHeader(header);
            nResult != CaptureNoError) {
            strError = QString::asprintf("Error preparing wave header 1 -- %08X", nResult);
            return true;
        }
    }
    for (std::size_t i = 0; i < BufferCount; ++i) {
        if (const CaptureResult nResult = m_hWaveIn->AddBuffer(m_aHeaders[i]);
            nResult != CaptureNoError) {
            strError = QString::asprintf(
                "Error queueing wave header %d -- %08X", static_cast<int>(i), nResult);
            return true;
        }
    }
    if (const CaptureResult nResult = m_hWaveIn->Start(); nResult != CaptureNoError) {
        strError = QString::asprintf("Error starting record -- %08X", nResult);
        return true;
    }
    // This is set only after Start succeeds, so every failure path leaves it false.
    m_bRunning = true;
    return false;
}

void TWaverIn::StopRecording()
{
    // It is cleared first so that IsRunning already reads false during the teardown.
    m_bRunning = false;
    // The device may call back during the reset, so no lock is held until the drain.
    if (m_hWaveIn) {
        // Reset hands the queued buffers back through the callback. Only after that are the
        // headers unprepared, in reverse order, and the device closed.
        m_hWaveIn->Reset();
        for (auto it = m_aHeaders.rbegin(); it != m_aHeaders.rend(); ++it)
            m_hWaveIn->UnprepareHeader(*it);
        m_hWaveIn->Close();
    }
    m_hWaveIn.reset();

    // The parked headers point into m_vBuffers. Clearing them keeps GetBuffer from queueing one on
    // a device that no longer exists.
    ZAutoLock lock(m_csLock);
    m_qFilled.clear();
    m_qReturned.clear();
}

std::unique_ptr<std::vector<std::uint8_t>> TWaverIn::GetBuffer()
{
    Q_ASSERT(OnOwnerThread());
    ZAutoLock lock(m_csLock);
    if (!m_qReturned.empty()) {
        CaptureHeader *pHeader = m_qReturned.front();
        m_qReturned.pop_front();
        // With no device open, the parked header is dropped instead of requeued.
        if (m_hWaveIn)
            m_hWaveIn->AddBuffer(*pHeader);
    }
    if (m_qFilled.empty())
        return nullptr;
    std::unique_ptr<std::vector<std::uint8_t>> pCopy = std::move(m_qFilled.front());
    m_qFilled.pop_front();
    return pCopy;
}

bool TWaverIn::HasBuffers()
{
    ZAutoLock lock(m_csLock);
    return !m_qFilled.empty();
}

void TWaverIn::WaveInCallback(CaptureMessage nMessage, void *pInstance, CaptureHeader *pHeader)
{
    // Every message other than Data is ignored, and so is a null header.
    if (nMessage != CaptureMessage::Data || !pHeader)
        return;
    // A recorder whose last reference is gone is being destroyed (its stop makes the device
    // hand back its headers): it must not be revived and freed a second time.
    const CallbackReference reference(
        dynamic_cast<TWaverIn *>(static_cast<ZBaseObject *>(pInstance)));
    if (!reference.get())
        return;
    // An empty buffer is neither copied nor posted.
    if (pHeader->nBytesRecorded == 0)
        return;
    reference.get()->QueueFilledBuffer(pHeader);
}

void TWaverIn::QueueFilledBuffer(CaptureHeader *pHeader)
{
    try {
        // The copy is made before the lock is taken, which keeps the critical section short. A
        // bad_alloc thrown here lands in the catch below.
        auto pCopy = std::make_unique<std::vector<std::uint8_t>>(
            pHeader->pData, pHeader->pData + pHeader->nBytesRecorded);
        std::size_t nQueued = 0;
        {
            ZAutoLock lock(m_csLock);
            m_qFilled.push_back(std::move(pCopy));
            // The queue length is read while still under the lock and posted as the message's
            // LParam.
            nQueued = m_qFilled.size();
            m_qReturned.push_back(pHeader);
        }
        PostAppMessage(m_hOwner, WM_WAVERIN_BUFFER, 0, static_cast<LParam>(nQueued));
    } catch (...) {
        // The buffer is lost to the circulation; capture goes on with the others.
    }
}
