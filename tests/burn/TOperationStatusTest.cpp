/*
 * Tests TOperationStatus, the object a burn reports through. Its setters keep percent, track,
 * state, write speed and result, and each posts its own window message only when its value
 * changes, while every added text is queued and posted. The window reads values back with getters
 * and PopMessage, which returns an empty string once the queue is empty. SetWindow and Reset move
 * the posting target, and a destroyed or 0 window gets no messages while values and texts are
 * still kept. The last test runs a writer thread against a reading loop.
 */
#include "burn/TOperationStatus.h"

#include "platform/ui/AppMessageIds.h"
#include "tests/burn/BurnMessageReceiver.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace {

using Messages = std::vector<std::uint32_t>;

class TOperationStatusTest : public ::testing::Test
{
protected:
    BurnMessageReceiver m_window;
    // Declared after m_window, so the handle exists when the status is built.
    TOperationStatusPtr m_pStatus = new TOperationStatus(m_window.handle());
};

TEST_F(TOperationStatusTest, StartsAtZeroWithAnEmptyQueue)
{
    EXPECT_EQ(m_pStatus->GetPercent(), 0);
    EXPECT_EQ(m_pStatus->GetCurrentTrack(), 0);
    EXPECT_EQ(m_pStatus->GetTrackCount(), 0);
    EXPECT_EQ(m_pStatus->GetState(), 0);
    EXPECT_EQ(m_pStatus->GetWriteSpeed(), 0);
    EXPECT_EQ(m_pStatus->PopMessage(), "");
    EXPECT_TRUE(m_window.Take().empty());
}

TEST_F(TOperationStatusTest, ThePercentageSetTwicePostsOnce)
{
    m_pStatus->SetPercent(40);
    m_pStatus->SetPercent(40);
    // The second, equal value posts nothing.
    EXPECT_EQ(m_window.Take(), Messages { WM_BURN_PERCENT });
    EXPECT_EQ(m_pStatus->GetPercent(), 40);
}

TEST_F(TOperationStatusTest, ATrackCountChangeAloneIsAChange)
{
    m_pStatus->SetTrack(2, 4);
    EXPECT_EQ(m_window.Take(), Messages { WM_BURN_TRACK });
    // Only the count differs, yet this still posts one message.
    m_pStatus->SetTrack(2, 5);
    EXPECT_EQ(m_window.Take(), Messages { WM_BURN_TRACK });
    EXPECT_EQ(m_pStatus->GetCurrentTrack(), 2);
    EXPECT_EQ(m_pStatus->GetTrackCount(), 5);
    m_pStatus->SetTrack(3, 5);
    // Repeating the same pair posts nothing.
    m_pStatus->SetTrack(3, 5);
    EXPECT_EQ(m_window.Take(), Messages { WM_BURN_TRACK });
}

TEST_F(TOperationStatusTest, EachValuePostsItsOwnMessageOnlyWhenItChanges)
{
    const struct
    {
        const char *pName;
        std::function<void(TOperationStatus &, int)> fnSet;
        std::uint32_t nMessage;
    } rows[] = {
        { "percent", [](TOperationStatus &s, int n) { s.SetPercent(n); }, WM_BURN_PERCENT },
        { "result", [](TOperationStatus &s, int n) { s.SetResult(n); }, WM_BURN_RESULT },
        { "state", [](TOperationStatus &s, int n) { s.SetState(static_cast<std::uint8_t>(n)); },
            WM_BURN_STATE },
        { "write speed", [](TOperationStatus &s, int n) { s.SetWriteSpeed(n); },
            WM_BURN_WRITE_SPEED },
    };
    for (const auto &row : rows) {
        // 0 equals the start value, so nothing is posted; then 4, 4, 7 post twice, because the
        // repeated 4 is no change.
        row.fnSet(*m_pStatus, 0);
        EXPECT_TRUE(m_window.Take().empty()) << row.pName << ": 0 is the initial value";
        row.fnSet(*m_pStatus, 4);
        row.fnSet(*m_pStatus, 4);
        row.fnSet(*m_pStatus, 7);
        EXPECT_EQ(m_window.Take(), (Messages { row.nMessage, row.nMessage })) << row.pName;
    }
    // These are the values left by the last calls of their rows; the result has no getter to
    // check.
    EXPECT_EQ(m_pStatus->GetState(), 7);
    EXPECT_EQ(m_pStatus->GetWriteSpeed(), 7);
}

TEST_F(TOperationStatusTest, TheSameTextTwiceIsQueuedAndPostedTwice)
{
    m_pStatus->AddMessage("Exiting with success.");
    // Texts are not compared with the previous one, unlike values.
    m_pStatus->AddMessage("Exiting with success.");
    m_pStatus->AddMessage("Another");
    EXPECT_EQ(m_window.Take(),
        (Messages { WM_BURN_NEW_MESSAGE, WM_BURN_NEW_MESSAGE, WM_BURN_NEW_MESSAGE }));
    EXPECT_EQ(m_pStatus->PopMessage(), "Exiting with success.");
    EXPECT_EQ(m_pStatus->PopMessage(), "Exiting with success.");
    EXPECT_EQ(m_pStatus->PopMessage(), "Another");
    EXPECT_EQ(m_pStatus->PopMessage(), "");
}

TEST_F(TOperationStatusTest, TheJobEndIsAnnouncedEveryTime)
{
    m_pStatus->NotifyDone();
    // Posted again even though nothing changed.
    m_pStatus->NotifyDone();
    EXPECT_EQ(m_window.Take(), (Messages { WM_BURN_JOB_ENDED, WM_BURN_JOB_ENDED }));
}

TEST_F(TOperationStatusTest, ResetEmptiesTheQueueButKeepsTheValues)
{
    m_pStatus->SetState(4);
    m_pStatus->SetPercent(60);
    m_pStatus->AddMessage("one");
    // Reset takes a window handle as well, and the values set above survive it.
    m_pStatus->Reset(m_window.handle());
    EXPECT_EQ(m_pStatus->PopMessage(), "");
    EXPECT_EQ(m_pStatus->GetState(), 4);
    EXPECT_EQ(m_pStatus->GetPercent(), 60);
}

TEST_F(TOperationStatusTest, NothingIsPostedToADestroyedWindowAndANewWindowGetsLaterChanges)
{
    Messages vOldWindow;
    {
        BurnMessageReceiver window;
        m_pStatus->SetWindow(window.handle());
        m_pStatus->SetPercent(10);
        // Taken inside the block, before the window is destroyed at its closing brace.
        vOldWindow = window.Take();
    }
    EXPECT_EQ(vOldWindow, Messages { WM_BURN_PERCENT });

    // The window is gone: values are kept and texts queued, nothing is posted.
    m_pStatus->SetPercent(20);
    m_pStatus->SetState(3);
    m_pStatus->AddMessage("queued");
    m_pStatus->NotifyDone();
    EXPECT_EQ(m_pStatus->GetPercent(), 20);
    EXPECT_EQ(m_pStatus->GetState(), 3);

    BurnMessageReceiver newWindow;
    m_pStatus->SetWindow(newWindow.handle());
    EXPECT_TRUE(newWindow.Take().empty()) << "earlier changes are not replayed";
    m_pStatus->SetPercent(20);
    EXPECT_TRUE(newWindow.Take().empty()) << "no change";
    m_pStatus->SetPercent(30);
    m_pStatus->AddMessage("later");
    EXPECT_EQ(newWindow.Take(), (Messages { WM_BURN_PERCENT, WM_BURN_NEW_MESSAGE }));
    // Texts queued while no window was there are still popped first, in order.
    EXPECT_EQ(m_pStatus->PopMessage(), "queued");
    EXPECT_EQ(m_pStatus->PopMessage(), "later");
    // Nothing reaches the fixture's window once SetWindow has replaced it.
    EXPECT_TRUE(m_window.Take().empty());
}

TEST_F(TOperationStatusTest, NoWindowMeansNoPost)
{
    TOperationStatusPtr pStatus = new TOperationStatus(0);
    pStatus->SetPercent(5);
    pStatus->AddMessage("text");
    pStatus->NotifyDone();
    EXPECT_EQ(pStatus->GetPercent(), 5);
    EXPECT_EQ(pStatus->PopMessage(), "text");
    EXPECT_TRUE(m_window.Take().empty());
}

TEST_F(TOperationStatusTest, ABurnThreadReportsWhileTheWindowReadsBack)
{
    constexpr int nTexts = 500;
    // The lambda copies the pointer, so the thread holds its own reference.
    std::thread burner([pStatus = m_pStatus] {
        for (int n = 0; n < nTexts; ++n) {
            pStatus->AddMessage(std::to_string(n));
            pStatus->SetPercent(n % 101);
        }
        pStatus->NotifyDone();
    });
    std::vector<std::string> vTexts;
    bool bEnded = false;
    // Messages can arrive in batches, so each new-message notice drains the whole queue; texts
    // added after a drain are picked up at the next notice.
    while (!bEnded) {
        for (const std::uint32_t nMessage : m_window.Take()) {
            if (nMessage == WM_BURN_JOB_ENDED)
                bEnded = true;
            if (nMessage == WM_BURN_NEW_MESSAGE) {
                // The texts are numbers and never empty, so an empty pop means the queue is empty.
                for (std::string strText = m_pStatus->PopMessage(); !strText.empty();
                     strText = m_pStatus->PopMessage())
                    vTexts.push_back(strText);
            }
        }
        std::this_thread::yield();
    }
    burner.join();
    // ASSERT stops the test before the index loop could read past the end of a short vector.
    ASSERT_EQ(vTexts.size(), static_cast<std::size_t>(nTexts));
    for (int n = 0; n < nTexts; ++n)
        EXPECT_EQ(vTexts[static_cast<std::size_t>(n)], std::to_string(n));
}

} // namespace
