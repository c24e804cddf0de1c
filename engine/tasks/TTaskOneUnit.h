#pragma once

#include "engine/tasks/TTask.h"

#include <atomic>
#include <cstdint>

// Base of the one-shot file tasks: one unit of work, done once the task has succeeded.
class TTaskOneUnit : public TTask
{
public:
    [[nodiscard]] std::int32_t GetTotal() const override { return 1; }
    [[nodiscard]] std::int32_t GetDone() const override { return m_nDone; }
    [[nodiscard]] bool IsDone() const override { return m_nDone >= 1; }

protected:
    void SetDone() { m_nDone = 1; }

private:
    std::atomic<std::int32_t> m_nDone { 0 };
};
