/*
 * Tests a Qt dialog that runs a chain of tasks with a progress bar. Execute returns 1 when the
 * chain succeeds or is empty, and 2 when a task fails or the user cancels. A failure shows one
 * notification box with the status HTML-escaped. A cancel, by button or by reject, returns at once
 * without waiting for the running task, stops the tasks after it and shows no box. SetUp swaps in
 * a message-box hook that records each request, and TearDown restores the hook it replaced.
 */
#include "engine/tasks/TTaskDoerDisplay.h"

#include "engine/base/UtilFuncsMessageBoxes.h"
#include "tests/engine/tasks/Gate.h"
#include "tests/engine/tasks/MessageCounter.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The angle brackets and the ampersand make the escaping visible in the box's HTML.
const std::string kStatus = "Error reading source file <C:\\a&b>";

// What a task of the test did, kept by the test because the engine may destroy the task.
struct Trace
{
    // These fields are atomic because the worker thread writes them while the test thread reads
    // them.
    std::atomic<int> nRuns { 0 };
    std::atomic<bool> bStarted { false };
    std::atomic<bool> bReturned { false };
    std::atomic<bool> bDestroyed { false };
};

// Two units; reports both. Fails, or waits at a gate and then until it is stopped, when told.
class StepTask : public TTask
{
public:
    enum class Kind
    {
        Succeeds,
        Fails,
        RunsUntilStopped,
    };

    StepTask(Kind kind, Trace *pTrace, Gate *pGate = nullptr)
        : m_kind(kind)
        , m_pTrace(pTrace)
        , m_pGate(pGate)
    { }
    ~StepTask() override { m_pTrace->bDestroyed = true; }

    // The task counts its run and posts progress before marking itself started, and the test's
    // timers wait for that mark. Under RunsUntilStopped it then waits at the gate and polls the
    // stop flag every millisecond.
    void DoTask() override
    {
        ++m_pTrace->nRuns;
        PostProgress();
        m_pTrace->bStarted = true;
        if (m_kind == Kind::RunsUntilStopped) {
            m_pGate->Wait();
            while (!IsStopped())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Were this to reach the dialog after Cancel, it would show a box.
            SetStatus(kStatus);
        } else if (m_kind == Kind::Fails) {
            SetStatus(kStatus);
        }
        // Both units are done before PostFinished, so the bar can show the whole count.
        m_nDone = 2;
        PostFinished();
        m_pTrace->bReturned = true;
    }
    [[nodiscard]] std::int32_t GetTotal() const override { return 2; }
    [[nodiscard]] std::int32_t GetDone() const override { return m_nDone; }
    [[nodiscard]] bool IsDone() const override { return m_nDone >= 2; }

private:
    const Kind m_kind;
    Trace *m_pTrace;
    Gate *m_pGate;
    std::atomic<std::int32_t> m_nDone { 0 };
};

class TTaskDoerDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each box is recorded instead of shown, and the hook answers 1. m_previousHook keeps the
        // old hook for TearDown.
        m_previousHook =
            UtilFuncs::SetMessageBoxHook([this](const UtilFuncs::MessageBoxRequest &request) {
                boxes.push_back(request);
                return 1;
            });
    }
    void TearDown() override { UtilFuncs::SetMessageBoxHook(m_previousHook); }

    std::vector<UtilFuncs::MessageBoxRequest> boxes;

private:
    UtilFuncs::MessageBoxHook m_previousHook;
};

TEST_F(TTaskDoerDisplayTest, EmptyChainEndsWithOne)
{
    TTaskDoerDisplay display(QStringLiteral("Saving"), nullptr);
    EXPECT_EQ(display.windowTitle(), QStringLiteral("Saving"));
    EXPECT_EQ(display.Execute(), 1);
    // With no units the bar stays at 0 but still has a range.
    EXPECT_EQ(display.ProgressBar()->value(), 0);
    EXPECT_GT(display.ProgressBar()->maximum(), display.ProgressBar()->minimum())
        << "a chain of no units still shows a determinate bar";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TTaskDoerDisplayTest, SuccessfulChainFillsTheBarAndEndsWithOne)
{
    Trace first;
    Trace second;
    TTaskDoerDisplay display(QStringLiteral("Editing"), nullptr);
    display.GetPropStore()->SetString("SourceFile", "/tmp/fvw_1");
    display.AddTask(new StepTask(StepTask::Kind::Succeeds, &first));
    display.AddTask(new StepTask(StepTask::Kind::Succeeds, &second));
    EXPECT_EQ(display.Execute(), 1);
    // Two tasks of two units each put both the maximum and the value at 4.
    EXPECT_EQ(display.ProgressBar()->maximum(), 4);
    EXPECT_EQ(display.ProgressBar()->value(), 4);
    EXPECT_EQ(second.nRuns, 1);
    // The store's strings survive the run.
    EXPECT_EQ(display.GetPropStore()->GetString("SourceFile", ""), "/tmp/fvw_1");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TTaskDoerDisplayTest, FailingFirstTaskShowsItsStatusAndEndsWithTwo)
{
    Trace first;
    Trace second;
    Trace third;
    TTaskDoerDisplay display(QStringLiteral("Saving"), nullptr);
    display.AddTask(new StepTask(StepTask::Kind::Fails, &first));
    display.AddTask(new StepTask(StepTask::Kind::Succeeds, &second));
    display.AddTask(new StepTask(StepTask::Kind::Succeeds, &third));
    EXPECT_EQ(display.Execute(), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, UtilFuncs::MessageBoxKind::Notification);
    EXPECT_EQ(boxes[0].strCaption, QStringLiteral("Notification"));
    // < becomes &lt;, & becomes &amp; and > becomes &gt;, while the backslash stays.
    EXPECT_EQ(boxes[0].strHtml, QStringLiteral("Error reading source file &lt;C:\\a&amp;b&gt;"));
    EXPECT_EQ(boxes[0].pOwner, &display);
    EXPECT_EQ(second.nRuns, 0);
    EXPECT_EQ(third.nRuns, 0);
}

TEST_F(TTaskDoerDisplayTest, CancelDuringTheSecondOfThreeEndsAtOnceWithTwo)
{
    Trace first;
    Trace second;
    Trace third;
    Gate gate;
    TTaskPtr pFirst = new StepTask(StepTask::Kind::Succeeds, &first);
    TTaskPtr pThird = new StepTask(StepTask::Kind::Succeeds, &third);
    // Held by unique_ptr so that it can be destroyed in the middle of the test, while the worker
    // may still hold the task.
    auto display = std::make_unique<TTaskDoerDisplay>(QStringLiteral("Filtering"), nullptr);
    display->AddTask(pFirst.get());
    display->AddTask(new StepTask(StepTask::Kind::RunsUntilStopped, &second, &gate));
    display->AddTask(pThird.get());

    QTimer clicker;
    // Polls each millisecond until the second task has started, then clicks Cancel once.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (second.bStarted) {
            clicker.stop();
            display->Cancel()->click();
        }
    });
    clicker.start(1);
    EXPECT_EQ(display->Execute(), 2);
    EXPECT_FALSE(second.bReturned) << "Execute did not wait for the running task";

    // Only now may the running task go on; it sees itself stopped and sets its status, which must
    // not reach a box.
    gate.Open();
    ASSERT_TRUE(DeliverUntil([&] { return second.bReturned.load(); }));
    // Delivers what the worker posted before the dialog is destroyed.
    QCoreApplication::sendPostedEvents();
    display.reset();
    // Once the dialog is gone, the worker is expected to release the task, which the Trace sees as
    // its destruction.
    ASSERT_TRUE(DeliverUntil([&] { return second.bDestroyed.load(); }))
        << "the worker let go of the task it ran";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(third.nRuns, 0);
    // The third task never ran and is left stopped.
    EXPECT_TRUE(pThird->IsStopped());
    EXPECT_TRUE(boxes.empty()) << "a cancelled chain shows no box";
}

TEST_F(TTaskDoerDisplayTest, EscapeCancelsLikeTheButton)
{
    Trace first;
    Gate gate;
    TTaskPtr pTask = new StepTask(StepTask::Kind::RunsUntilStopped, &first, &gate);
    TTaskDoerDisplay display(QStringLiteral("Exporting"), nullptr);
    display.AddTask(pTask.get());
    QTimer escaper;
    QObject::connect(&escaper, &QTimer::timeout, [&] {
        if (first.bStarted) {
            escaper.stop();
            // reject is what the Escape key triggers in a Qt dialog, and it is expected to stop
            // the task just as Cancel does.
            display.reject();
        }
    });
    escaper.start(1);
    EXPECT_EQ(display.Execute(), 2);
    EXPECT_TRUE(pTask->IsStopped());
    gate.Open();
    ASSERT_TRUE(DeliverUntil([&] { return first.bReturned.load(); }));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(boxes.empty());
}

} // namespace
