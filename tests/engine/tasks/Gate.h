#pragma once

#include <condition_variable>
#include <mutex>

// Holds worker threads until the test opens it; opens once, and waits do not time out.
class Gate
{
public:
    void Open()
    {
        {
            std::scoped_lock lock(m_mutex);
            m_bOpen = true;
        }
        m_opened.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_bOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_bOpen = false;
};
