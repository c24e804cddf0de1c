#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class AlsaPlayerWaveFile;
struct _snd_pcm;

// One playback: a PCM opened for it and a thread that feeds it frames nFrom to nEnd - 1 of the
// file, scaled by the volume word, and then lets the device play out what it holds. The thread
// alone touches the PCM and closes it before the run counts as finished. Created, asked and
// destroyed on one thread (the user-interface thread); the file and the volume outlive the run.
class AlsaPlayerRun
{
public:
    // Empty, with dwError set, when the PCM cannot be opened or set to the track format.
    [[nodiscard]] static std::unique_ptr<AlsaPlayerRun> Start(const std::string &strPcmName,
        const AlsaPlayerWaveFile &file, const std::atomic<uint32_t> &dwVolume, int64_t nFrom,
        int64_t nEnd, uint32_t &dwError);

    AlsaPlayerRun(const AlsaPlayerRun &) = delete;
    AlsaPlayerRun &operator=(const AlsaPlayerRun &) = delete;
    // Stops playback at once and waits for the thread.
    ~AlsaPlayerRun();

    [[nodiscard]] bool IsFinished() const { return m_bFinished; }
    // The frame being heard: nFrom plus the frames written minus the PCM's delay.
    [[nodiscard]] int64_t Position() const { return m_nPosition; }

private:
    AlsaPlayerRun(const AlsaPlayerWaveFile &file, const std::atomic<uint32_t> &dwVolume,
        int64_t nFrom, int64_t nEnd);

    void Feed(_snd_pcm *pPcm);
    void PublishPosition(_snd_pcm *pPcm, int64_t nWritten);
    [[nodiscard]] bool StopRequested();
    // Waits up to nMilliseconds; true when a stop was asked for.
    [[nodiscard]] bool WaitForStop(int nMilliseconds);

    const AlsaPlayerWaveFile &m_file;
    const std::atomic<uint32_t> &m_dwVolume;
    const int64_t m_nFrom;
    const int64_t m_nEnd;

    std::atomic<int64_t> m_nPosition;
    std::atomic<bool> m_bFinished = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStop = false; // under m_mutex
    std::thread m_thread;
};
