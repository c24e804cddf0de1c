/*
 * Tests the track editor frame's editing, undo, overview and input handling against WAV files
 * written by the fixture. Edits go through the frame's action handlers and leave a history of
 * sound files in m_pUndoList, with m_nUndoIndex marking the current one. After an edit, tests call
 * WaitForDigest until the column digest in m_vDigest reflects the given frame count. HeldPassEnds
 * intercepts the engine's pass-end events so a test can deliver them after a later request. Mouse,
 * wheel and key input are sent through QTest and QApplication, and a parameterized suite checks
 * that Save keeps the view and the selection.
 */
#include "editor/TBufferPaint.h"
#include "editor/TZoomler.h"
#include "editor/ZWaver.h"
#include "engine/tasks/TTaskDoerDisplay.h"
#include "platform/ui/AppMessage.h"
#include "platform/ui/AppMessageIds.h"
#include "tests/editor/EditorFixture.h"

#include <QAction>
#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using TaskTestFiles::Concat;
using TaskTestFiles::Frames;
using TaskTestFiles::Header;
using WavTestBytes::Contents;

class TrackEditFrame : public FrameFixture
{
protected:
    // Reads a history or clipboard file by path, header included.
    static TaskTestFiles::Bytes Sound(const QString &strPath)
    {
        return Contents(strPath.toStdString());
    }

    // The 1,000-frame track with a copy of itself pasted at its end: one step to undo.
    TestFrame &OpenDoubled()
    {
        // Copies all 1,000 frames and pastes them at frame 1,000, one past the last, which gives
        // 2,000 frames and two history entries.
        TestFrame &frame = Open(track, 1000);
        Select(frame, 0, 999);
        frame.actCopyClick();
        Select(frame, 1000, 1000);
        frame.actPasteClick();
        return frame;
    }
};

// Deleting frames 100..199 writes a new 900-frame history file made of frames 0..99 and 200..999.
// It collapses the selection and the cursor onto 100 and pulls the view's last frame in to 899.
TEST_F(TrackEditFrame, DeleteKeepsHeadAndTailAndCollapsesTheSelection)
{
    TestFrame &frame = Open(track, 1000);
    const QString strLoaded = frame.GetCurrentSoundFile();
    Select(frame, 100, 199);
    frame.actDeleteClick();

    ASSERT_EQ(frame.m_pUndoList->size(), 2);
    // The current sound is the second history file, while the first one, the file that was loaded,
    // keeps the track's bytes.
    EXPECT_EQ(frame.GetCurrentSoundFile(), frame.m_pUndoList->at(1));
    EXPECT_EQ(Sound(frame.GetCurrentSoundFile()),
        Concat(Concat(Header(900), Frames(1, 0, 100)), Frames(1, 200, 800)));
    EXPECT_EQ(Sound(strLoaded), Contents(track)) << "a history file is never changed";
    EXPECT_EQ(frame.m_nCursor, 100);
    EXPECT_EQ(frame.m_nSelFirst, 100);
    EXPECT_EQ(frame.m_nSelLast, 100);
    EXPECT_EQ(frame.m_nViewLast, 899);
    EXPECT_TRUE(frame.GetSomeChange());
    EXPECT_TRUE(WaitForDigest(frame, 900));
}

// Pasting at 1,000, one past the last frame, appends the 500 copied frames after all 1,000, and
// the cursor ends after them at 1,500.
TEST_F(TrackEditFrame, CopyThenPasteAtTheFrameCountAppendsWithoutDroppingAFrame)
{
    TestFrame &frame = Open(track, 1000);
    Select(frame, 0, 499);
    frame.actCopyClick();
    // CanPaste is static: the clipboard sound belongs to the document class, not to this frame.
    ASSERT_TRUE(TTrackEditDocument::CanPaste());
    EXPECT_EQ(frame.m_pUndoList->size(), 1) << "Copy leaves the history alone";
    EXPECT_FALSE(frame.GetSomeChange());

    Select(frame, 1000, 1000);
    frame.actPasteClick();
    EXPECT_EQ(Sound(frame.GetCurrentSoundFile()),
        Concat(Concat(Header(1500), Frames(1, 0, 1000)), Frames(1, 0, 500)));
    EXPECT_EQ(frame.m_nCursor, 1500);
    EXPECT_EQ(frame.m_nSelFirst, 1500);
    EXPECT_TRUE(WaitForDigest(frame, 1500));
}

// Undo from 2,000 frames back to 1,000 while all 2,000 are selected: the selection, the view and
// every digest column must end at frame 999 or before.
TEST_F(TrackEditFrame, UndoToAShorterSoundPutsViewAndSelectionInsideIt)
{
    TestFrame &frame = OpenDoubled();
    ASSERT_TRUE(WaitForDigest(frame, 2000));
    frame.actSelectAllClick();
    ASSERT_EQ(frame.m_nSelLast, 1999);
    ASSERT_TRUE(WaitForDigest(frame, 2000));

    frame.actUndoClick();
    ASSERT_TRUE(WaitForDigest(frame, 1000));
    EXPECT_LE(frame.m_nViewLast, 999);
    EXPECT_LE(frame.m_nSelLast, 999);
    EXPECT_LE(frame.m_nViewFirst, frame.m_nViewLast);
    for (const TSoundDigest::SampleDigest &column : frame.m_vDigest)
        EXPECT_LE(column.m_nLast, 999);
    EXPECT_TRUE(frame.GetSomeChange()) << "undo keeps the document changed";
}

// Keeps the engine's ends of passes from the frame until Deliver, as when a new request
// reaches the worker before it has ended its pass: the runs then end together, after the
// later one's progress.
class HeldPassEnds : public QObject
{
public:
    // Installs itself at once, so it must be constructed before the command whose pass ends are to
    // be held.
    explicit HeldPassEnds(QObject &target)
        : m_target(target)
    {
        m_target.installEventFilter(this);
    }
    ~HeldPassEnds() override { m_target.removeEventFilter(this); }

    // Removes the filter before sending, so the resent events reach the frame instead of being
    // held again. Each event is sent synchronously, in arrival order, with its original doer id
    // and a zero second parameter.
    void Deliver()
    {
        m_target.removeEventFilter(this);
        for (const WParam nDoerId : m_vHeld) {
            AppMessageEvent passEnd(WM_TASK_DOER_DONE, nDoerId, 0);
            QCoreApplication::sendEvent(&m_target, &passEnd);
        }
        m_vHeld.clear();
    }

protected:
    // Only WM_TASK_DOER_DONE events for the target are held: the doer id is kept, and returning
    // true keeps the frame from seeing the event, while every other event passes.
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pWatched != &m_target
            || static_cast<std::uint32_t>(pEvent->type()) != WM_TASK_DOER_DONE)
            return false;
        m_vHeld.push_back(static_cast<AppMessageEvent *>(pEvent)->wParam());
        return true;
    }

private:
    QObject &m_target;
    std::vector<WParam> m_vHeld;
};

// The undo's overview finishes while the pass end from Select All is still held; delivering the
// held ends afterwards must not bring back the 2,000-frame length.
TEST_F(TrackEditFrame, AnUndoWhoseOverviewRunsOnFromTheLastOneTakesTheShorterLength)
{
    TestFrame &frame = OpenDoubled();
    ASSERT_TRUE(WaitForDigest(frame, 2000));
    HeldPassEnds passEnds(frame);
    frame.actSelectAllClick();
    ASSERT_TRUE(WaitForDigest(frame, 2000));

    frame.actUndoClick();
    ASSERT_TRUE(WaitFor([&] { return frame.IsOverviewDone(); }));
    EXPECT_EQ(frame.GetFrameCount(), 1000);
    passEnds.Deliver();
    EXPECT_EQ(frame.GetFrameCount(), 1000);
    EXPECT_LE(frame.m_nViewLast, 999);
    EXPECT_LE(frame.m_nSelLast, 999);
}

// The held pass ends stand for a request that reaches the worker before its pass has ended. A
// view narrower than a frame a column is widened by the reader; the frame shows what it drew.
TEST_F(TrackEditFrame, AViewAskedWhileTheLastOverviewRunsOnIsTheOneItsColumnsCover)
{
    // Opened 500 columns wide.
    TestFrame &frame = Open(track, 1000, 500);
    HeldPassEnds passEnds(frame);
    frame.actSelectAllClick();
    ASSERT_TRUE(WaitForDigest(frame, 1000));

    TrackEditChains::TPositions pos = frame.Positions();
    pos.nViewFirst = 250;
    pos.nViewLast = 649;
    // Asks for frames 250..649, 400 frames over 500 columns. With at most one column a frame, the
    // view widens to 500 frames, 250..749, and the digest columns span exactly that range.
    frame.SetPositions(pos);
    frame.GetDigests();
    ASSERT_TRUE(WaitForDigest(frame, 1000));
    EXPECT_EQ(frame.m_nViewFirst, 250);
    EXPECT_EQ(frame.m_nViewLast, 749) << "one frame a column over the 500 columns";
    ASSERT_EQ(frame.m_vDigest.size(), 500u);
    EXPECT_EQ(frame.m_vDigest.front().m_nFirst, 250);
    EXPECT_EQ(frame.m_vDigest.back().m_nLast, 749);
}

// When the overview cannot read the current sound, a notification is shown, and the frame count,
// selection, cursor, view and digest all drop to zero; Delete and Cursor End then change nothing.
TEST_F(TrackEditFrame, ARefusedOverviewPutsEverythingBackInsideTheSound)
{
    TestFrame &frame = Open(track, 1000);
    Select(frame, 500, 600);
    frame.m_nViewFirst = 400;
    frame.m_nViewLast = 900;
    // The current sound's header goes bad behind the editor's back.
    TaskTestFiles::Bytes bytes = Contents(frame.GetCurrentSoundFile().toStdString());
    // Overwrites one byte inside the 44-byte header.
    bytes[8] = 'X';
    WavTestBytes::Store(frame.GetCurrentSoundFile().toStdString(), bytes);
    frame.GetDigests();

    ASSERT_TRUE(WaitFor([&] { return !vBoxes.empty() && frame.IsOverviewDone(); }));
    EXPECT_EQ(vBoxes[0].strCaption, "Notification");
    EXPECT_EQ(frame.m_nFrameCount, 0);
    EXPECT_EQ(frame.m_nSelFirst, 0);
    EXPECT_EQ(frame.m_nSelLast, 0);
    EXPECT_EQ(frame.m_nCursor, 0);
    EXPECT_EQ(frame.m_nViewFirst, 0);
    EXPECT_EQ(frame.m_nViewLast, 0);
    EXPECT_TRUE(frame.m_vDigest.empty());
    frame.UpdateActions();
    EXPECT_FALSE(frame.Action("actDelete")->isEnabled());
    frame.actDeleteClick();
    frame.actCursorEndExecute();
    EXPECT_EQ(frame.m_pUndoList->size(), 1);
    EXPECT_EQ(frame.m_nCursor, 0) << "the end of an empty sound is frame 0";
}

TEST_F(TrackEditFrame, AShortSoundGetsOneColumnPerFrame)
{
    const std::string shortTrack = dir.file("tracks/Short.wav");
    TaskTestFiles::WriteTrack(shortTrack, 100, 3);
    // 100 frames over 500 columns give one column a frame, and column i starts at frame i.
    TestFrame &frame = Open(shortTrack, 100, 500);
    ASSERT_EQ(frame.m_vDigest.size(), 100u);
    for (std::size_t i = 0; i < frame.m_vDigest.size(); ++i)
        EXPECT_EQ(frame.m_vDigest[i].m_nFirst, static_cast<std::int64_t>(i));
}

TEST_F(TrackEditFrame, ClickOnTheWaveformSelectsTheFrameUnderTheMouse)
{
    const std::string longer = dir.file("tracks/Longer.wav");
    TaskTestFiles::WriteTrack(longer, 10001, 4);
    TestFrame &frame = Open(longer, 10001);
    // 10,001 frames, 0..10,000, across the display: 10 frames a pixel, so x = 100 maps to frame
    // 1,000.
    ASSERT_DOUBLE_EQ(frame.Zoomler()->Start(), 0.0);
    ASSERT_DOUBLE_EQ(frame.Zoomler()->Finish(), 10000.0);

    QTest::mouseClick(frame.WavDisplay(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    EXPECT_EQ(frame.m_nCursor, 1000);
    EXPECT_EQ(frame.m_nSelFirst, 1000);
    EXPECT_EQ(frame.m_nSelLast, 1000);
    frame.UpdateActions();
    EXPECT_FALSE(frame.Action("actCut")->isEnabled()) << "a collapsed selection is no range";

    // A drag from right to left that ends left of the waveform.
    QTest::mousePress(frame.WavDisplay(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 50));
    QTest::mouseMove(frame.WavDisplay(), QPoint(200, 50));
    QTest::mouseRelease(frame.WavDisplay(), Qt::LeftButton, Qt::NoModifier, QPoint(-20, 50));
    EXPECT_EQ(frame.m_nSelFirst, 0);
    EXPECT_EQ(frame.m_nSelLast, 3000);
    EXPECT_EQ(frame.m_nCursor, -200) << "the cursor stays where the mouse was released";
    frame.UpdateActions();
    EXPECT_TRUE(frame.Action("actCut")->isEnabled());
}

TEST_F(TrackEditFrame, ZoomInStopsAtOneFramePerPixel)
{
    const std::string longer = dir.file("tracks/Longer.wav");
    TaskTestFiles::WriteTrack(longer, 20000, 4);
    TestFrame &frame = Open(longer, 20000);
    // From a span of 8,000 frames, each Zoom In halves it until 1,000, one frame a pixel, where it
    // stops; the view's last frame equals the span, and the digest has 1,000 columns.
    frame.Zoomler()->SetView(0.0, 8000.0);
    for (const double dSpan : { 4000.0, 2000.0, 1000.0, 1000.0 }) {
        frame.actZoomInClick();
        EXPECT_DOUBLE_EQ(frame.Zoomler()->Finish() - frame.Zoomler()->Start(), dSpan);
        EXPECT_EQ(frame.m_nViewLast, static_cast<std::int64_t>(dSpan));
    }
    EXPECT_TRUE(WaitForDigest(frame, 20000));
    EXPECT_EQ(frame.m_vDigest.size(), 1000u);
}

TEST_F(TrackEditFrame, ASecondCommandWhileAChainRunsIsRefused)
{
    TestFrame &frame = Open(track, 1000);
    Select(frame, 100, 199);
    bool bApplicationModal = false;
    bool bWasRunning = false;
    // A zero timeout fires from the event loop that the first Delete enters behind its
    // application-modal window while its chain runs; there, a second Delete and an Undo must be
    // refused, not queued.
    QTimer::singleShot(0, [&] {
        QWidget *pModal = QApplication::activeModalWidget();
        bApplicationModal = pModal && pModal->windowModality() == Qt::ApplicationModal;
        bWasRunning = frame.IsChainRunning();
        frame.actDeleteClick();
        frame.actUndoClick();
    });
    frame.actDeleteClick();
    EXPECT_TRUE(bApplicationModal);
    EXPECT_TRUE(bWasRunning);
    EXPECT_FALSE(frame.IsChainRunning());
    EXPECT_EQ(frame.m_pUndoList->size(), 2) << "one Delete, nothing queued behind it";
    EXPECT_EQ(frame.m_nUndoIndex, 1);
}

// The clipboard's frames are counted from its file size, 2^31 bytes, so pasting them into 1,000
// frames would pass two gigabytes. The paste is refused with a notification before any temporary
// file is made.
TEST_F(TrackEditFrame, APasteThatWouldPassTwoGigabytesIsRefused)
{
    TestFrame &frame = Open(track, 1000);
    // A sparse clipboard sound of 2 GiB: its frames are counted from its size.
    const std::string big = dir.file("tmp/fvw_big");
    WavTestBytes::Store(big, Header(0));
    std::filesystem::resize_file(big, std::uintmax_t(1) << 31);
    TTrackEditDocument::SetClipboardFile(QString::fromStdString(big));
    ASSERT_TRUE(TTrackEditDocument::CanPaste());
    // Counts the files in tmp, so a chain that started would show up as a new file.
    const auto nFilesBefore = std::distance(std::filesystem::directory_iterator(dir.file("tmp")),
        std::filesystem::directory_iterator());

    Select(frame, 500, 500);
    frame.actPasteClick();
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(vBoxes[0].strCaption, "Notification");
    EXPECT_EQ(frame.m_pUndoList->size(), 1);
    EXPECT_FALSE(frame.GetSomeChange());
    EXPECT_EQ(frame.m_nCursor, 500);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("tmp")),
                  std::filesystem::directory_iterator()),
        nFilesBefore)
        << "no chain ran";
}

// Qt reports 120 units a notch. Seven sends of 15 add up to 105 and do nothing; the eighth
// completes the notch and moves the 0..5,000 view one pixel, 5 frames, to the right.
TEST_F(TrackEditFrame, TheWheelActsOncePerNotch)
{
    const std::string longer = dir.file("tracks/Longer.wav");
    TaskTestFiles::WriteTrack(longer, 20000, 4);
    TestFrame &frame = Open(longer, 20000);
    frame.Zoomler()->SetView(0.0, 5000.0);
    // Lets the frame take up the view just set on the zoomer.
    frame.ZoomlerChanged();
    ASSERT_EQ(frame.m_nViewFirst, 0);
    const auto wheel = [&](int nDelta) {
        const QPointF point(10.0, 10.0);
        QWheelEvent event(point, frame.mapToGlobal(point), QPoint(), QPoint(0, nDelta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&frame, &event);
    };
    for (int i = 0; i < 7; ++i)
        wheel(15);
    EXPECT_EQ(frame.m_nViewFirst, 0) << "seven eighths of a notch";
    wheel(15);
    EXPECT_EQ(frame.m_nViewFirst, 5) << "one pixel step to the right";
    EXPECT_EQ(frame.m_nViewLast, 5005);
}

TEST_F(TrackEditFrame, SettingsAreKeptBetweenRuns)
{
    {
        // The second frame, opened after the first is destroyed, must start with the volume and
        // the per-channel display that the first one set.
        TestFrame &first = Open(track, 1000);
        EXPECT_TRUE(first.m_bCombined);
        first.slideVolume()->setValue(40);
        first.Action("actDisplayChannels")->trigger();
        EXPECT_FALSE(first.m_bCombined);
        // Destroys the first frame through the fixture's pointer before the second is opened.
        pFrame.reset();
    }
    TestFrame &second = Open(track, 1000);
    EXPECT_TRUE(second.Action("actDisplayChannels")->isChecked());
    EXPECT_FALSE(second.m_bCombined);
    EXPECT_GT(second.ChannelNames()->width(), 0) << "the lanes are named";
    EXPECT_EQ(second.GetWaver().GetVolume(), 40);
}

TEST_F(TrackEditFrame, ADisplayWithoutWidthPaintsAndReturns)
{
    // With a display 0 pixels wide, the frame must still paint and take cursor and zoom commands,
    // and the zoom step stays at 1 or more.
    TestFrame &frame = Open(track, 1000, 0);
    frame.Action("actDisplayChannels")->trigger();
    const QImage image = frame.grab().toImage();
    EXPECT_FALSE(image.isNull());
    frame.actCursorRightExecute();
    frame.actZoomInClick();
    frame.actZoomOutClick();
    EXPECT_GE(frame.Zoomler()->Step(), 1.0);
}

TEST_F(TrackEditFrame, SlidersAndButtonsTakeNoFocusAndEnterPlaysFromEitherKey)
{
    TestFrame &frame = Open(track, 1000);
    EXPECT_EQ(frame.slideVolume()->focusPolicy(), Qt::NoFocus);
    for (QWidget *pChild : frame.TBXToolbar()->findChildren<QWidget *>())
        EXPECT_EQ(pChild->focusPolicy(), Qt::NoFocus) << pChild->metaObject()->className();

    // Registers the current sound with the memory player so that Play has something to play.
    player.AddFile(frame.GetCurrentSoundFile().toStdString(), 1000);
    frame.GetDigests();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Return and keypad Enter must each start playback; before each key the player is stopped and
    // its call log cleared.
    for (const auto &[key, modifiers] : { std::pair { Qt::Key_Return, Qt::NoModifier },
             std::pair { Qt::Key_Enter, Qt::KeypadModifier } }) {
        player.ClearCalls();
        frame.GetWaver().Stop();
        frame.UpdateActions();
        QTest::keyClick(&frame, key, modifiers);
        const auto &vCalls = player.Calls();
        const bool bPlayed =
            std::any_of(vCalls.begin(), vCalls.end(), [](const MemoryPlayer::Call &call) {
                return call.kind == MemoryPlayer::Call::Kind::Play;
            });
        EXPECT_TRUE(bPlayed) << "key " << key;
    }
}

// Save reloads the saved file into a new history; the view, the cursor and the selection are
// those of the sound on screen, which the save did not change.
struct SaveViewCase
{
    const char *pszName;
    bool bEdit; // a change to save: the first 100 frames deleted
    bool bSelectAll;
    TrackEditChains::TPositions pos; // when not Select All
};

class SaveKeepsTheView : public TrackEditFrame, public ::testing::WithParamInterface<SaveViewCase>
{ };

// Save must leave a history of one entry and clear the change flag. It must keep the exact
// positions and the zoomer span both at once and after the reloaded overview, with Copy enabled
// throughout.
TEST_P(SaveKeepsTheView, ViewCursorSelectionAndCopyStayAfterTheReload)
{
    const SaveViewCase &row = GetParam();
    // Ten frames a pixel: the view of the whole sound is not the narrowest one.
    TestFrame &frame = Open(track, 1000, 100);
    std::int64_t nFrames = 1000;
    if (row.bEdit) {
        Select(frame, 0, 99);
        frame.actDeleteClick();
        nFrames = 900;
        ASSERT_TRUE(WaitForDigest(frame, nFrames));
    }
    if (row.bSelectAll) {
        frame.actSelectAllClick();
    } else {
        frame.SetPositions(row.pos);
        frame.GetDigests();
    }
    ASSERT_TRUE(WaitForDigest(frame, nFrames));
    const TrackEditChains::TPositions before = frame.Positions();
    ASSERT_LT(before.nSelFirst, before.nSelLast);

    frame.actSaveClick();

    ASSERT_EQ(frame.GetUndoCount(), 1);
    EXPECT_FALSE(frame.GetSomeChange());
    EXPECT_EQ(frame.Positions(), before) << "at once, before the overview";
    frame.UpdateActions();
    EXPECT_TRUE(frame.Action("actCopy")->isEnabled());
    ASSERT_TRUE(WaitForDigest(frame, nFrames));
    EXPECT_EQ(frame.Positions(), before);
    EXPECT_EQ(frame.Zoomler()->Start(), static_cast<double>(before.nViewFirst));
    EXPECT_EQ(frame.Zoomler()->Finish(), static_cast<double>(before.nViewLast));
    frame.UpdateActions();
    EXPECT_TRUE(frame.Action("actCopy")->isEnabled());
    // The track on disk now holds the saved frames, 900 after the edit.
    EXPECT_EQ(Contents(track).size(), 44 + 4 * static_cast<std::size_t>(nFrames));
    EXPECT_TRUE(vBoxes.empty());
}

// In the zoomed rows, {200, 299, 299, 150, 649} set the selection to 200..299, the cursor to 299
// and the view to 150..649.
INSTANTIATE_TEST_SUITE_P(TrackEditFrame, SaveKeepsTheView,
    ::testing::Values(SaveViewCase { "SelectAll", false, true, {} },
        SaveViewCase { "SelectAllAfterAnEdit", true, true, {} },
        SaveViewCase { "ZoomedInSelection", false, false, { 200, 299, 299, 150, 649 } },
        SaveViewCase { "ZoomedInSelectionAfterAnEdit", true, false, { 200, 299, 299, 150, 649 } }),
    [](const ::testing::TestParamInfo<SaveViewCase> &row) { return row.param.pszName; });

} // namespace
