/*
 * Drives the burn dialog end to end against the image recorder: its recorder and speed lists, the
 * lock while a job runs, how the job's status messages reach the memo and labels, the choices it
 * stores, and F1 help. Each test builds the form through Create, steers the recorder by plan and
 * environment, and clicks the controls. Where a job runs, the test pumps Qt events until the form
 * is no longer busy. A message-box hook answers every box with 1 and keeps its text, so failure
 * paths need no user. Tests that watch a running job name a hold file in the plan and remove it to
 * let the job finish.
 */
#include "burn/TBurnerForm.h"

#include "engine/base/UtilFuncsHelp.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "platform/settings/ComponentStateStore.h"
#include "tests/burn/BurnJobFixture.h"
#include "tests/platform/settings/ConfigHome.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace BurnJobs;

// The burn dialog on the image recorder (its settings store starts empty in every test's own
// folder), message boxes answered and logged.
class TBurnerFormTest : public BurnJobFixture
{
protected:
    void SetUp() override
    {
        BurnJobFixture::SetUp();
        // The previous hook is kept so that TearDown can put it back.
        m_previousHook =
            UtilFuncs::SetMessageBoxHook([this](const UtilFuncs::MessageBoxRequest &request) {
                m_vBoxes.push_back(request.strHtml);
                return 1;
            });
    }
    void TearDown() override
    {
        // The form goes first, while the hook still answers boxes and before the fixture clears
        // the recorder variables.
        m_pForm.reset();
        UtilFuncs::SetMessageBoxHook(m_previousHook);
        BurnJobFixture::TearDown();
    }

    TBurnerForm &Create(std::vector<std::string> vTracks = {})
    {
        // With no owner, the form lives only through m_pForm.
        m_pForm = std::make_unique<TBurnerForm>(nullptr, std::move(vTracks));
        m_pForm->show();
        return *m_pForm;
    }

    static QStringList Items(const QComboBox &box)
    {
        QStringList vItems;
        for (int n = 0; n < box.count(); ++n)
            vItems.push_back(box.itemText(n));
        return vItems;
    }

    // Lets the burn messages arrive until the job has ended.
    [[nodiscard]] bool WaitUntilIdle() const
    {
        const auto deadline = std::chrono::steady_clock::now() + JobTimeout;
        while (m_pForm->IsBusy() && std::chrono::steady_clock::now() < deadline) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A last pass delivers what the job posted at its end before the busy state is read.
        QApplication::processEvents();
        return !m_pForm->IsBusy();
    }

    [[nodiscard]] std::ptrdiff_t LogCount(const std::string &strLine) const
    {
        const Lines vLog = Log();
        return std::count(vLog.begin(), vLog.end(), strLine);
    }

    // "<missing>" tells an absent key apart from an empty stored value.
    static QString Stored(const QString &strName)
    {
        return ComponentStateStore(QStringLiteral("BurnCDSettings"))
            .ReadString(strName, QStringLiteral("<missing>"));
    }

    std::unique_ptr<TBurnerForm> m_pForm;
    std::vector<QString> m_vBoxes;
    UtilFuncs::MessageBoxHook m_previousHook;
};

TEST_F(TBurnerFormTest, TheSpeedListCountsUpToTheRecordersMaximumFastestFirst)
{
    // The list holds the maximum first, then even speeds down to 4x, then 3x, 2x and 1x, leaving
    // out anything above the maximum: 5 gives 5x to 1x, and 1 gives only 1x. A maximum of 0 leaves
    // the list empty with no current item.
    const struct
    {
        const char *pMaximum;
        bool bMmc;
        QStringList vSpeeds;
    } rows[] = {
        { "16", false, { "16x", "14x", "12x", "10x", "8x", "6x", "4x", "3x", "2x", "1x" } },
        { "16", true, { "16x", "14x", "12x", "10x", "8x", "6x", "4x", "3x", "2x", "1x" } },
        { "5", false, { "5x", "4x", "3x", "2x", "1x" } },
        { "5", true, { "5x", "4x", "3x", "2x", "1x" } },
        { "24", false,
            { "24x", "22x", "20x", "18x", "16x", "14x", "12x", "10x", "8x", "6x", "4x", "3x", "2x",
                "1x" } },
        { "1", false, { "1x" } },
        { "0", false, {} },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.pMaximum) + (row.bMmc ? " mmc" : " imapi"));
        ::setenv("KORVANTEL_IMAGE_RECORDER_MAX_SPEED", row.pMaximum, 1);
        // Each row starts from the defaults, not from the choices the last row kept.
        m_pForm.reset();
        ConfigHome::Remove(QStringLiteral("Ferrovaleworks Software"));
        TBurnerForm &form = Create();
        if (row.bMmc)
            form.ckbUseMMC()->click();
        EXPECT_EQ(Items(*form.cbWritingSpeed()), row.vSpeeds);
        EXPECT_EQ(form.cbWritingSpeed()->currentIndex(), row.vSpeeds.isEmpty() ? -1 : 0);
        // With the maximum-speed choice on, the selected speed is 0; once the limit is chosen, it
        // is the top item's number, or 0 for an empty list.
        EXPECT_EQ(form.GetSelectedSpeed(), 0) << "the maximum speed is chosen";
        // The speed box is enabled only while the limit choice is on.
        EXPECT_FALSE(form.cbWritingSpeed()->isEnabled());
        form.ckbLimitSpeed()->click();
        EXPECT_TRUE(form.cbWritingSpeed()->isEnabled());
        EXPECT_EQ(form.GetSelectedSpeed(), row.vSpeeds.isEmpty() ? 0 : std::stoi(row.pMaximum));
    }
}

TEST_F(TBurnerFormTest, EachMethodListsItsRecordersOncePerRefresh)
{
    Plan("drive=/dev/sr0;reader");
    TBurnerForm &form = Create();
    EXPECT_TRUE(form.ckbUseIMAPI()->isChecked());
    EXPECT_EQ(Items(*form.cbCDRDevices()), QStringList { "Image Recorder" });

    form.ckbUseMMC()->click();
    EXPECT_EQ(Items(*form.cbCDRDevices()), QStringList { "(/dev/sr0) Image   Recorder" });
    EXPECT_EQ(form.cbCDRDevices()->currentIndex(), 0);
    // One listing and one speed query.
    EXPECT_EQ(LogCount("library start"), 2);

    form.ckbUseIMAPI()->click();
    EXPECT_EQ(Items(*form.cbCDRDevices()), QStringList { "Image Recorder" });
    // Back on IMAPI the list is refreshed without starting the library again, so the count stays
    // at 2.
    EXPECT_EQ(LogCount("library start"), 2);
}

TEST_F(TBurnerFormTest, WithoutTheDiscMasterTheDialogSwitchesToMmcInOneFill)
{
    Plan("no-master;drive=/dev/sr0");
    TBurnerForm &form = Create();
    // Without a disc master the IMAPI choice is relabelled unavailable and the dialog falls back
    // to MMC.
    EXPECT_EQ(form.ckbUseIMAPI()->text(), "Use IMAPI (Unavailable)");
    EXPECT_TRUE(form.ckbUseMMC()->isChecked());
    EXPECT_EQ(Items(*form.cbCDRDevices()), QStringList { "(/dev/sr0) Image   Recorder" });
    EXPECT_EQ(LogCount("library start"), 2) << "the switch started no second fill";
    // The speed list is filled for the MMC recorder, topped by 24x.
    EXPECT_EQ(Items(*form.cbWritingSpeed()).value(0), "24x");
}

TEST_F(TBurnerFormTest, ABurnLocksTheDialogUntilTheJobEndsAndFillsTheStatus)
{
    const std::filesystem::path hold = m_temp.path() / "hold";
    BurnTestFiles::Write(hold, Bytes());
    // The hold file keeps the job running while the locks are checked; the calibration failure is
    // reported, but the job goes on.
    Plan("hold=" + hold.string() + ";fail=calibration");
    TBurnerForm &form =
        Create({ Track("01.wav", Audio(FramesPerBlock * 5, 31)), Track("02.wav", Audio(99, 32)) });
    form.ckbUseMMC()->click();
    form.BurnCD()->click();
    ASSERT_TRUE(form.IsBusy());
    for (QWidget *pControl : std::initializer_list<QWidget *> { form.cbCDRDevices(), form.BurnCD(),
             form.Close(), form.ckbUseIMAPI(), form.ckbUseMMC(), form.ckbUseMaxSpeed(),
             form.ckbLimitSpeed(), form.cbWritingSpeed() })
        EXPECT_FALSE(pControl->isEnabled()) << pControl->objectName().toStdString();

    // Reject, close and done are each refused while the dialog is busy.
    form.reject();
    form.close();
    form.done(2);
    QApplication::processEvents();
    EXPECT_TRUE(form.isVisible()) << "no way closes the dialog while the job runs";

    std::filesystem::remove(hold);
    ASSERT_TRUE(WaitUntilIdle());
    // Newest first: the success line is on top, above the calibration line, which appears twice in
    // this two-track burn.
    EXPECT_EQ(form.MemoLines(),
        (QStringList { "Exiting with success.",
            "Failed to set Optimum Power Calibration. Continuing...",
            "Failed to set Optimum Power Calibration. Continuing..." }));
    // The memo widget shows the same lines joined by newlines.
    EXPECT_EQ(form.MsgMemo()->toPlainText(), form.MemoLines().join('\n'));
    EXPECT_EQ(form.lblBurnMode()->text(), "Idle");
    // Progress ends at track 2 of 2 and 100 percent; the cue file shows that the image recorder
    // wrote the disc.
    EXPECT_EQ(form.lblTrackProgress()->text(), "2");
    EXPECT_EQ(form.lblTrackTotal()->text(), "2");
    EXPECT_EQ(form.progressPercent()->value(), 100);
    EXPECT_TRUE(form.Close()->isEnabled());
    EXPECT_TRUE(form.BurnCD()->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(m_folder / "disc1.cue"));

    form.Close()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), 2);
}

TEST_F(TBurnerFormTest, TheStateCaptionShowsTheWriteSpeedWhileBurning)
{
    const std::filesystem::path hold = m_temp.path() / "hold";
    BurnTestFiles::Write(hold, Bytes());
    Plan("hold=" + hold.string());
    ::setenv("KORVANTEL_IMAGE_RECORDER_MAX_SPEED", "16", 1);
    TBurnerForm &form = Create({ Track("01.wav", Audio(FramesPerBlock, 33)) });
    form.ckbLimitSpeed()->click();
    // Choosing 8x of a 16x maximum, so the caption should read "Burning at 8x" once the job is
    // burning.
    form.cbWritingSpeed()->setCurrentIndex(form.cbWritingSpeed()->findText("8x"));
    form.BurnCD()->click();

    // The loop pumps events because the caption changes only as the job's state messages are
    // delivered.
    const auto deadline = std::chrono::steady_clock::now() + JobTimeout;
    while (form.lblBurnMode()->text() != "Burning at 8x"
        && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(form.lblBurnMode()->text(), "Burning at 8x");
    EXPECT_TRUE(form.tbTrackProgress()->isVisible());
    EXPECT_TRUE(form.progressPercent()->isVisible());
    std::filesystem::remove(hold);
    ASSERT_TRUE(WaitUntilIdle());
    // After the job the track progress is hidden again.
    EXPECT_FALSE(form.tbTrackProgress()->isVisible());
    EXPECT_EQ(form.MemoLines(), QStringList { "Exiting with success." });
}

TEST_F(TBurnerFormTest, AFailedJobUnlocksTheDialog)
{
    // The plan fails the track write, so the job ends in failure and leaves no disc image.
    Plan("fail=write-track");
    TBurnerForm &form = Create({ Track("01.wav", Audio(FramesPerBlock, 36)) });
    form.ckbUseMMC()->click();
    form.BurnCD()->click();
    ASSERT_TRUE(WaitUntilIdle());
    // Newest first: the exit line was added after the Track-At-Once failure.
    EXPECT_EQ(form.MemoLines(), (QStringList { "Exiting with failure.", "Track-At-Once failed." }));
    EXPECT_TRUE(form.Close()->isEnabled());
    EXPECT_TRUE(form.BurnCD()->isEnabled());
    EXPECT_EQ(form.lblBurnMode()->text(), "Idle");
    EXPECT_FALSE(Recorded());
}

TEST_F(TBurnerFormTest, QueuedTextsGoOnTopNewestFirstAndAnEmptyTextEndsOnlyItsOwnDrain)
{
    TBurnerForm &form = Create();
    const TOperationStatusPtr &pStatus = form.Status();
    pStatus->AddMessage("one");
    pStatus->AddMessage("two");
    pStatus->AddMessage("three");
    // One delivery drains the whole queue and puts each text on top, so the newest ends up first.
    QCoreApplication::sendPostedEvents(&form);
    EXPECT_EQ(form.MemoLines(), (QStringList { "three", "two", "one" }));
    EXPECT_EQ(pStatus->PopMessage(), "") << "the first message drained the queue";

    // The library's error text may be empty: the texts behind it wait for the next message.
    pStatus->AddMessage("");
    pStatus->AddMessage("four");
    // The first posted message pops the empty text and stops; the second one pops "four".
    QCoreApplication::sendPostedEvents(&form);
    EXPECT_EQ(form.MemoLines(), (QStringList { "four", "three", "two", "one" }));

    pStatus->SetTrack(5, 5);
    QCoreApplication::sendPostedEvents(&form);
    EXPECT_EQ(form.lblTrackProgress()->text(), "5") << "never above the count";
    EXPECT_EQ(form.lblTrackTotal()->text(), "5");
    // The label shows the index plus one, capped at the count: 1 shows 2, and 5 of 5 stays 5
    // rather than 6.
    pStatus->SetTrack(1, 5);
    QCoreApplication::sendPostedEvents(&form);
    EXPECT_EQ(form.lblTrackProgress()->text(), "2");
}

TEST_F(TBurnerFormTest, ARecorderThatIsGoneByTheClickIsNotReadyAndNothingIsBurnt)
{
    TBurnerForm &form = Create({ Track("01.wav", Audio(FramesPerBlock, 34)) });
    ASSERT_EQ(form.cbCDRDevices()->currentText(), "Image Recorder");
    // The list is made anew at the click; the recorder the user chose is not in it any more.
    ::setenv("KORVANTEL_IMAGE_RECORDER_NAME", "Other Recorder", 1);
    // No job starts, so the dialog stays idle and no image appears.
    form.BurnCD()->click();
    EXPECT_EQ(m_vBoxes, std::vector<QString> { "The Selected CDR drive is not ready." });
    EXPECT_FALSE(form.IsBusy());
    EXPECT_FALSE(Recorded());

    m_vBoxes.clear();
    // With no recorder at all, the same not-ready box appears.
    Plan("no-recorder");
    form.BurnCD()->click();
    EXPECT_EQ(m_vBoxes, std::vector<QString> { "The Selected CDR drive is not ready." });
    EXPECT_FALSE(form.IsBusy());
}

TEST_F(TBurnerFormTest, TheChoicesOfAnMmcBurnAtALimitedSpeedAreKeptAndRestored)
{
    Plan("drive=/dev/sr0");
    {
        TBurnerForm &form = Create({ Track("01.wav", Audio(FramesPerBlock * 3, 35)) });
        form.ckbUseMMC()->click();
        form.ckbLimitSpeed()->click();
        form.cbWritingSpeed()->setCurrentIndex(form.cbWritingSpeed()->findText("8x"));
        EXPECT_EQ(form.GetSelectedSpeed(), 8);
        form.BurnCD()->click();
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(form.MemoLines(), QStringList { "Exiting with success." });
        // 8x goes to the recorder as 1400, the table value, with 65535 as the read speed.
        EXPECT_EQ(LogCount("speeds read 65535 write 1400 set 1400"), 1);
        form.Close()->click();
    }
    // Each setting is stored under its control's name; checked states are stored as "0" or "1".
    EXPECT_EQ(Stored("cbCDRDevices.Text"), "(/dev/sr0) Image   Recorder");
    EXPECT_EQ(Stored("ckbUseIMAPI.Checked"), "0");
    EXPECT_EQ(Stored("ckbUseMMC.Checked"), "1");
    EXPECT_EQ(Stored("ckbUseMaxSpeed.Checked"), "0");
    EXPECT_EQ(Stored("ckbLimitSpeed.Checked"), "1");
    EXPECT_EQ(Stored("cbWritingSpeed.Text"), "8x");

    // A fresh form restores every stored choice: device, method, limit and speed.
    m_pForm.reset();
    TBurnerForm &form = Create();
    EXPECT_TRUE(form.ckbUseMMC()->isChecked());
    EXPECT_EQ(form.cbCDRDevices()->currentText(), "(/dev/sr0) Image   Recorder");
    EXPECT_TRUE(form.ckbLimitSpeed()->isChecked());
    EXPECT_EQ(form.cbWritingSpeed()->currentText(), "8x");
    EXPECT_EQ(form.GetSelectedSpeed(), 8);
}

// F1 asks for the help context of the focused control, found as the main window's router finds
// it: the control's own, else its nearest owner's.
class HelpRequests : public QObject
{
public:
    std::vector<int> m_vContexts;

protected:
    // Returning true consumes F1, so each press is counted once even though it was sent to a child
    // control.
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(pEvent)->key() == Qt::Key_F1) {
            const auto *pWidget = qobject_cast<QWidget *>(pWatched);
            // The focused control wins; the watched object stands in when nothing has focus.
            const QWidget *pFocus =
                QApplication::focusWidget() ? QApplication::focusWidget() : pWidget;
            m_vContexts.push_back(UtilFuncs::HelpContextOf(pFocus));
            return true;
        }
        return false;
    }
};

TEST_F(TBurnerFormTest, F1InTheDialogAsksForTheBurnPageNotItsOwnersPage)
{
    QWidget owner;
    // The owner's context is 50; each control must report the dialog's 500 instead of inheriting
    // the owner's.
    UtilFuncs::SetHelpContext(&owner, 50);
    m_pForm = std::make_unique<TBurnerForm>(&owner, std::vector<std::string> {});
    m_pForm->show();
    HelpRequests requests;
    // Installed on the application, the filter sees the key before the control does.
    qApp->installEventFilter(&requests);
    for (const char *pName : { "cbCDRDevices", "ckbUseIMAPI", "MsgMemo" }) {
        auto *pControl = m_pForm->findChild<QWidget *>(QString::fromLatin1(pName));
        if (!pControl) {
            ADD_FAILURE() << "no control " << pName;
            continue;
        }
        pControl->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(pControl, &press);
    }
    qApp->removeEventFilter(&requests);
    // The owner would delete the dialog as its child.
    m_pForm.reset();
    EXPECT_EQ(requests.m_vContexts, (std::vector<int> { 500, 500, 500 }));
}

} // namespace
