/*
 * Flushes the written file from a thread of its own, through a duplicate descriptor, and throttles
 * the writer against it. KeepPace and Drain compare the file's current size with m_nFlushedBytes
 * under m_mutex, ask for a flush through m_wake and wait on m_flushed. Run wakes on each request
 * or period and calls fdatasync outside the lock. It then records the flushed size and estimates
 * AheadBytes anew. Stop, also run by the destructor, sets m_bStop, joins the thread and reports
 * whether any flush failed.
 */
#include "engine/tasks/TWriteBehind.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often a writer held for the disk asks whether it was stopped.
constexpr int s_nStopPollMs = 20;
// A flush of less than this says more about the flush's own cost than about the disk's pace.
constexpr std::int64_t s_nMinMeasuredBytes = std::int64_t(1) << 20;

// Shared by every instance, so DiskFlushCount covers all files of the process.
std::atomic<std::uint64_t> s_nDiskFlushes { 0 };

// The hooks of the tests, read by any thread.
struct THooks
{
    std::mutex mutex;
    std::shared_ptr<const std::function<void()>> pFlush;
    std::shared_ptr<const std::function<void()>> pHeld;
};

THooks &Hooks()
{
    static THooks hooks;
    return hooks;
}

void SetHook(
    std::shared_ptr<const std::function<void()>> THooks::*pMember, std::function<void()> hook)
{
    THooks &hooks = Hooks();
    std::lock_guard lock(hooks.mutex);
    hooks.*pMember =
        hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

// The pointer is copied under the lock and the hook is called outside it. A blocking hook
// therefore holds no mutex, and a SetHook during the call cannot destroy the function it is
// running.
void CallHook(std::shared_ptr<const std::function<void()>> THooks::*pMember)
{
    THooks &hooks = Hooks();
    std::shared_ptr<const std::function<void()>> pHook;
    {
        std::lock_guard lock(hooks.mutex);
        pHook = hooks.*pMember;
    }
    if (pHook)
        (*pHook)();
}

std::int64_t SizeOf(int nDescriptor)
{
    struct stat status
    { };
    // A failed fstat reads as size 0, so the writer then sees nothing unflushed and is not held.
    return ::fstat(nDescriptor, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
}

bool Asked(const TWriteBehind::StopQuery &isStopped)
{
    return isStopped && isStopped();
}

} // namespace

std::unique_ptr<TWriteBehind> TWriteBehind::Start(const FileStream &stream)
{
    std::FILE *pFile = stream.DuplicateFile("rb");
    if (!pFile)
        return nullptr;
    return std::unique_ptr<TWriteBehind>(new TWriteBehind(pFile));
}

TWriteBehind::TWriteBehind(std::FILE *pFile)
    : m_pFile(pFile, &std::fclose)
{
    // Started in the body, after m_pFile is set, because Run reads it at once.
    m_thread = std::thread([this] { Run(); });
}

TWriteBehind::~TWriteBehind()
{
    (void)Stop();
}

void TWriteBehind::Run()
{
    const int nDescriptor = fileno(m_pFile.get());
    std::unique_lock lock(m_mutex);
    for (;;) {
        // With no request, the timeout still ends the wait, so a flush runs at least every
        // s_nPeriodMs.
        m_wake.wait_for(lock, std::chrono::milliseconds(s_nPeriodMs),
            [this] { return m_bStop || m_bFlushWanted; });
        if (m_bStop)
            return;
        m_bFlushWanted = false;
        const std::int64_t nFlushedBefore = m_nFlushedBytes;
        lock.unlock();
        CallHook(&THooks::pFlush);
        // Taken before the flush: what is written while it runs may not be on the disk yet.
        const std::int64_t nMark = SizeOf(nDescriptor);
        const auto start = std::chrono::steady_clock::now();
        CountDiskFlush();
        // EINVAL and EROFS come from files that cannot be synced at all, so they are not recorded
        // as failures.
        if (::fdatasync(nDescriptor) != 0 && errno != EINVAL && errno != EROFS)
            m_bFailed = true;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        lock.lock();
        // A failed flush counts as done too: the writer goes on, and Stop reports the failure.
        m_nFlushedBytes = std::max(m_nFlushedBytes, nMark);
        const std::int64_t nBytes = nMark - nFlushedBefore;
        // Example: 8 MiB flushed in 0.25 s is 32 MiB per second, so 16 MiB may stay ahead, within
        // the 4 … 64 MiB bounds.
        if (nBytes >= s_nMinMeasuredBytes && elapsed.count() > 0)
            m_nAheadBytes = std::clamp(static_cast<std::int64_t>(nBytes / elapsed.count() / 2),
                s_nMinAheadBytes, s_nMaxAheadBytes);
        m_flushed.notify_all();
    }
}

std::int64_t TWriteBehind::WrittenBytes() const
{
    return SizeOf(fileno(m_pFile.get()));
}

std::int64_t TWriteBehind::AheadBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_nAheadBytes;
}

bool TWriteBehind::WaitForDisk(std::int64_t nAllowed, const StopQuery &isStopped)
{
    if (Asked(isStopped))
        return false;
    // The size is taken once: later writes are not waited for, and the loop ends once a flush
    // covers this size.
    const std::int64_t nWritten = WrittenBytes();
    std::unique_lock lock(m_mutex);
    bool bHeld = false;
    // A stopped flusher ends the wait at once, since no further flush would come.
    while (!m_bStop && nWritten - m_nFlushedBytes > std::max<std::int64_t>(nAllowed, 0)) {
        m_bFlushWanted = true;
        m_wake.notify_all();
        if (!bHeld) {
            bHeld = true;
            lock.unlock();
            CallHook(&THooks::pHeld);
            lock.lock();
        }
        m_flushed.wait_for(lock, std::chrono::milliseconds(s_nStopPollMs));
        // The lock is released before isStopped is asked, so a slow query never blocks Run.
        lock.unlock();
        if (Asked(isStopped))
            return false;
        lock.lock();
    }
    // The next flush starts early, so that it runs while the writer goes on.
    if (nWritten - m_nFlushedBytes > m_nAheadBytes / 2 && !m_bFlushWanted) {
        // Example: with 16 MiB allowed ahead, 9 MiB unflushed is over half, so a flush is asked
        // for without waiting.
        m_bFlushWanted = true;
        m_wake.notify_all();
    }
    return true;
}

bool TWriteBehind::KeepPace(const StopQuery &isStopped)
{
    return WaitForDisk(AheadBytes(), isStopped);
}

bool TWriteBehind::Drain(const StopQuery &isStopped)
{
    return WaitForDisk(0, isStopped);
}

bool TWriteBehind::Stop()
{
    // joinable makes a second call, such as the destructor's after an explicit Stop, skip the
    // join; m_bFailed still answers.
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    return !m_bFailed;
}

std::uint64_t TWriteBehind::DiskFlushCount()
{
    return s_nDiskFlushes.load(std::memory_order_relaxed);
}

void TWriteBehind::CountDiskFlush()
{
    s_nDiskFlushes.fetch_add(1, std::memory_order_relaxed);
}

void TWriteBehind::SetFlushHookForTests(std::function<void()> hook)
{
    SetHook(&THooks::pFlush, std::move(hook));
}

void TWriteBehind::SetHeldHookForTests(std::function<void()> hook)
{
    SetHook(&THooks::pHeld, std::move(hook));
}
