/*
 * Tests the track editor window: its caption, the save question on close, a close that gets
 * cancelled afterwards, two editors side by side, opening a new window, ownership, and keyboard
 * use. The fixture records each editor it opens through a QPointer, so TearDown deletes only the
 * editors still alive. Open waits for the overview whenever frames are expected. Select sets a
 * selection with the cursor on its last frame. Message boxes and file dialogs are answered from
 * the EditorFixture queues vAnswers and vFileChoices, and the boxes shown are kept in vBoxes.
 */
#include "editor/TTrackEditor.h"

#include "tests/editor/EditorFixture.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

using TaskTestFiles::Concat;
using TaskTestFiles::Frames;
using TaskTestFiles::Header;
using WavTestBytes::Contents;

class TrackEditor : public EditorFixture
{
protected:
    void TearDown() override
    {
        // An editor that already freed itself has a null QPointer, and deleting a null pointer
        // does nothing, so it is never deleted twice.
        for (QPointer<TTrackEditor> &pEditor : vEditors)
            delete pEditor.data();
        EditorFixture::TearDown();
    }

    // An editor window on the file (empty: untitled), shown, its overview done.
    TTrackEditor &Open(const std::string &path, std::int64_t nFrames)
    {
        auto *pEditor = new TTrackEditor(nullptr, QString::fromStdString(path), &player);
        // Editors are made without a parent, so only this list frees them at teardown.
        vEditors.emplace_back(pEditor);
        pEditor->show();
        if (nFrames > 0) {
            // An untitled editor, opened with nFrames 0, has no overview to wait for.
            EXPECT_TRUE(WaitForDigest(Frame(*pEditor), nFrames));
        }
        return *pEditor;
    }

    static TTrackEditFrame &Frame(TTrackEditor &editor) { return *editor.Frame(); }

    static void Select(TTrackEditor &editor, std::int64_t nFirst, std::int64_t nLast)
    {
        TrackEditChains::TPositions pos = Frame(editor).Positions();
        pos.nSelFirst = nFirst;
        pos.nSelLast = nLast;
        // The cursor is put on the selection's last frame to match what Select All and mouse
        // selection leave.
        pos.nCursor = nLast;
        Frame(editor).SetPositions(pos);
    }

    std::vector<QPointer<TTrackEditor>> vEditors;
};

TEST_F(TrackEditor, CaptionNamesTheFileAndMarksChangesEvenAfterUndo)
{
    TTrackEditor &editor = Open(track, 1000);
    EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav");
    EXPECT_TRUE(editor.isWindow());
    EXPECT_EQ(editor.parentWidget(), nullptr) << "a window of its own, not kept above another";

    Select(editor, 100, 199);
    // Deleting frames 100 to 199 is a change, so the caption gains a '*'.
    editor.Frame()->actDeleteClick();
    EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav*");
    editor.Frame()->actUndoClick();
    // Undoing back to the start still counts as a change; only a save removes the mark.
    EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav*") << "undoing every change keeps it";

    editor.Frame()->actSaveClick();
    EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav");
    // After the undo the saved file matches the original 1,000 frames.
    EXPECT_EQ(Contents(track), Concat(Header(1000), Frames(1, 0, 1000)));

    TTrackEditor &untitled = Open(std::string(), 0);
    EXPECT_EQ(untitled.windowTitle(), "Editing: Untitled");
}

TEST_F(TrackEditor, CloseQueryRestoresAMinimisedWindowThenAsks)
{
    TTrackEditor &editor = Open(track, 1000);
    Select(editor, 100, 199);
    editor.Frame()->actDeleteClick();
    editor.showMinimized();
    bool bMinimisedWhenAsked = true;
    // The hook records, at the moment the box appears, whether the window was still minimised.
    fnOnBox = [&](const UtilFuncs::MessageBoxRequest &) {
        bMinimisedWhenAsked = editor.isMinimized();
    };
    // Answer 2 cancels, so the close is refused and the question is asked exactly once.
    vAnswers.push_back(2); // Cancel
    EXPECT_FALSE(editor.FormCloseQuery());
    ASSERT_EQ(vBoxes.size(), 1u);
    EXPECT_FALSE(bMinimisedWhenAsked);
    EXPECT_EQ(vBoxes[0].strCaption, "Confirm");
    EXPECT_EQ(vBoxes[0].strHtml,
        "Would you like to save the changes to:<br><br>'"
            + QString::fromStdString(track).toHtmlEscaped() + "' ?");

    // No: the window closes, frees itself and deletes its history.
    const QString strHistory = editor.Frame()->GetCurrentSoundFile();
    // Answer 7 declines to save, so this close goes ahead.
    vAnswers.push_back(7);
    QPointer<TTrackEditor> pEditor(&editor);
    EXPECT_TRUE(editor.close());
    // Sending the posted deferred deletes lets the window's self-deletion run now, so the QPointer
    // is already null at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pEditor.isNull());
    EXPECT_FALSE(QFile::exists(strHistory));
}

// Another window refuses the close after this editor agreed: the editor is in use again, and
// one that saved for closing shows what it saved, not an empty untitled document.
TEST_F(TrackEditor, ACancelledCloseShowsTheSavedTrackAgain)
{
    TTrackEditor &editor = Open(track, 1000);
    Select(editor, 100, 199);
    editor.Frame()->actDeleteClick();
    // Deleting 100 of 1,000 frames leaves 900.
    ASSERT_TRUE(WaitForDigest(Frame(editor), 900));
    TrackEditChains::TPositions pos = Frame(editor).Positions();
    pos.nSelFirst = 300;
    pos.nSelLast = 399;
    pos.nCursor = 399;
    // A custom selection and view are set so the test can check that the reopened track gets them
    // back.
    pos.nViewFirst = 250;
    pos.nViewLast = 649;
    Frame(editor).SetPositions(pos);
    Frame(editor).GetDigests();
    ASSERT_TRUE(WaitForDigest(Frame(editor), 900));
    const TrackEditChains::TPositions before = Frame(editor).Positions();
    const TaskTestFiles::Bytes edited = Contents(Frame(editor).GetCurrentSoundFile().toStdString());

    // Answer 6, together with the file choice of the track's own path, makes the close save the
    // edit over the track.
    vAnswers = { 6 };
    vFileChoices = { QString::fromStdString(track) };
    ASSERT_TRUE(editor.FormCloseQuery());
    EXPECT_EQ(Contents(track), edited);
    EXPECT_EQ(editor.windowTitle(), "Editing: Untitled") << "emptied, as it was to close";

    // CloseCancelled reopens the saved file. Its history then holds one step, its current sound
    // matches the saved bytes, and the positions captured before the close come back.
    editor.CloseCancelled();
    EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav");
    EXPECT_EQ(Frame(editor).GetFilePath(), QString::fromStdString(track));
    EXPECT_EQ(Frame(editor).GetUndoCount(), 1);
    EXPECT_EQ(Contents(Frame(editor).GetCurrentSoundFile().toStdString()), edited);
    ASSERT_TRUE(WaitForDigest(Frame(editor), 900));
    EXPECT_EQ(Frame(editor).Positions(), before);

    // Asked again, it has nothing to save; a second notice changes nothing.
    EXPECT_TRUE(editor.FormCloseQuery());
    editor.CloseCancelled();
    EXPECT_EQ(Frame(editor).GetUndoCount(), 1);
    EXPECT_EQ(vBoxes.size(), 1u);
}

TEST_F(TrackEditor, ACancelledCloseAfterNoKeepsTheChanges)
{
    TTrackEditor &editor = Open(track, 1000);
    Select(editor, 100, 199);
    editor.Frame()->actDeleteClick();
    const QString strCurrent = Frame(editor).GetCurrentSoundFile();
    // Answer 7 closes without saving, so a later cancel must keep the unsaved edit and its history
    // of two steps.
    vAnswers = { 7 };
    ASSERT_TRUE(editor.FormCloseQuery());
    editor.CloseCancelled();
    EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav*");
    EXPECT_EQ(Frame(editor).GetUndoCount(), 2);
    EXPECT_EQ(Frame(editor).GetCurrentSoundFile(), strCurrent);
    // The track on disk is untouched by the declined save.
    EXPECT_EQ(Contents(track), Concat(Header(1000), Frames(1, 0, 1000)));
}

TEST_F(TrackEditor, TwoEditorsKeepTheirOwnHistoriesAndShareTheClipboard)
{
    TTrackEditor &first = Open(track, 1000);
    TTrackEditor &second = Open(track, 1000);
    Select(first, 0, 99);
    // Cutting frames 0 to 99 adds a step to the first editor's history only; the second keeps one
    // step and no change.
    first.Frame()->actCutClick();
    ASSERT_TRUE(WaitForDigest(Frame(first), 900));
    EXPECT_EQ(Frame(first).GetUndoCount(), 2);
    EXPECT_EQ(Frame(second).GetUndoCount(), 1);
    EXPECT_FALSE(second.Frame()->GetSomeChange());

    // A collapsed selection at 1000, one past the last frame, makes the paste append: 1,000 + 100
    // = 1,100 frames.
    Select(second, 1000, 1000);
    second.Frame()->actPasteClick();
    EXPECT_EQ(Contents(second.Frame()->GetCurrentSoundFile().toStdString()),
        Concat(Concat(Header(1100), Frames(1, 0, 1000)), Frames(1, 0, 100)));
    EXPECT_EQ(Frame(first).GetUndoCount(), 2);

    first.Frame()->actUndoClick();
    // Undo in the first editor moves only its own index.
    EXPECT_EQ(Frame(first).GetUndoIndex(), 0);
    EXPECT_EQ(Frame(second).GetUndoIndex(), 1);
}

TEST_F(TrackEditor, NewEditorWindowOpensAnUntitledWindowAndLeavesThisOne)
{
    TTrackEditor &editor = Open(track, 1000);
    QWidget owner;
    std::vector<TTrackEditor *> vOpened;
    // The static main-form hook reports each newly opened editor to the callback.
    TTrackEditor::SetMainForm(&owner, [&](TTrackEditor &opened) { vOpened.push_back(&opened); });
    editor.Frame()->actNewEditorExecute();
    // Resetting the static hook keeps it from reaching later tests.
    TTrackEditor::SetMainForm(nullptr, nullptr);
    ASSERT_EQ(vOpened.size(), 1u);
    QPointer<TTrackEditor> pOpened(vOpened[0]);
    EXPECT_EQ(pOpened->windowTitle(), "Editing: Untitled");
    EXPECT_TRUE(pOpened->isVisible());
    EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav");
}

TEST_F(TrackEditor, OwnersTakeTheirEditorsWithThem)
{
    auto pOwner = std::make_unique<QWidget>();
    // Created with an owner, the editor is a Qt child and is deleted together with it.
    QPointer<TTrackEditor> pEditor(new TTrackEditor(pOwner.get(), QString(), &player));
    pOwner.reset();
    EXPECT_TRUE(pEditor.isNull());
}

// The user's keys alone, on a 1,000-frame track: Select All, Copy, End, Paste, Save.
TEST_F(TrackEditor, KeysCopyTheTrackAfterItsLastFrameAndSaveIt)
{
    TTrackEditor &editor = Open(track, 1000);
    const auto key = [&](Qt::Key nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The offscreen platform does not give the activation back when a progress dialog
        // closes, as a window manager does.
        editor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        // The key goes to the focused widget when there is one, otherwise to the window itself.
        QWidget *pTarget = QApplication::focusWidget() ? QApplication::focusWidget() : &editor;
        QTest::keyClick(pTarget, nKey, modifiers);
    };
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(WaitForDigest(Frame(editor), 1000));
    key(Qt::Key_C, Qt::ControlModifier);
    // End moves the cursor to the last frame, 999, leaving a collapsed selection there.
    key(Qt::Key_End);
    EXPECT_EQ(Frame(editor).Positions().nCursor, 999);
    key(Qt::Key_V, Qt::ControlModifier);
    // Pasting 1,000 frames over the one selected frame gives 999 + 1,000 = 1,999 frames.
    ASSERT_TRUE(WaitForDigest(Frame(editor), 1999));
    EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav*");
    key(Qt::Key_S, Qt::ControlModifier);

    // The last frame was the collapsed selection: the pasted track replaces it.
    EXPECT_EQ(Contents(track), Concat(Concat(Header(1999), Frames(1, 0, 999)), Frames(1, 0, 1000)));
    EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav");
    // An empty vBoxes means that no step, including the save, raised a message box.
    EXPECT_TRUE(vBoxes.empty());
}

// The same keys over and over, the window activated once, as by a user who never leaves it:
// after each save's progress windows the editor is active again and the waveform has the keys.
TEST_F(TrackEditor, KeysGoOnReachingTheEditorAfterEverySave)
{
    TTrackEditor &editor = Open(track, 1000);
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // Unlike the earlier test, this never reactivates the window: keys go only to the widget that
    // holds focus after pending events run.
    const auto key = [](Qt::Key nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QCoreApplication::processEvents();
        QWidget *pTarget = QApplication::focusWidget();
        ASSERT_NE(pTarget, nullptr) << "no widget has the keys";
        QTest::keyClick(pTarget, nKey, modifiers);
    };
    TaskTestFiles::Bytes sound = Frames(1, 0, 1000);
    for (int nCycle = 1; nCycle <= 3; ++nCycle) {
        SCOPED_TRACE(nCycle);
        // Each frame is 4 bytes here, so the frame count is the byte count divided by 4.
        const std::int64_t nFrames = static_cast<std::int64_t>(sound.size() / 4);
        key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(WaitForDigest(Frame(editor), nFrames));
        key(Qt::Key_C, Qt::ControlModifier);
        key(Qt::Key_End);
        key(Qt::Key_V, Qt::ControlModifier);
        // Each cycle pastes the whole sound over its last frame, so n frames become 2n - 1: 1,000,
        // then 1,999, 3,997 and 7,993.
        ASSERT_TRUE(WaitForDigest(Frame(editor), 2 * nFrames - 1));
        key(Qt::Key_S, Qt::ControlModifier);
        // The expected sound is the old sound without its last 4-byte frame, followed by the old
        // sound whole.
        sound = Concat(TaskTestFiles::Bytes(sound.begin(), sound.end() - 4), sound);
        EXPECT_EQ(Contents(track), Concat(Header(2 * nFrames - 1), sound));
        EXPECT_EQ(editor.windowTitle(), "Editing: Track001.wav");
        // After the save's progress windows close, the editor must be the active window again,
        // with its frame holding focus.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &editor; }));
        EXPECT_EQ(QApplication::focusWidget(), editor.Frame());
    }
    EXPECT_TRUE(vBoxes.empty());
}

// The toolkit has lost track of the active window while the window system sends this window
// the keys: the first key makes it the active window again and still does its work.
TEST_F(TrackEditor, AKeyFromTheWindowSystemReachesAnEditorWithoutActiveWindow)
{
    TTrackEditor &editor = Open(track, 1000);
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // Clearing the application's active window copies the state in which Qt has lost track of the
    // active window.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);

    // Sending the key to the QWindow rather than to a widget feeds it in through the window-system
    // event path.
    QTest::keyClick(editor.windowHandle(), Qt::Key_A, Qt::ControlModifier);

    EXPECT_EQ(QApplication::activeWindow(), &editor);
    EXPECT_EQ(Frame(editor).Positions().nSelLast, 999) << "Select All ran";
    EXPECT_EQ(QApplication::focusWidget(), editor.Frame());
}

} // namespace
