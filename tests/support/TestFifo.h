#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO for code that must never wait on one. When the code under test is still waiting
// after the time given, the watchdog opens the FIFO's other end itself, which ends any open
// or read that waits there: the test then fails on Rescued() instead of hanging.
class TestFifo
{
public:
    explicit TestFifo(std::string strPath, std::chrono::seconds timeout = std::chrono::seconds(20))
        : m_strPath(std::move(strPath))
    {
        m_bMade = ::mkfifo(m_strPath.c_str(), 0600) == 0;
        m_watchdog = std::thread([this, timeout] {
            std::unique_lock lock(m_mutex);
            if (m_stopped.wait_for(lock, timeout, [this] { return m_bStop; }))
                return;
            m_bRescued = true;
            // Read and write at once: a waiting reader and a waiting writer both go on; the
            // writer this leaves behind is gone again at once, so a waiting read sees the end.
            const int nDescriptor = ::open(m_strPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (nDescriptor >= 0)
                ::close(nDescriptor);
        });
    }
    ~TestFifo()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_stopped.notify_all();
        m_watchdog.join();
    }

    TestFifo(const TestFifo &) = delete;
    TestFifo &operator=(const TestFifo &) = delete;

    [[nodiscard]] bool Made() const { return m_bMade; }
    [[nodiscard]] bool Rescued() const
    {
        std::lock_guard lock(m_mutex);
        return m_bRescued;
    }
    [[nodiscard]] const std::string &Path() const { return m_strPath; }

private:
    std::string m_strPath;
    bool m_bMade = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_bStop = false;
    bool m_bRescued = false;
    std::thread m_watchdog;
};
