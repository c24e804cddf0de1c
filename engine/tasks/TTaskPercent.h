#pragma once

#include "engine/tasks/TTask.h"

#include <atomic>
#include <cstdint>
#include <string>

// Base of the tasks whose progress is a percentage (the import, export and conversion tasks):
// Prepare sets the total to 100, done runs from 0 to 100, and IsDone is done >= total. It also
// holds the one failure convention of these tasks: Fail keeps the first failure's text as the
// task's own, hands it to the engine as its status (which ends the chain after this task) and
// posts progress; later failures of the same run change nothing.
// Built on the user-interface thread; Prepare runs under the engine's lock on the adding
// thread, the rest on the worker; the unit counts may be read from any thread.
class TTaskPercent : public TTask
{
public:
    static constexpr std::int32_t s_nTotalUnits = 100;

    // Sets the total; a subclass that overrides it calls this one.
    void Prepare() override;
    [[nodiscard]] std::int32_t GetTotal() const final { return m_nTotal; }
    [[nodiscard]] std::int32_t GetDone() const final { return m_nDone; }
    [[nodiscard]] bool IsDone() const final { return m_nDone >= m_nTotal; }

    // 100 × nPart ÷ nWhole, truncated, within 0 … 100; 0 when nWhole is not positive.
    [[nodiscard]] static std::int32_t Percent(std::int64_t nPart, std::int64_t nWhole);

protected:
    // Done becomes nDone, kept within 0 … total.
    void SetDone(std::int32_t nDone);
    // The share of the work done, short of the total however much is done: the result is not
    // in place until Complete says so.
    void SetDone(std::int64_t nPart, std::int64_t nWhole);
    // Done = total, posting progress when it was lower: the end of a successful run, once its
    // file is in place.
    void Complete();

    // The first failure of the run, as described above.
    void Fail(const std::string &text);
    [[nodiscard]] bool HasFailed() const { return !m_strError.empty(); }
    [[nodiscard]] const std::string &GetError() const { return m_strError; }
    // Forgets the failure and the progress of an earlier run, at the start of DoTask.
    void ResetRun();

private:
    // Written on the worker only.
    std::string m_strError;
    std::atomic<std::int32_t> m_nTotal { 0 };
    std::atomic<std::int32_t> m_nDone { 0 };
};
