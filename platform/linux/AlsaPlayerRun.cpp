/*
 * Feeds frames of a wave file to an ALSA playback PCM on a worker thread. Start opens and
 * configures the PCM on the caller's thread, so failures are reported at once. It then moves the
 * handle into the thread, which runs Feed, closes the PCM and marks the run finished. Feed reads
 * chunks, scales them by the current volume, writes them without blocking, publishes the heard
 * position and finally waits for the device to play out. A stop request goes through m_bStop under
 * m_mutex, and m_wake cuts the drain waits short so the destructor's join returns soon.
 */
#include "platform/linux/AlsaPlayerRun.h"

#include "platform/audio/PlayerError.h"
#include "platform/linux/AlsaPlayerWaveFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include <alsa/asoundlib.h>

namespace {

struct PcmCloser
{
    void operator()(snd_pcm_t *pPcm) const { snd_pcm_close(pPcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

// Small enough that a volume change is heard soon, as the volume is applied when frames are read.
constexpr int64_t s_nChunkFrames = 1024;
// The buffer latency asked of snd_pcm_set_params, 100 ms.
constexpr unsigned s_nLatencyMicroseconds = 100000;
// How long one wait lasts while the buffer is full or draining. A stop during a full-buffer wait
// is noticed only after this.
constexpr int s_nWaitMilliseconds = 20;

// Scales each channel by its 16-bit word of the wave-out volume (0xFFFF = unchanged).
void ApplyVolume(int16_t *pSamples, int64_t nFrames, uint32_t dwVolume)
{
    // Full volume on both channels skips the loop.
    if (dwVolume == 0xFFFFFFFF)
        return;
    // The low word scales left and the high word right. With 0x8000FFFF, left is unchanged and a
    // right sample of 1000 becomes 1000 * 32768 / 65535 = 500. The product stays within int32.
    const int32_t nLeft = int32_t(dwVolume & 0xFFFF);
    const int32_t nRight = int32_t(dwVolume >> 16);
    for (int64_t i = 0; i < nFrames; ++i) {
        pSamples[2 * i] = int16_t(pSamples[2 * i] * nLeft / 0xFFFF);
        pSamples[2 * i + 1] = int16_t(pSamples[2 * i + 1] * nRight / 0xFFFF);
    }
}

} // namespace

std::unique_ptr<AlsaPlayerRun> AlsaPlayerRun::Start(const std::string &strPcmName,
    const AlsaPlayerWaveFile &file, const std::atomic<uint32_t> &dwVolume, int64_t nFrom,
    int64_t nEnd, uint32_t &dwError)
{
    // Non-blocking, so that a device in use by someone else fails here instead of hanging.
    snd_pcm_t *pRawPcm = nullptr;
    if (snd_pcm_open(&pRawPcm, strPcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        dwError = PlayerError::DeviceNotOpened;
        return nullptr;
    }
    PcmHandle pPcm(pRawPcm);
    // Fixed to 16-bit stereo at 44100 Hz, which is the only format the wave file accepts. The 1
    // allows ALSA to resample.
    if (snd_pcm_set_params(pPcm.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
            44100, 1, s_nLatencyMicroseconds)
        < 0) {
        dwError = PlayerError::DeviceNotOpened;
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<AlsaPlayerRun> pRun(new AlsaPlayerRun(file, dwVolume, nFrom, nEnd));
    AlsaPlayerRun *pSelf = pRun.get();
    // Only the thread owns the PCM. It closes the PCM before setting m_bFinished, so a finished
    // run no longer holds the device. pSelf stays valid because the destructor joins before any
    // member is destroyed.
    pRun->m_thread = std::thread([pSelf, pPcm = std::move(pPcm)]() mutable {
        pSelf->Feed(pPcm.get());
        pPcm.reset();
        pSelf->m_bFinished = true;
    });
    dwError = 0;
    return pRun;
}

AlsaPlayerRun::AlsaPlayerRun(const AlsaPlayerWaveFile &file, const std::atomic<uint32_t> &dwVolume,
    int64_t nFrom, int64_t nEnd)
    : m_file(file)
    , m_dwVolume(dwVolume)
    , m_nFrom(nFrom)
    , m_nEnd(nEnd)
    , m_nPosition(nFrom)
{ }

AlsaPlayerRun::~AlsaPlayerRun()
{
    {
        // Setting the flag under the mutex before notifying keeps a WaitForStop from missing the
        // wake-up.
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void AlsaPlayerRun::Feed(snd_pcm_t *pPcm)
{
    // Interleaved stereo needs two samples per frame.
    std::vector<int16_t> vBuffer(size_t(s_nChunkFrames) * 2);
    int64_t nNext = m_nFrom; // next frame to read from the file
    int64_t nWritten = 0;
    const int16_t *pPending = nullptr;
    int64_t nPending = 0;
    while (!StopRequested()) {
        // A new chunk is read only after the previous one is fully written. Partial writes
        // continue from pPending.
        if (nPending == 0) {
            const int64_t nRead =
                m_file.ReadFrames(nNext, std::min(s_nChunkFrames, m_nEnd - nNext), vBuffer.data());
            if (nRead <= 0)
                break;
            // The volume is read once per chunk, so a change reaches frames not yet read.
            ApplyVolume(vBuffer.data(), nRead, m_dwVolume);
            nNext += nRead;
            pPending = vBuffer.data();
            nPending = nRead;
        }
        const snd_pcm_sframes_t nDone = snd_pcm_writei(pPcm, pPending, snd_pcm_uframes_t(nPending));
        // A full buffer waits up to 20 ms for room. If neither the wait nor recovery succeeds, the
        // thread ends, and the run becomes finished with its last published position.
        if (nDone == -EAGAIN) {
            const int nWait = snd_pcm_wait(pPcm, s_nWaitMilliseconds);
            if (nWait < 0 && snd_pcm_recover(pPcm, nWait, 1) < 0)
                return;
        } else if (nDone < 0) {
            // Errors such as an underrun are recovered silently. An unrecoverable one ends the
            // thread.
            if (snd_pcm_recover(pPcm, int(nDone), 1) < 0)
                return;
        } else {
            nWritten += nDone;
            // The pointer advances by two samples for each frame written.
            pPending += nDone * 2;
            nPending -= nDone;
        }
        // The position is published after waits too, so it keeps moving while the buffer is full.
        PublishPosition(pPcm, nWritten);
    }
    // On a stop request, the drain and the final position are skipped.
    if (StopRequested())
        return;

    // A sound shorter than the start threshold has not started yet.
    if (snd_pcm_state(pPcm) == SND_PCM_STATE_PREPARED && nWritten > 0)
        snd_pcm_start(pPcm);
    snd_pcm_sframes_t nDelay = 0;
    // While frames remain queued, the position keeps being published in 20 ms steps, and a stop
    // returns at once.
    while (snd_pcm_state(pPcm) == SND_PCM_STATE_RUNNING && snd_pcm_delay(pPcm, &nDelay) == 0
        && nDelay > 0) {
        PublishPosition(pPcm, nWritten);
        if (WaitForStop(s_nWaitMilliseconds))
            return;
    }
    // After draining, the position is exact; for example, nFrom 100 with 900 frames written gives
    // 1000.
    m_nPosition = m_nFrom + nWritten;
}

void AlsaPlayerRun::PublishPosition(snd_pcm_t *pPcm, int64_t nWritten)
{
    snd_pcm_sframes_t nDelay = 0;
    // The clamp keeps the position between nFrom and the frames written. For example, 4096 written
    // with a delay of 1000 gives nFrom + 3096, and a delay larger than 4096 gives nFrom.
    if (snd_pcm_delay(pPcm, &nDelay) == 0)
        m_nPosition = m_nFrom + std::clamp<int64_t>(nWritten - nDelay, 0, nWritten);
}

bool AlsaPlayerRun::StopRequested()
{
    std::lock_guard lock(m_mutex);
    return m_bStop;
}

bool AlsaPlayerRun::WaitForStop(int nMilliseconds)
{
    std::unique_lock lock(m_mutex);
    // If a stop is already set, the predicate returns true at once; otherwise the result is false
    // after the timeout.
    return m_wake.wait_for(
        lock, std::chrono::milliseconds(nMilliseconds), [this] { return m_bStop; });
}
