/*
 * Checks the disc master progress sink, which turns each notification call into changes on a
 * shared TOperationStatus. That status posts window messages to a BurnMessageReceiver and queues
 * texts that are read back with PopMessage. Completion codes are checked against the 36-entry text
 * table below, progress calls against truncated percentages, and the sink's hold on the status
 * object against its reference count. The fixture builds the receiver, then the status bound to
 * its window handle, then the sink that holds that status.
 */
#include "burn/TDiscMasterProgressEvents.h"

#include "platform/ui/AppMessageIds.h"
#include "tests/burn/BurnMessageReceiver.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using Messages = std::vector<std::uint32_t>;

// Pops until PopMessage returns an empty string, which it gives for an empty queue; a queued empty
// text would also end the read early.
Texts PopAll(TOperationStatus &status)
{
    Texts vTexts;
    for (std::string strText = status.PopMessage(); !strText.empty(); strText = status.PopMessage())
        vTexts.push_back(strText);
    return vTexts;
}

// Members are initialized in declaration order, so the window exists before the status takes its
// handle, and the status exists before the sink is given it.
class TDiscMasterProgressEventsTest : public ::testing::Test
{
protected:
    BurnMessageReceiver m_window;
    TOperationStatusPtr m_pStatus = new TOperationStatus(m_window.handle());
    std::shared_ptr<TDiscMasterProgressEvents> m_pSink =
        std::make_shared<TDiscMasterProgressEvents>(m_pStatus);
};

// The disc master's error codes 0x8004020B to 0x8004022E and their texts, in order.
const char *const ExpectedTexts[] = {
    "IMAPI has not been opened.",
    "The active disc recorder has not been initialized.",
    "The recording was canceled by the user.",
    "The recording could not be completed.",
    "There is no media in the active disc recorder.",
    "The media is not a type that can be used.",
    "The recorder does not support any properties.",
    "Another application has reserved the active disc recorder.",
    "The currently active disc recorder was removed from the system.",
    "The recorder type does not support the requested operation.",
    "An error occurred while setting up the active disc recorder for a write.",
    "An error occurred while finalizing the disc.",
    "Unable to reserve the disc recorder for exclusive use.",
    "An access error occurred while writing the image staging file.",
    "Unable to retrieve information for the media inserted in the active disc recorder.",
    "An audio track could not be opened for writing.",
    "The audio track is currently open. Close the currently open track before recording the disc.",
    "The disc cannot hold any more data.",
    "The application tried to add a badly named element to a disc.",
    "The image file is empty or corrupted.",
    "A disc mastering format has not been chosen.",
    "An active recorder has not been chosen.",
    "Wrong format.",
    "Disc Master already open.",
    "Previous multisession disc was removed.",
    "The file to add is already in the image file and cannot be overwritten.",
    "Another application is already using the image staging file.",
    "Another application is already using this recording device.",
    "Content streaming was lost. A buffer under-run may have occurred.",
    "The image staging location is on a compressed volume and cannot be read.",
    "The image staging location is on an encrypted volume and cannot be read.",
    "There is not enough free space to create the image staging file on the specified volume.",
    "The specified image staging location is on removable media.",
    "Unable to write to the inserted media.",
    "The track to add is not large enough.",
    "The inserted media contains a boot image.",
};

// One expected outcome of NotifyBurnComplete: the status code passed in and the texts it must
// queue, in order.
struct Completion
{
    DiscResult nStatus;
    Texts vTexts;
};

std::vector<Completion> Completions()
{
    // Success queues only its own text; the codes just outside the table's ends (0x8004020A,
    // 0x8004022F) and one code elsewhere get the failure text alone.
    std::vector<Completion> vRows { { 0, { "Exiting with success." } },
        { 0x80004005, { "Exiting with failure." } }, { 0x8004020A, { "Exiting with failure." } },
        { 0x8004022F, { "Exiting with failure." } } };
    DiscResult nCode = 0x8004020B;
    for (const char *pText : ExpectedTexts)
        vRows.push_back({ nCode++, { pText, "Exiting with failure." } });
    return vRows;
}

// Every code of the table, success and codes on either side of the table.
TEST(TDiscMasterProgressEvents, BurnCompleteQueuesTheCodesTextThenTheOutcomeAndFinishes)
{
    for (const Completion &row : Completions()) {
        SCOPED_TRACE(::testing::Message() << std::hex << "status 0x" << row.nStatus);
        // A fresh window, status and sink per row, so no earlier row's texts or messages are
        // counted.
        BurnMessageReceiver window;
        TOperationStatusPtr pStatus = new TOperationStatus(window.handle());
        TDiscMasterProgressEvents sink(pStatus);
        sink.NotifyBurnComplete(row.nStatus);
        EXPECT_EQ(PopAll(*pStatus), row.vTexts);
        // Completion leaves state 7 for every row, success or failure.
        EXPECT_EQ(pStatus->GetState(), 7);
        // The result has no getter: its message says whether it changed from 0.
        const Messages vMessages = window.Take();
        const bool bResultPosted =
            std::find(vMessages.begin(), vMessages.end(), WM_BURN_RESULT) != vMessages.end();
        // SetResult posts only when the value changes from its initial 0, so success posts no
        // result message and every failure does.
        EXPECT_EQ(bResultPosted, row.nStatus != 0);
    }
}

TEST(TDiscMasterProgressEvents, KnowsNoTextOutsideItsTable)
{
    EXPECT_EQ(TDiscMasterProgressEvents::ErrorText(0), nullptr);
    EXPECT_EQ(TDiscMasterProgressEvents::ErrorText(0x8004020A), nullptr);
    EXPECT_EQ(TDiscMasterProgressEvents::ErrorText(0x8004022F), nullptr);
    EXPECT_EQ(TDiscMasterProgressEvents::ErrorText(0xFFFFFFFF), nullptr);
    // 0x8004020F - 0x8004020B = 4, so it is the table's fifth text.
    EXPECT_STREQ(TDiscMasterProgressEvents::ErrorText(0x8004020F),
        "There is no media in the active disc recorder.");
}

TEST_F(TDiscMasterProgressEventsTest, ProgressBecomesATruncatedPercentage)
{
    m_pSink->NotifyBlockProgress(150, 600);
    // 150 x 100 / 600 = 25.
    EXPECT_EQ(m_pStatus->GetPercent(), 25);
    m_pSink->NotifyBlockProgress(599, 600);
    // 599 x 100 / 600 = 99.83, truncated to 99 rather than rounded up to 100.
    EXPECT_EQ(m_pStatus->GetPercent(), 99);
    m_pSink->NotifyAddProgress(1, 3);
    // 1 x 100 / 3 = 33.3, truncated to 33.
    EXPECT_EQ(m_pStatus->GetPercent(), 33);
    m_pSink->NotifyAddProgress(3, 3);
    EXPECT_EQ(m_pStatus->GetPercent(), 100);
    // Every block of a full 80-minute disc: completed x 100 stays exact.
    m_pSink->NotifyBlockProgress(359999, 360000);
    EXPECT_EQ(m_pStatus->GetPercent(), 99);
}

TEST_F(TDiscMasterProgressEventsTest, AProgressTotalOfZeroChangesNoPercentage)
{
    m_pSink->NotifyBlockProgress(150, 600);
    // Drops the message from the first call, so only the zero-total calls are checked below.
    m_window.Take();
    m_pSink->NotifyBlockProgress(5, 0);
    m_pSink->NotifyAddProgress(0, 0);
    EXPECT_EQ(m_pStatus->GetPercent(), 25);
    // A total of 0 is skipped outright: there is no division and no post.
    EXPECT_TRUE(m_window.Take().empty());
}

TEST_F(TDiscMasterProgressEventsTest, TracksStatesAndTextsOfTheOtherCallbacks)
{
    m_pSink->NotifyTrackProgress(3, 7);
    EXPECT_EQ(m_pStatus->GetCurrentTrack(), 3);
    EXPECT_EQ(m_pStatus->GetTrackCount(), 7);
    m_pSink->NotifyClosingDisc(30);
    // NotifyClosingDisc sets state 5.
    EXPECT_EQ(m_pStatus->GetState(), 5);
    m_pSink->NotifyPnPActivity();
    m_pSink->NotifyEraseComplete(0x8004020B);
    EXPECT_EQ(
        PopAll(*m_pStatus), (Texts { "Plug 'n Play Activity", "NotifyEraseComplete -2147220981" }));
    // QueryCancel answers false, so the burn is not asked to stop.
    EXPECT_FALSE(m_pSink->QueryCancel());

    m_window.Take();
    m_pSink->NotifyPreparingBurn(120);
    EXPECT_TRUE(m_window.Take().empty()) << "preparing changes nothing";
}

TEST_F(TDiscMasterProgressEventsTest, KeepsTheStatusObjectAliveWhileItLives)
{
    TOperationStatus *pStatus = m_pStatus.get();
    // Drops the fixture's reference, leaving the sink's copy as the only one keeping the object
    // alive.
    m_pStatus = nullptr;
    EXPECT_EQ(pStatus->RefCount(), 1) << "the sink's own reference";
    m_pSink->NotifyBlockProgress(1, 2);
    // The sink still writes to the same object after the fixture let go of it.
    EXPECT_EQ(pStatus->GetPercent(), 50);
}

} // namespace
