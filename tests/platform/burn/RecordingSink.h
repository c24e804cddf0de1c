#pragma once

#include "platform/burn/DiscMasterProgressEvents.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// A progress sink that writes down every callback as a line ("track 0/2", "block 75/150",
// "add 1/3", "preparing", "closing", "complete 0x00000000"), and can ask for a cancel. Safe to
// read from another thread while a recording runs.
class RecordingSink final : public DiscMasterProgressEvents
{
public:
    std::atomic<bool> bCancel = false;

    [[nodiscard]] std::vector<std::string> Events() const
    {
        std::scoped_lock lock(m_mutex);
        return m_vEvents;
    }
    // Only the lines that start with the prefix.
    [[nodiscard]] std::vector<std::string> Events(const std::string &strPrefix) const
    {
        std::vector<std::string> vMatching;
        for (const std::string &strEvent : Events()) {
            if (strEvent.starts_with(strPrefix))
                vMatching.push_back(strEvent);
        }
        return vMatching;
    }
    // Waits until a line with the prefix has been written.
    void WaitFor(const std::string &strPrefix) const
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] {
            return std::any_of(m_vEvents.begin(), m_vEvents.end(),
                [&](const std::string &strEvent) { return strEvent.starts_with(strPrefix); });
        });
    }

    bool QueryCancel() override { return bCancel; }
    void NotifyPnPActivity() override { Add("pnp"); }
    void NotifyAddProgress(std::int32_t nCompleted, std::int32_t nTotal) override
    {
        Add("add " + std::to_string(nCompleted) + "/" + std::to_string(nTotal));
    }
    void NotifyBlockProgress(std::int32_t nCompleted, std::int32_t nTotal) override
    {
        Add("block " + std::to_string(nCompleted) + "/" + std::to_string(nTotal));
    }
    void NotifyTrackProgress(std::int32_t nCurrent, std::int32_t nTotal) override
    {
        Add("track " + std::to_string(nCurrent) + "/" + std::to_string(nTotal));
    }
    void NotifyPreparingBurn(std::int32_t) override { Add("preparing"); }
    void NotifyClosingDisc(std::int32_t) override { Add("closing"); }
    void NotifyBurnComplete(DiscResult nStatus) override { Add("complete " + Hex(nStatus)); }
    void NotifyEraseComplete(DiscResult nStatus) override { Add("erase " + Hex(nStatus)); }

    static std::string Hex(DiscResult nStatus)
    {
        char szText[16];
        std::snprintf(szText, sizeof szText, "0x%08X", nStatus);
        return szText;
    }

private:
    void Add(std::string strEvent)
    {
        {
            std::scoped_lock lock(m_mutex);
            m_vEvents.push_back(std::move(strEvent));
        }
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_vEvents;
};
