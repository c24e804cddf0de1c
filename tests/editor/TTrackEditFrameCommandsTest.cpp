/*
 * Drives the track editor frame through its commands on edge-case sounds and checks where the
 * selection, cursor and view land and what the undo history holds. Each test opens a TestFrame
 * through the fixture's Open and acts through the frame's action handlers or simulated mouse
 * input. Where a command starts an overview that finishes later, the test waits with WaitForDigest
 * or WaitFor. A table of commands is replayed over sounds of no, zero and one frame, and all of
 * them must stay at frame 0. The other tests cover deleting everything, Select Visible, Redo at
 * the end of the history and New with unsaved changes.
 */
#include "editor/TBufferPaint.h"
#include "tests/editor/EditorFixture.h"

#include <QAction>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using WavTestBytes::Contents;

class TrackEditFrameCommands : public FrameFixture
{ };

// One named way of moving the positions; the name is streamed into failure messages so a failing
// row can be told apart.
struct CommandRow
{
    const char *pszName;
    std::function<void(TestFrame &frame)> fnRun;
};

// Every way the positions move, on sounds with no place for them but frame 0.
const CommandRow s_vCommands[] = {
    { "Click",
        [](TestFrame &f) {
            // The click points are spread over the display; on these sounds each of them must
            // still end at frame 0.
            QTest::mouseClick(f.WavDisplay(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
        } },
    { "ShiftClick",
        [](TestFrame &f) {
            QTest::mouseClick(f.WavDisplay(), Qt::LeftButton, Qt::ShiftModifier, QPoint(250, 50));
        } },
    { "Drag",
        [](TestFrame &f) {
            // A drag from right to left that releases near the left edge, so its end lies before
            // its start.
            QTest::mousePress(f.WavDisplay(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 50));
            QTest::mouseMove(f.WavDisplay(), QPoint(10, 50));
            QTest::mouseRelease(f.WavDisplay(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 50));
        } },
    { "SelectAll", [](TestFrame &f) { f.actSelectAllClick(); } },
    { "SelectVisible", [](TestFrame &f) { f.actSelectVisibleExecute(); } },
    { "ZoomToSelection", [](TestFrame &f) { f.actZoomSelectClick(); } },
    { "ZoomIn", [](TestFrame &f) { f.actZoomInClick(); } },
    { "ZoomOut", [](TestFrame &f) { f.actZoomOutClick(); } },
    { "CursorRight", [](TestFrame &f) { f.actCursorRightExecute(); } },
    { "CursorEnd", [](TestFrame &f) { f.actCursorEndExecute(); } },
    { "CursorPageRight", [](TestFrame &f) { f.actCursorPageRightExecute(); } },
    { "ExtendEnd", [](TestFrame &f) { f.actExtendEndExecute(); } },
    { "ExtendPageLeft", [](TestFrame &f) { f.actExtendPageLeftExecute(); } },
    { "ScrollEnd", [](TestFrame &f) { f.actScrollEndExecute(); } },
    { "ScrollPageRight", [](TestFrame &f) { f.actScrollPageRightExecute(); } },
    { "Delete", [](TestFrame &f) { f.actDeleteClick(); } },
    { "Resize", [](TestFrame &f) { f.WavPanelResize(); } },
};

struct SoundCase
{
    const char *pszName;
    // Selects which file the case opens.
    std::int64_t nFrames; // -1: an untitled document without a sound
};

class RestsAtZero : public TrackEditFrameCommands, public ::testing::WithParamInterface<SoundCase>
{ };

// Replays every command in turn on one frame, so each command also starts from the state the
// previous one left behind.
TEST_P(RestsAtZero, EveryCommandKeepsViewCursorAndSelectionAtFrameZero)
{
    const SoundCase &sound = GetParam();
    std::string path;
    // A negative count means no file: the path stays empty and Open gets an untitled document.
    if (sound.nFrames >= 0) {
        path = dir.file("tracks/Short.wav");
        TaskTestFiles::WriteTrack(path, static_cast<std::uint32_t>(sound.nFrames), 5);
    }
    // The count is clamped so that -1 is handed to Open as 0, the frame count of the untitled
    // document.
    TestFrame &frame = Open(path, std::max<std::int64_t>(sound.nFrames, 0));
    for (const CommandRow &row : s_vCommands) {
        row.fnRun(frame);
        // No chain runs here: the overview keeps the frame count it has.
        QCoreApplication::processEvents();
        // All five positions must still be 0 after every command, Delete and Resize included; the
        // message lists them as selection, cursor and view.
        EXPECT_EQ(frame.Positions(), (TrackEditChains::TPositions { 0, 0, 0, 0, 0 }))
            << row.pszName << ": selection " << frame.m_nSelFirst << ".." << frame.m_nSelLast
            << ", cursor " << frame.m_nCursor << ", view " << frame.m_nViewFirst << ".."
            << frame.m_nViewLast;
        // No command may add to the history: an opened sound keeps its single entry, and the
        // untitled document has none.
        EXPECT_EQ(frame.m_pUndoList->size(), sound.nFrames >= 0 ? 1 : 0) << row.pszName;
    }
    // No command may bring up a message box, not even Delete on an empty sound.
    EXPECT_TRUE(vBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Sounds, RestsAtZero,
    ::testing::Values(
        SoundCase { "NoSound", -1 }, SoundCase { "Empty", 0 }, SoundCase { "OneFrame", 1 }),
    [](const ::testing::TestParamInfo<SoundCase> &rowInfo) { return rowInfo.param.pszName; });

// Selects all 1,000 frames, then moves the last selected frame one past the end, to 1,000, and
// deletes. The history gains one entry holding a header with no frames, and once the frame count
// reads 0 every position is 0.
TEST_F(TrackEditFrameCommands, DeletingTheWholeSoundRestsAtZero)
{
    TestFrame &frame = Open(track, 1000);
    frame.actSelectAllClick();
    ASSERT_TRUE(WaitForDigest(frame, 1000));
    frame.m_nSelLast = 1000; // a range up to the frame count is a valid one too
    frame.actDeleteClick();
    ASSERT_EQ(frame.m_pUndoList->size(), 2);
    EXPECT_EQ(Contents(frame.GetCurrentSoundFile().toStdString()), TaskTestFiles::Header(0));
    ASSERT_TRUE(WaitFor([&] { return frame.GetFrameCount() == 0; }));
    EXPECT_EQ(frame.Positions(), (TrackEditChains::TPositions { 0, 0, 0, 0, 0 }));
}

// Select Visible copies the view into the selection without asking for a new digest. With the view
// at 2,000..5,000, the selection becomes 2,000..5,000, the cursor 5,000, and the view stays where
// it is.
TEST_F(TrackEditFrameCommands, SelectVisibleTakesTheViewWithoutANewOverview)
{
    const std::string longer = dir.file("tracks/Longer.wav");
    TaskTestFiles::WriteTrack(longer, 20000, 4);
    TestFrame &frame = Open(longer, 20000);
    frame.m_nViewFirst = 2000;
    frame.m_nViewLast = 5000;
    // Asks for the digest of the view set just above, so that afterwards no request is pending.
    frame.GetDigests();
    ASSERT_TRUE(WaitForDigest(frame, 20000));
    Select(frame, 10, 20);

    frame.actSelectVisibleExecute();
    EXPECT_EQ(frame.Positions(), (TrackEditChains::TPositions { 2000, 5000, 5000, 2000, 5000 }));
    EXPECT_TRUE(frame.IsOverviewDone()) << "no digest was asked for";
    // A selection of more than one frame enables Cut.
    EXPECT_TRUE(frame.Action("actCut")->isEnabled());
}

TEST_F(TrackEditFrameCommands, RedoBringsBackTheUndoneSoundAndStopsAtTheLastEntry)
{
    TestFrame &frame = Open(track, 1000);
    Select(frame, 100, 199);
    frame.actDeleteClick();
    const QString strDeleted = frame.GetCurrentSoundFile();
    ASSERT_TRUE(WaitForDigest(frame, 900));

    // After one Delete the history has two entries and the index already points at the second, 1,
    // so Redo has nothing to do.
    frame.actRedoClick();
    EXPECT_EQ(frame.m_nUndoIndex, 1) << "nothing to redo";
    frame.actUndoClick();
    ASSERT_TRUE(WaitForDigest(frame, 1000));
    frame.UpdateActions();
    EXPECT_TRUE(frame.Action("actRedo")->isEnabled());

    // Redo after an Undo brings the deleted sound back but keeps the selection made after the
    // undo.
    Select(frame, 5, 50);
    frame.actRedoClick();
    EXPECT_EQ(frame.m_nUndoIndex, 1);
    EXPECT_EQ(frame.GetCurrentSoundFile(), strDeleted);
    EXPECT_EQ(frame.m_nSelFirst, 5) << "redo leaves the selection alone";
    EXPECT_EQ(frame.m_nSelLast, 50);
    EXPECT_TRUE(frame.GetSomeChange());
    ASSERT_TRUE(WaitForDigest(frame, 900));
    // Back at the last entry, Redo is disabled once the overview has settled, and clicking it
    // anyway keeps the index at 1.
    EXPECT_FALSE(frame.Action("actRedo")->isEnabled());
    frame.actRedoClick();
    EXPECT_EQ(frame.m_nUndoIndex, 1);
}

// One answer to the save prompt that New shows, and what must follow from it.
struct NewCase
{
    const char *pszName;
    int nAnswer; // to "Would you like to save the changes"
    bool bSaveAsShown;
    bool bEmptied;
};

class NewCommand : public TrackEditFrameCommands, public ::testing::WithParamInterface<NewCase>
{ };

TEST_P(NewCommand, AsksToSaveChangesFirst)
{
    const NewCase &row = GetParam();
    TestFrame &frame = Open(track, 1000);
    Select(frame, 100, 199);
    frame.actDeleteClick();
    ASSERT_TRUE(frame.GetSomeChange());
    // The fixture hands out the queued answer to the prompt and the queued file choice to a Save
    // As dialog; a file choice still queued afterwards shows that the dialog never opened.
    vAnswers.push_back(row.nAnswer);
    vFileChoices.push_back(std::nullopt); // the Save As dialog, when shown, is cancelled
    frame.actNewClick();

    // Exactly one prompt, captioned Confirm, and it names the track's path.
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_EQ(vBoxes[0].strCaption, QStringLiteral("Confirm"));
    EXPECT_TRUE(vBoxes[0].strHtml.contains(QString::fromStdString(track)));
    EXPECT_EQ(vFileChoices.empty(), row.bSaveAsShown) << "Save As even with a path";
    // Only No empties the document: the sound file is cleared, the name becomes Untitled and the
    // change flag drops. Cancel, and Yes followed by a cancelled Save As, both keep the edited
    // sound.
    EXPECT_EQ(frame.GetCurrentSoundFile().isEmpty(), row.bEmptied);
    EXPECT_EQ(frame.GetFilePath() == QStringLiteral("Untitled"), row.bEmptied);
    EXPECT_EQ(frame.GetSomeChange(), !row.bEmptied);
}

INSTANTIATE_TEST_SUITE_P(Answers, NewCommand,
    ::testing::Values(NewCase { "Cancel", 2, false, false },
        NewCase { "YesThenCancelTheDialog", 6, true, false }, NewCase { "No", 7, false, true }),
    [](const ::testing::TestParamInfo<NewCase> &rowInfo) { return rowInfo.param.pszName; });

} // namespace
