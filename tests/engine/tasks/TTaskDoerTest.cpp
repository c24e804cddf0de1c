/*
 * Tests the engine that runs its chain of tasks on a worker thread and posts progress and
 * end-of-pass messages to a notify handle; MessageCounter counts what DeliverUntil delivers. A
 * parameterized table covers runs, message counts, status and done units for several chains and
 * ways of starting. Further tests drop the engine while a task runs, drop many engines at random
 * points of their worker's life, and check a task's stop flag without an engine. Others cover
 * Restart, the pacing of progress, AddTask's filtering, the shared store, and id counters, the
 * last checked in a child process started with fork and execve.
 */
#include "engine/tasks/TTaskDoer.h"

#include "engine/tasks/TTask.h"
#include "engine/tasks/TTaskDoerAutoLock.h"
#include "tests/engine/tasks/Gate.h"
#include "tests/engine/tasks/MessageCounter.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Behaviour
{
    Plain,
    SetsStatus,
    Throws,
};

const std::string kStatus = "Error writing data to destination";

// One unit of work; posts progress when it starts and when it ends, as the real tasks do.
class ScriptedTask : public TTask
{
public:
    explicit ScriptedTask(Behaviour behaviour)
        : m_behaviour(behaviour)
    { }

    // A throw leaves m_nDone at 0 and skips PostFinished, so a thrower posts one progress message
    // where a plain task posts two.
    void DoTask() override
    {
        ++m_nRuns;
        PostProgress();
        if (m_behaviour == Behaviour::Throws)
            throw std::runtime_error("failing task");
        if (m_behaviour == Behaviour::SetsStatus)
            SetStatus(kStatus);
        m_nDone = 1;
        PostFinished();
    }
    [[nodiscard]] std::int32_t GetTotal() const override { return 1; }
    [[nodiscard]] std::int32_t GetDone() const override { return m_nDone; }
    [[nodiscard]] bool IsDone() const override { return m_nDone >= 1; }

    [[nodiscard]] int Runs() const { return m_nRuns; }

private:
    const Behaviour m_behaviour;
    std::atomic<int> m_nRuns { 0 };
    std::atomic<int> m_nDone { 0 };
};

using ScriptedTaskPtr = ZBaseObjectTypedPtr<ScriptedTask>;

enum class Starts
{
    Once,
    TwiceBeforeTheWorkerWakes,
    TwiceOneAfterTheOther,
};

// nExpectedDone counts end-of-pass messages and nExpectedProgress counts progress messages.
// nExpectedUnitsDone is the engine's GetDone after the run.
struct ChainCase
{
    const char *name;
    std::vector<Behaviour> chain;
    bool bStopAllFirst;
    Starts starts;
    bool bNotify;
    std::vector<int> expectedRuns;
    int nExpectedDone;
    int nExpectedProgress;
    std::string expectedStatus;
    int nExpectedUnitsDone;
};

void PrintTo(const ChainCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskDoerChain : public ::testing::TestWithParam<ChainCase>
{ };

TEST_P(TTaskDoerChain, RunsAndPostsAsExpected)
{
    const ChainCase &row = GetParam();
    MessageCounter counter;
    // A handle of 0 gives the engine nowhere to post, so that row expects no messages.
    TTTaskDoerPtr pDoer = new TTaskDoer(row.bNotify ? counter.handle() : 0);
    std::vector<ScriptedTaskPtr> vTasks;
    for (Behaviour behaviour : row.chain) {
        vTasks.emplace_back(new ScriptedTask(behaviour));
        pDoer->AddTask(vTasks.back().get());
    }
    if (row.bStopAllFirst)
        pDoer->StopAll();

    // Waits until every task has run as often as its row says. Without notices no end message ever
    // comes, so the last task's IsDone serves as the sign instead; otherwise the count of end
    // messages does.
    auto finished = [&] {
        for (std::size_t i = 0; i < vTasks.size(); ++i) {
            if (vTasks[i]->Runs() < row.expectedRuns[i])
                return false;
        }
        if (!row.bNotify && !vTasks.empty() && row.expectedRuns.back() > 0)
            return vTasks.back()->IsDone();
        return counter.nDone >= row.nExpectedDone;
    };

    switch (row.starts) {
    case Starts::Once:
        pDoer->Start();
        break;
    case Starts::TwiceBeforeTheWorkerWakes: {
        // Holding the engine's lock keeps the worker from taking its first task in between.
        std::atomic<TTaskDoer *> pPlain { pDoer.get() };
        TTaskDoerAutoLock lock(pPlain);
        pDoer->Start();
        pDoer->Start();
        break;
    }
    case Starts::TwiceOneAfterTheOther:
        pDoer->Start();
        // The second Start comes only after the first pass has posted its end.
        ASSERT_TRUE(DeliverUntil([&] { return counter.nDone == 1; }));
        pDoer->Start();
        break;
    }
    ASSERT_TRUE(DeliverUntil(finished));
    // Delivers anything still posted, so the counts below are final.
    QCoreApplication::sendPostedEvents();

    for (std::size_t i = 0; i < vTasks.size(); ++i)
        EXPECT_EQ(vTasks[i]->Runs(), row.expectedRuns[i]) << "task " << i + 1;
    EXPECT_EQ(counter.nDone, row.nExpectedDone);
    EXPECT_EQ(counter.nProgress, row.nExpectedProgress);
    EXPECT_EQ(pDoer->GetStatus(), row.expectedStatus);
    EXPECT_EQ(pDoer->GetTotal(), static_cast<std::int32_t>(row.chain.size()));
    EXPECT_EQ(pDoer->GetDone(), row.nExpectedUnitsDone);
    // End messages carry the engine's id, and progress messages the id of a task in the chain.
    for (WParam id : counter.vDoneIds)
        EXPECT_EQ(id, static_cast<WParam>(pDoer->GetId()));
    for (WParam id : counter.vProgressIds) {
        bool bKnown = false;
        for (const ScriptedTaskPtr &pTask : vTasks)
            bKnown = bKnown || id == static_cast<WParam>(pTask->GetId());
        EXPECT_TRUE(bKnown) << "progress names a task of the chain";
    }
}

using B = Behaviour;

// Traced: two Starts before the worker wakes give one run but two end messages. A Start after the
// end gives a second run and 2 + 2 = 4 progress messages. A status in the first task ends the pass
// with tasks two and three unrun. StopAll before Start runs nothing yet still posts one end. A
// throwing task posts one progress message and the plain task after it posts two, 3 in all, with
// one unit done. Handle 0 posts nothing while both units are done.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskDoerChain,
    ::testing::Values(ChainCase { "EmptyChain", {}, false, Starts::Once, true, {}, 1, 0, "", 0 },
        ChainCase { "TwoStartsBeforeTheWorkerWakesRunTheChainOnce", { B::Plain }, false,
            Starts::TwiceBeforeTheWorkerWakes, true, { 1 }, 2, 2, "", 1 },
        ChainCase { "StartAfterTheEndRunsTheChainAgain", { B::Plain }, false,
            Starts::TwiceOneAfterTheOther, true, { 2 }, 2, 4, "", 1 },
        ChainCase { "StatusInTaskOneOfThreeEndsThePass", { B::SetsStatus, B::Plain, B::Plain },
            false, Starts::Once, true, { 1, 0, 0 }, 1, 2, kStatus, 1 },
        ChainCase { "StopAllBeforeStartRunsNothing", { B::Plain, B::Plain }, true, Starts::Once,
            true, { 0, 0 }, 1, 0, "", 0 },
        ChainCase { "ThrowingTaskIsPassedOver", { B::Throws, B::Plain }, false, Starts::Once, true,
            { 1, 1 }, 1, 3, "", 1 },
        ChainCase { "NotifyWindowZeroPostsNothing", { B::Plain, B::Plain }, false, Starts::Once,
            false, { 1, 1 }, 0, 0, "", 2 }),
    [](const ::testing::TestParamInfo<ChainCase> &row) { return std::string(row.param.name); });

// Whether a thread of this process with that kernel id still exists.
bool ThreadAlive(pid_t tid)
{
    // Linux lists each thread of the process as a directory under /proc/self/task, named by its
    // kernel thread id.
    return std::filesystem::exists("/proc/self/task/" + std::to_string(tid));
}

// Waits at the gate in the middle of its work, then looks at what it can still reach.
class GatedTask : public TTask
{
public:
    // What the task saw, kept by the test because the worker destroys the task.
    struct Seen
    {
        // bStore starts true, so false means the task found no store.
        std::atomic<bool> bEntered { false };
        std::atomic<pid_t> workerTid { 0 };
        std::atomic<bool> bStopped { false };
        std::atomic<bool> bStore { true };
        std::atomic<bool> bDestroyed { false };
    };

    GatedTask(Gate *pGate, bool bHoldEngine, Seen *pSeen)
        : m_pGate(pGate)
        , m_bHoldEngine(bHoldEngine)
        , m_pSeen(pSeen)
    { }
    ~GatedTask() override { m_pSeen->bDestroyed = true; }

    // While the gate is shut, the lock (when held) keeps the engine on the worker after the test
    // drops its pointer. Past the gate the task records whether it is stopped and whether a store
    // is still reachable. It then posts, which the test expects to deliver nothing.
    void DoTask() override
    {
        {
            // Holding the engine here makes the worker drop the engine's last reference.
            std::atomic<TTaskDoer *> pPlain { m_bHoldEngine ? GetDoer() : nullptr };
            TTaskDoerAutoLock lock(pPlain);
            m_pSeen->workerTid = gettid();
            m_pSeen->bEntered = true;
            m_pGate->Wait();
        }
        m_pSeen->bStopped = IsStopped();
        m_pSeen->bStore = static_cast<bool>(GetPropStore());
        PostProgress();
        SetStatus(kStatus);
        PostFinished();
    }
    [[nodiscard]] std::int32_t GetTotal() const override { return 1; }
    // No unit is ever done, so nothing marks this task finished.
    [[nodiscard]] std::int32_t GetDone() const override { return 0; }
    [[nodiscard]] bool IsDone() const override { return false; }

private:
    Gate *m_pGate;
    const bool m_bHoldEngine;
    Seen *m_pSeen;
};

enum class LastReference
{
    OnTheUiThread,
    OnTheWorker,
};

void PrintTo(LastReference where, std::ostream *pStream)
{
    *pStream << (where == LastReference::OnTheWorker ? "OnTheWorker" : "OnTheUiThread");
}

class TTaskDoerDestroyedWhileRunning : public ::testing::TestWithParam<LastReference>
{ };

TEST_P(TTaskDoerDestroyedWhileRunning, TaskSeesItselfStoppedAndTheWorkerEnds)
{
    // OnTheWorker makes the task hold the engine through the gate, so the engine's last reference
    // goes when that lock ends on the worker.
    const bool bLastReferenceOnWorker = GetParam() == LastReference::OnTheWorker;
    MessageCounter counter;
    Gate gate;
    GatedTask::Seen seen;
    auto *pTask = new GatedTask(&gate, bLastReferenceOnWorker, &seen);
    ScriptedTaskPtr pFollower = new ScriptedTask(Behaviour::Plain);
    {
        // The test's only reference to the engine ends with this scope, while the task still waits
        // at the gate.
        TTTaskDoerPtr pDoer = new TTaskDoer(counter.handle());
        pDoer->AddTask(pTask);
        pDoer->AddTask(pFollower.get());
        pDoer->Start();
        ASSERT_TRUE(DeliverUntil([&] { return seen.bEntered.load(); }));
    }
    gate.Open();
    ASSERT_TRUE(DeliverUntil([&] { return seen.bDestroyed.load(); }))
        << "the worker dropped the last reference to the task";
    // A nonzero id shows that the task recorded the worker's thread before the test waits for that
    // thread to end.
    ASSERT_GT(seen.workerTid.load(), 0);
    ASSERT_TRUE(DeliverUntil([&] { return !ThreadAlive(seen.workerTid); }))
        << "the worker thread ended";
    QCoreApplication::sendPostedEvents();
    // No messages arrive from an engine that is gone, even though the task posted progress and its
    // end.
    EXPECT_EQ(counter.nDone, 0);
    EXPECT_EQ(counter.nProgress, 0);
    EXPECT_TRUE(seen.bStopped);
    EXPECT_FALSE(seen.bStore) << "no store without an engine";
    // The follower never runs, is left stopped and no longer points at an engine.
    EXPECT_EQ(pFollower->Runs(), 0);
    EXPECT_TRUE(pFollower->IsStopped());
    EXPECT_EQ(pFollower->GetDoer(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, TTaskDoerDestroyedWhileRunning,
    ::testing::Values(LastReference::OnTheUiThread, LastReference::OnTheWorker),
    [](const ::testing::TestParamInfo<LastReference> &row) {
        return std::string(row.param == LastReference::OnTheWorker ? "LastReferenceOnTheWorker"
                                                                   : "LastReferenceOnTheUiThread");
    });

// The threads of this process.
std::size_t ThreadCount()
{
    // Counts the entries of /proc/self/task, one per thread.
    std::size_t nCount = 0;
    for ([[maybe_unused]] const auto &entry :
        std::filesystem::directory_iterator("/proc/self/task"))
        ++nCount;
    return nCount;
}

// Counts its own destruction; may hold its engine while it works, so that the worker can be the
// one that drops the engine's last reference.
class CountedTask : public TTask
{
public:
    CountedTask(std::atomic<int> *pDestroyed, bool bHoldEngine)
        : m_pDestroyed(pDestroyed)
        , m_bHoldEngine(bHoldEngine)
    { }
    // Counted through a shared atomic, since tasks may be destroyed on the worker's thread.
    ~CountedTask() override { ++*m_pDestroyed; }

    void DoTask() override
    {
        // Only the task's own pointer is cleared by a dying engine; a copy of it would not be.
        const std::atomic<TTaskDoer *> none { nullptr };
        TTaskDoerAutoLock hold(m_bHoldEngine ? DoerPointer() : none);
        PostProgress();
        // The yield widens the window in which the engine can be dropped while the hold is in
        // place.
        std::this_thread::yield();
        PostFinished();
    }
    [[nodiscard]] std::int32_t GetTotal() const override { return 1; }
    [[nodiscard]] std::int32_t GetDone() const override { return 0; }
    [[nodiscard]] bool IsDone() const override { return false; }

private:
    std::atomic<int> *m_pDestroyed;
    const bool m_bHoldEngine;
};

// Engines dropped at every point of their worker's life: asleep, just woken by a Start that
// races the destructor's detach and wake, in a task, posting the end of a pass, or holding the
// last reference itself. The thread sanitizer checks the hand-overs; the test checks that every
// task and every worker goes and that no pass reports more ends than it was started.
TEST(TTaskDoer, EnginesDroppedWhileTheirWorkersWakeLeaveNothingBehind)
{
    constexpr int kRounds = 150;
    // A fixed seed keeps the sequence of rounds the same on every run.
    std::mt19937 random(20261214u);
    // A sanitizer may start a helper thread of its own with the process's first new thread:
    // let that happen before the count is taken.
    std::thread([] {}).join();
    const std::size_t nThreadsBefore = ThreadCount();
    std::atomic<int> nDestroyed { 0 };
    int nCreated = 0;
    int nStarts = 0;
    MessageCounter counter;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        // One engine in four gets no notify handle.
        TTTaskDoerPtr pDoer = new TTaskDoer(random() % 4 == 0 ? 0 : counter.handle());
        // Each round adds zero to two tasks, starts zero to two times, calls StopAll in about one
        // round of four and yields up to 49 times. The engine is then dropped as pDoer leaves the
        // loop body.
        const unsigned nTasks = random() % 3;
        for (unsigned i = 0; i < nTasks; ++i, ++nCreated)
            pDoer->AddTask(new CountedTask(&nDestroyed, random() % 2 == 0));
        const unsigned nRoundStarts = random() % 3;
        for (unsigned i = 0; i < nRoundStarts; ++i, ++nStarts)
            pDoer->Start();
        if (random() % 4 == 0)
            pDoer->StopAll();
        for (unsigned nYields = random() % 50; nYields > 0; --nYields)
            std::this_thread::yield();
    }
    // Every task created must be destroyed, whichever thread drops it.
    ASSERT_TRUE(DeliverUntil([&] { return nDestroyed == nCreated; }))
        << nDestroyed << " of " << nCreated << " tasks destroyed";
    // The thread count must fall back to what it was before the first engine.
    ASSERT_TRUE(DeliverUntil([&] { return ThreadCount() <= nThreadsBefore; }))
        << "every worker thread ended: " << ThreadCount() << " threads, " << nThreadsBefore
        << " before";
    QCoreApplication::sendPostedEvents();
    // No more end messages may arrive than there were Starts; fewer are allowed, since a dropped
    // engine posts none.
    EXPECT_LE(counter.nDone, nStarts);
}

TEST(TTaskDoer, TaskWithoutEngineKeepsOnlyItsStoppedFlag)
{
    ScriptedTaskPtr pTask = new ScriptedTask(Behaviour::Plain);
    EXPECT_FALSE(pTask->IsStopped());
    pTask->Stop();
    EXPECT_TRUE(pTask->IsStopped());
    // Without an engine, Restart leaves the flag set; only ClearStop clears it.
    pTask->Restart();
    EXPECT_TRUE(pTask->IsStopped()) << "Restart needs an engine";
    pTask->ClearStop();
    EXPECT_FALSE(pTask->IsStopped());
    EXPECT_FALSE(pTask->GetPropStore());
    // These are called without an engine only to show that they return.
    pTask->SetStatus(kStatus);
    pTask->PostProgress();
}

TEST(TTaskDoer, RestartClearsTheTasksFlagAndRunsAnotherPass)
{
    MessageCounter counter;
    TTTaskDoerPtr pDoer = new TTaskDoer(counter.handle());
    ScriptedTaskPtr pTask = new ScriptedTask(Behaviour::Plain);
    pDoer->AddTask(pTask.get());
    // The flag is set before Start, and the pass is expected to skip the task but still post its
    // end.
    pTask->Stop();
    pDoer->Start();
    ASSERT_TRUE(DeliverUntil([&] { return counter.nDone == 1; }));
    EXPECT_EQ(pTask->Runs(), 0) << "Start does not clear a stopped flag";
    // Restart both clears the flag and starts a second pass, with no call to Start.
    pTask->Restart();
    ASSERT_TRUE(DeliverUntil([&] { return counter.nDone == 2; }));
    EXPECT_EQ(pTask->Runs(), 1);
}

// Posts progress once after each pause of the script, then the end; times its progress.
class PacedTask : public TTask
{
public:
    explicit PacedTask(std::vector<int> vPausesMs)
        : m_vPausesMs(std::move(vPausesMs))
    { }

    // Timed from before the first pause to after the last progress message, so ProgressMs includes
    // the sleeps but not the end. m_bDone is set only after PostFinished.
    void DoTask() override
    {
        const auto start = std::chrono::steady_clock::now();
        for (const int nPauseMs : m_vPausesMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(nPauseMs));
            PostProgress();
        }
        m_dProgressMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        PostFinished();
        m_bDone = true;
    }
    [[nodiscard]] std::int32_t GetTotal() const override { return 1; }
    [[nodiscard]] std::int32_t GetDone() const override { return m_bDone ? 1 : 0; }
    [[nodiscard]] bool IsDone() const override { return m_bDone; }

    // How long the posting of progress took, the pauses included.
    [[nodiscard]] double ProgressMs() const { return m_dProgressMs; }

private:
    const std::vector<int> m_vPausesMs;
    std::atomic<double> m_dProgressMs { 0 };
    std::atomic<bool> m_bDone { false };
};

struct PaceCase
{
    const char *name;
    std::vector<int> vPausesMs;
    int nRuns;
    bool bEveryProgressArrives;
};

void PrintTo(const PaceCase &row, std::ostream *pStream)
{
    *pStream << row.name;
}

class TTaskProgressPace : public ::testing::TestWithParam<PaceCase>
{ };

// Progress close behind the last message is dropped, never the first of a run nor its end.
TEST_P(TTaskProgressPace, PostsTheFirstAndTheEndAndAtMostOnePerInterval)
{
    const PaceCase &row = GetParam();
    MessageCounter counter;
    TTTaskDoerPtr pDoer = new TTaskDoer(counter.handle());
    ZBaseObjectTypedPtr<PacedTask> pTask = new PacedTask(row.vPausesMs);
    pDoer->AddTask(pTask.get());
    // Each pause posts one progress message; the end adds one more, which is the +1 below.
    const auto nPosts = static_cast<int>(row.vPausesMs.size());
    for (int nRun = 1; nRun <= row.nRuns; ++nRun) {
        const int nBefore = counter.nProgress;
        pDoer->Start();
        ASSERT_TRUE(DeliverUntil([&] { return counter.nDone == nRun; }));
        const int nMessages = counter.nProgress - nBefore;
        if (row.bEveryProgressArrives) {
            EXPECT_EQ(nMessages, nPosts + 1) << "run " << nRun;
        } else {
            EXPECT_GE(nMessages, 2) << "the first progress and the end, run " << nRun;
            // nPaced is the most progress messages pacing allows: one at once and one per whole
            // interval that passed. With ProgressMs at 2.5 intervals it is 1 + 2 = 3, allowing at
            // most min(nPosts, 3) + 1 messages, the end included.
            const int nPaced = 1 + int(pTask->ProgressMs() / TTask::s_nProgressIntervalMs);
            EXPECT_LE(nMessages, std::min(nPosts, nPaced) + 1) << "run " << nRun;
        }
    }
    for (WParam id : counter.vProgressIds)
        EXPECT_EQ(id, static_cast<WParam>(pTask->GetId()));
}

// Bursts of 5000 and 500 posts with no pause are thinned, and each of the three runs still opens
// with a message. Pauses two milliseconds longer than the interval let all 5 + 1 messages arrive.
// A single post right before the end arrives along with it, on both of two runs.
INSTANTIATE_TEST_SUITE_P(Cases, TTaskProgressPace,
    ::testing::Values(PaceCase { "BurstIsThinned", std::vector<int>(5000, 0), 1, false },
        PaceCase { "BurstsOfRunsOneAfterTheOtherEachStartWithAMessage", std::vector<int>(500, 0), 3,
            false },
        PaceCase { "ProgressFurtherApartThanTheIntervalAllArrives",
            std::vector<int>(5, TTask::s_nProgressIntervalMs + 2), 1, true },
        PaceCase { "EndRightBehindTheFirstProgressArrives", { 0 }, 2, true }),
    [](const ::testing::TestParamInfo<PaceCase> &row) { return std::string(row.param.name); });

TEST(TTaskDoer, AddTaskIgnoresObjectsThatAreNotTasks)
{
    TTTaskDoerPtr pDoer = new TTaskDoer(0);
    ZPropStorePtr pOther = new ZPropStore;
    pDoer->AddTask(pOther.get());
    pDoer->AddTask(nullptr);
    EXPECT_EQ(pDoer->GetTotal(), 0);
    // A reference count of 1 shows the engine kept no reference to the store object.
    EXPECT_EQ(pOther->RefCount(), 1);
}

TEST(TTaskDoer, TasksShareTheEnginesStore)
{
    TTTaskDoerPtr pDoer = new TTaskDoer(0);
    ScriptedTaskPtr pTask = new ScriptedTask(Behaviour::Plain);
    pDoer->AddTask(pTask.get());
    pDoer->GetPropStore()->SetString("SourceFile", "/tmp/a.wav");
    ASSERT_TRUE(pTask->GetPropStore());
    // The task reads what was set through the engine, so the two share one store.
    EXPECT_EQ(pTask->GetPropStore()->GetString("SourceFile", ""), "/tmp/a.wav");
    EXPECT_EQ(pTask->GetDoer(), pDoer.get());
}

TEST(TTaskDoer, IdsCountUpSeparatelyForTasksAndEngines)
{
    TTTaskDoerPtr pFirst = new TTaskDoer(0);
    ScriptedTaskPtr pTaskA = new ScriptedTask(Behaviour::Plain);
    ScriptedTaskPtr pTaskB = new ScriptedTask(Behaviour::Plain);
    TTTaskDoerPtr pSecond = new TTaskDoer(0);
    // Tasks made between the two engines do not advance the engine counter.
    EXPECT_EQ(pSecond->GetId(), pFirst->GetId() + 1);
    EXPECT_EQ(pTaskB->GetId(), pTaskA->GetId() + 1);
}

// The counters are process-wide, so their first values are checked in a process of their own.
TEST(TTaskDoer, FirstTaskAndFirstEngineOfAProcessHaveIdOne)
{
    // The variable is set only in the child started below, which runs this test alone.
    if (qEnvironmentVariableIsSet("KORVANTEL_FRESH_ID_PROCESS")) {
        TTTaskDoerPtr pFirst = new TTaskDoer(0);
        ScriptedTaskPtr pTask = new ScriptedTask(Behaviour::Plain);
        ScriptedTaskPtr pOther = new ScriptedTask(Behaviour::Plain);
        TTTaskDoerPtr pSecond = new TTaskDoer(0);
        EXPECT_EQ(pFirst->GetId(), 1);
        EXPECT_EQ(pTask->GetId(), 1);
        EXPECT_EQ(pOther->GetId(), 2);
        EXPECT_EQ(pSecond->GetId(), 2);
        return;
    }
    // A plain fork and exec rather than QProcess: QProcess starts a program through a clone
    // that shares this process's memory until the exec, which the thread sanitizer does not
    // follow; the child's calls then spoil its view of this process's locks, and it reports
    // races in the engine's worker threads of later tests.
    std::string strProgram = QCoreApplication::applicationFilePath().toStdString();
    // Only this test runs in the child, so no other test takes ids first.
    std::string strFilter = "--gtest_filter=TTaskDoer.FirstTaskAndFirstEngineOfAProcessHaveIdOne";
    std::string strFresh = "KORVANTEL_FRESH_ID_PROCESS=1";
    std::vector<char *> vArguments { strProgram.data(), strFilter.data(), nullptr };
    // The child's environment is this process's environment with the marker variable added in
    // front.
    std::vector<char *> vEnvironment { strFresh.data() };
    for (char **ppVariable = environ; *ppVariable; ++ppVariable)
        vEnvironment.push_back(*ppVariable);
    vEnvironment.push_back(nullptr);
    const pid_t nChild = ::fork();
    if (nChild == 0) {
        ::execve(strProgram.c_str(), vArguments.data(), vEnvironment.data());
        ::_exit(127);
    }
    ASSERT_GT(nChild, 0);
    int nStatus = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(nChild, &nStatus, 0) < 0 && errno == EINTR) { }
    ASSERT_TRUE(WIFEXITED(nStatus));
    // The child's gtest exits with 0 only if its expectations held.
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

} // namespace
