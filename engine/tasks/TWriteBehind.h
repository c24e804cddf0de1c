#pragma once

#include "engine/base/FileStream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Hands what is written to a file to the disk from a thread of its own, and holds the writer
// back so that what is not yet on the disk stays within AheadBytes(): about half a second of
// the disk's pace, never less than a few megabytes. Without the hold the whole output could sit
// in memory, the progress shown would be the page cache's, and the last flush before a file is
// put in place would take as long as the whole write-out, deaf to Cancel. Every wait for the
// disk asks the writer's stop question between its pieces.
// The writer's thread calls everything but the flush hook; the flushing thread is owned here.
class TWriteBehind
{
public:
    using StopQuery = std::function<bool()>;

    // What may stay unflushed before the disk's pace is known, and the bounds of that pace's
    // half second.
    static constexpr std::int64_t s_nMinAheadBytes = std::int64_t(4) << 20;
    static constexpr std::int64_t s_nMaxAheadBytes = std::int64_t(64) << 20;
    static constexpr int s_nPeriodMs = 100;

    // Null when no descriptor of the file's own can be had: the caller then flushes everything
    // itself, as before a flush behind existed.
    [[nodiscard]] static std::unique_ptr<TWriteBehind> Start(const FileStream &stream);
    ~TWriteBehind();

    TWriteBehind(const TWriteBehind &) = delete;
    TWriteBehind &operator=(const TWriteBehind &) = delete;

    // Waits while more than AheadBytes() of what was written are not yet on the disk. False
    // when isStopped answers true, at once or during the wait.
    [[nodiscard]] bool KeepPace(const StopQuery &isStopped);
    // Waits until everything written so far is on the disk, in pieces of one flush each. False
    // when isStopped answers true first.
    [[nodiscard]] bool Drain(const StopQuery &isStopped);
    // Ends the flushing, once; false when one of its flushes failed.
    [[nodiscard]] bool Stop();

    [[nodiscard]] std::int64_t AheadBytes() const;

    // Flushes to the disk that files of this process have asked for so far, from any thread.
    [[nodiscard]] static std::uint64_t DiskFlushCount();
    static void CountDiskFlush();

    // For tests: called on the flushing thread before each of its flushes; it may block, as a
    // slow disk would. Empty to remove.
    static void SetFlushHookForTests(std::function<void()> hook);
    // For tests: called on the writer's thread each time it starts to wait for the disk.
    static void SetHeldHookForTests(std::function<void()> hook);

private:
    explicit TWriteBehind(std::FILE *pFile);
    void Run();
    // Waits until no more than nAllowed bytes are unflushed; false when stopped first.
    bool WaitForDisk(std::int64_t nAllowed, const StopQuery &isStopped);
    [[nodiscard]] std::int64_t WrittenBytes() const;

    // A descriptor of the file's own: flush failures are kept in m_bFailed, as the kernel
    // reports each only once.
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> m_pFile;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_flushed;
    bool m_bStop = false;
    bool m_bFlushWanted = false;
    // The file's size when the last finished flush began: what is surely on the disk.
    std::int64_t m_nFlushedBytes = 0;
    std::int64_t m_nAheadBytes = s_nMinAheadBytes;
    std::atomic<bool> m_bFailed { false };
    std::thread m_thread;
};
