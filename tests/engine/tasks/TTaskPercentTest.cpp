/*
 * Tests TTaskPercent's static Percent and its done/total counting. ScriptedPercentTask makes the
 * protected steps public and runs a lambda as DoTask, so each test drives the steps in a chosen
 * order while a ChainRunner runs it. The checks cover the clamping of done to the total, a total
 * that becomes 100 only once the task is added to a chain, and a failure that keeps the first
 * message, posts progress and stops the tasks after it.
 */
#include "engine/tasks/TTaskPercent.h"

#include "tests/engine/tasks/ChainRunner.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Runs a script of the base class's protected steps as its work.
class ScriptedPercentTask : public TTaskPercent
{
public:
    // The script receives the task itself, so it can call the protected steps that the
    // using-declarations make public.
    explicit ScriptedPercentTask(std::function<void(ScriptedPercentTask &)> script)
        : m_script(std::move(script))
    { }
    void DoTask() override { m_script(*this); }

    using TTaskPercent::Complete;
    using TTaskPercent::Fail;
    using TTaskPercent::GetError;
    using TTaskPercent::HasFailed;
    using TTaskPercent::SetDone;

private:
    std::function<void(ScriptedPercentTask &)> m_script;
};

// Rows expect part*100/whole rounded down and kept within 0 to 100, for example 2 of 3 is 66 and
// 300 of 200 is 100. A whole of zero or less gives 0. The last row gives 99, although
// (nHuge-1)*100 would not fit in 64 bits.
TEST(TTaskPercent, PercentTruncatesAndStaysWithinTheTotal)
{
    struct Row
    {
        std::int64_t nPart;
        std::int64_t nWhole;
        std::int32_t nExpected;
    };
    constexpr std::int64_t nHuge = std::numeric_limits<std::int64_t>::max();
    for (const Row &row : { Row { 0, 10, 0 }, Row { 1, 3, 33 }, Row { 2, 3, 66 },
             Row { 199, 200, 99 }, Row { 200, 200, 100 }, Row { 300, 200, 100 }, Row { -5, 200, 0 },
             Row { 5, 0, 0 }, Row { 5, -1, 0 }, Row { nHuge - 1, nHuge, 99 } })
        EXPECT_EQ(TTaskPercent::Percent(row.nPart, row.nWhole), row.nExpected)
            << row.nPart << " of " << row.nWhole;
}

TEST(TTaskPercent, CountsToOneHundredOnceAdded)
{
    ChainRunner chain;
    std::int32_t nDoneDuringRun = -1;
    ZBaseObjectTypedPtr<ScriptedPercentTask> pTask(
        new ScriptedPercentTask([&](ScriptedPercentTask &task) {
            // 250 is above the total of 100, so GetDone reads back 100.
            task.SetDone(250);
            nDoneDuringRun = task.GetDone();
            task.SetDone(-3);
            // One part of four sets done to 25, which is not yet complete.
            task.SetDone(std::int64_t(1), std::int64_t(4));
            EXPECT_FALSE(task.IsDone());
            task.Complete();
        }));
    // The total is 0 until the task is added to a chain.
    EXPECT_EQ(pTask->GetTotal(), 0);
    chain.Add(pTask.get());
    EXPECT_EQ(pTask->GetTotal(), 100);
    EXPECT_EQ(chain.Run(), "");
    // The value is caught inside the run, before later SetDone calls change it.
    EXPECT_EQ(nDoneDuringRun, 100) << "never above the total";
    EXPECT_EQ(pTask->GetDone(), 100);
    EXPECT_TRUE(pTask->IsDone());
}

TEST(TTaskPercent, FirstFailureIsTheStatusAndEndsTheChain)
{
    ChainRunner chain;
    bool bLaterRan = false;
    ZBaseObjectTypedPtr<ScriptedPercentTask> pTask(
        new ScriptedPercentTask([](ScriptedPercentTask &task) {
            EXPECT_FALSE(task.HasFailed());
            // Only the first Fail message is kept; the second still counts as a failure but does
            // not replace the message.
            task.Fail("Error reading data from source");
            task.Fail("Error writing data to destination");
            EXPECT_TRUE(task.HasFailed());
            EXPECT_EQ(task.GetError(), "Error reading data from source");
        }));
    chain.Add(pTask.get());
    chain.Add(new ScriptedPercentTask([&](ScriptedPercentTask &) { bLaterRan = true; }));
    // The counter is read before the run so that only this run's progress posts are counted.
    const int nProgressBefore = chain.counter.nProgress;
    EXPECT_EQ(chain.Run(), "Error reading data from source");
    // The failure status stops the chain, so the second task's script never runs.
    EXPECT_FALSE(bLaterRan);
    EXPECT_GE(chain.counter.nProgress - nProgressBefore, 2) << "each failure posts progress";
    // A failed task is not marked done.
    EXPECT_FALSE(pTask->IsDone());
}

} // namespace
