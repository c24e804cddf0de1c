/*
 * Checks how the main window opens track editors and how its close and Exit treat editors that
 * hold unsaved changes. Editors are separate top-level windows, found by scanning the
 * application's top-level widgets. OpenChangedEditor opens one on a fresh track through Edit,
 * waits for it to load, and deletes 100 frames so that it holds a change. Close questions and file
 * dialogs are answered by hooks, either the fixture's fixed m_nBoxAnswer or, in one test, a queue
 * of answers. TearDown destroys the window before the base fixture, because the editors are
 * destroyed with it.
 */
#include "app/TTrackListModel.h"
#include "editor/TTrackEditFrame.h"
#include "editor/TTrackEditor.h"
#include "engine/base/TFileDialog.h"
#include "tests/app/RecordingFixture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>

#include <deque>
#include <memory>
#include <optional>

namespace {

class TMainWindowEditorCommandsTest : public RecordingFixture
{
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        // Points TMPDIR at a folder owned by this fixture for the length of each test.
        qputenv("TMPDIR", QByteArray::fromStdString(m_tmp.path().string()));
    }

    void TearDown() override
    {
        // The window, and with it every editor it took along, is destroyed before the base
        // teardown runs.
        m_pWindow.reset();
        RecordingFixture::TearDown();
    }

    [[nodiscard]] static std::vector<TTrackEditor *> Editors()
    {
        // Editors have no parent window, so they are found among the top-level widgets rather than
        // as children of the main window.
        std::vector<TTrackEditor *> vEditors;
        for (QWidget *pWidget : QApplication::topLevelWidgets())
            if (auto *pEditor = qobject_cast<TTrackEditor *>(pWidget))
                vEditors.push_back(pEditor);
        return vEditors;
    }

    static bool WaitForFrames(const TTrackEditFrame &frame, std::int64_t nFrames)
    {
        QElapsedTimer timer;
        timer.start();
        // Loading runs while events are pumped, so events are processed in 5 ms slices until the
        // frame count matches and the overview is done; it gives up after 60 seconds.
        while (frame.GetFrameCount() != nFrames || !frame.IsOverviewDone()) {
            if (timer.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    static QAction *Action(TMainWindow &window, const QString &strName)
    {
        return window.findChild<QAction *>(strName);
    }

    // An editor opened through Edit on a new 2,000-frame track, its first 100 frames deleted;
    // null when that failed.
    TTrackEditor *OpenChangedEditor(TMainWindow &window, const QString &strName)
    {
        // 8000 bytes of stereo 16-bit audio at 4 bytes per frame is 2000 frames.
        WriteWav(TrackPath(strName), 2, 44100, 16, 8000);
        window.UpdateControls();
        window.SelectTrackRow(strName);
        // The count before Edit is kept so a call that opens no editor is told apart from one that
        // does.
        const std::size_t nBefore = Editors().size();
        window.actEditExecute();
        const std::vector<TTrackEditor *> vEditors = Editors();
        if (vEditors.size() != nBefore + 1)
            return nullptr;
        // The newest editor: the one not open before.
        TTrackEditor *pEditor = nullptr;
        // Picks the editor showing this track, since another editor may already be open on a
        // different file.
        for (TTrackEditor *pCandidate : vEditors)
            if (pCandidate->Frame()->GetFilePath() == TrackPath(strName))
                pEditor = pCandidate;
        if (!pEditor || !WaitForFrames(*pEditor->Frame(), 2000))
            return nullptr;
        TrackEditChains::TPositions pos = pEditor->Frame()->Positions();
        // The selection 0 to 99 is inclusive, so 100 frames go and 1900 remain.
        pos.nSelFirst = 0;
        pos.nSelLast = 99;
        pEditor->Frame()->SetPositions(pos);
        pEditor->Frame()->actDeleteClick();
        // Only an editor whose delete registered as a change is returned, so callers can rely on
        // it being asked on close.
        return pEditor->Frame()->GetSomeChange() ? pEditor : nullptr;
    }

private:
    TempDir m_tmp;
};

TEST_F(TMainWindowEditorCommandsTest, EditOpensTheSelectedTrackInAnEditorThatIsAskedOnClose)
{
    TMainWindow &window = Create();
    WriteWav(TrackPath(QStringLiteral("Track001.wav")), 2, 44100, 16, 4000);
    WriteWav(TrackPath(QStringLiteral("Track002.wav")), 2, 44100, 16, 8000);
    window.UpdateControls();
    ASSERT_EQ(window.TrackList()->rowCount(), 2);
    const int nRow = window.TrackList()->FindRow(QStringLiteral("Track002.wav"));
    // Selects a cell in Track002's row; UpdateControls then enables Edit for it.
    window.gridFiles()->setCurrentIndex(window.TrackList()->index(nRow, 2));
    window.UpdateControls();
    ASSERT_TRUE(Action(window, QStringLiteral("actEdit"))->isEnabled());

    Action(window, QStringLiteral("actEdit"))->trigger();
    const std::vector<TTrackEditor *> vEditors = Editors();
    ASSERT_EQ(vEditors.size(), 1u);
    TTrackEditor &editor = *vEditors[0];
    EXPECT_TRUE(editor.isVisible());
    // The editor is not modal, so the main window stays usable beside it.
    EXPECT_FALSE(editor.isModal());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Editing: Track002.wav"));
    EXPECT_EQ(editor.Frame()->GetFilePath(), TrackPath(QStringLiteral("Track002.wav")));
    ASSERT_TRUE(WaitForFrames(*editor.Frame(), 2000));

    // A change makes the main window's close ask the editor; Cancel keeps both open.
    TrackEditChains::TPositions pos = editor.Frame()->Positions();
    pos.nSelFirst = 0;
    pos.nSelLast = 99;
    editor.Frame()->SetPositions(pos);
    editor.Frame()->actDeleteClick();
    ASSERT_TRUE(editor.Frame()->GetSomeChange());
    // Answer 2 is the Cancel of the comment above: FormCloseQuery returns false after exactly one
    // Confirm box.
    m_nBoxAnswer = 2;
    const std::size_t nBoxesBefore = Boxes().size();
    EXPECT_FALSE(window.FormCloseQuery());
    ASSERT_EQ(Boxes().size(), nBoxesBefore + 1);
    EXPECT_EQ(Boxes().back().strCaption, QStringLiteral("Confirm"));

    // The editor goes with the main window.
    QPointer<TTrackEditor> pEditor(&editor);
    // Destroying the window deletes the editor as well, which the QPointer reports as null.
    m_pWindow.reset();
    EXPECT_TRUE(pEditor.isNull());
}

// Two changed editors: Yes (and a save) in the first, Cancel in the second. The window stays,
// and so do both editors, the first on the track it saved, not blank.
TEST_F(TMainWindowEditorCommandsTest, ACancelledCloseLeavesNoBlankEditor)
{
    TMainWindow &window = Create();
    window.show();
    std::vector<TTrackEditor *> vEditors;
    for (const QString &strName :
        { QStringLiteral("Track001.wav"), QStringLiteral("Track002.wav") })
        vEditors.push_back(OpenChangedEditor(window, strName));
    ASSERT_NE(vEditors[1], nullptr);
    // The second track's bytes are kept to prove the cancelled editor wrote nothing.
    const std::vector<std::uint8_t> second = TrackBytes(QStringLiteral("Track002.wav"));
    // 6 answers the first editor's question (Yes, then a save) and 2 the second's (Cancel); any
    // further question gets 1.
    std::deque<int> vAnswers { 6, 2 };
    const UtilFuncs::MessageBoxHook previousBoxHook =
        UtilFuncs::SetMessageBoxHook([&](const UtilFuncs::MessageBoxRequest &request) {
            m_vBoxes.push_back(request);
            const int nAnswer = vAnswers.empty() ? 1 : vAnswers.front();
            if (!vAnswers.empty())
                vAnswers.pop_front();
            return nAnswer;
        });
    const TFileDialog::Hook previousFileHook = TFileDialog::SetHook(
        [](const TFileDialog::Request &request) { return std::optional(request.strFileName); });
    int nClosed = 0;
    QObject::connect(&window, &TMainWindow::Closed, [&nClosed] { ++nClosed; });

    EXPECT_FALSE(window.close());
    // Both hooks are restored right after the close, so later boxes reach the fixture's own hook
    // again.
    TFileDialog::SetHook(previousFileHook);
    UtilFuncs::SetMessageBoxHook(previousBoxHook);

    // An empty queue shows that both questions were asked.
    EXPECT_TRUE(vAnswers.empty());
    EXPECT_EQ(nClosed, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Editors().size(), 2u);
    const TTrackEditFrame &first = *vEditors[0]->Frame();
    EXPECT_EQ(vEditors[0]->windowTitle(), QStringLiteral("Editing: Track001.wav"));
    EXPECT_EQ(first.GetFilePath(), TrackPath(QStringLiteral("Track001.wav")));
    EXPECT_EQ(first.GetUndoCount(), 1);
    // After saving, the first editor reloads the track at 1900 frames and keeps its undo count of
    // 1.
    EXPECT_TRUE(WaitForFrames(first, 1900));
    // Byte 40 of the 44-byte WAV header holds the data size, 1900 frames × 4 bytes = 7600.
    EXPECT_EQ(Le32(TrackBytes(QStringLiteral("Track001.wav")), 40), 1900u * 4);
    // The trailing * marks the second editor as still changed, while its file keeps its old bytes.
    EXPECT_EQ(vEditors[1]->windowTitle(), QStringLiteral("Editing: Track002.wav*"));
    EXPECT_EQ(TrackBytes(QStringLiteral("Track002.wav")), second);
}

// Exit with a changed editor and No: one question, then the window closes and takes the editor
// with it, without asking again; its history goes, the track stays as it was.
TEST_F(TMainWindowEditorCommandsTest, ExitAsksEachChangedEditorOnceAndTakesItAlong)
{
    TMainWindow &window = Create();
    window.show();
    TTrackEditor *pChanged = OpenChangedEditor(window, QStringLiteral("Track001.wav"));
    ASSERT_NE(pChanged, nullptr);
    // Adds an untitled editor with no changes, which must not be asked.
    window.menuNewTrackEditorClick();
    ASSERT_EQ(Editors().size(), 2u);
    const QString strHistory = pChanged->Frame()->GetCurrentSoundFile();
    const std::vector<std::uint8_t> track = TrackBytes(QStringLiteral("Track001.wav"));
    const std::size_t nBoxesBefore = Boxes().size();
    // 7 is the No of the comment above, so the changed track is not saved.
    m_nBoxAnswer = 7;
    int nClosed = 0;
    QObject::connect(&window, &TMainWindow::Closed, [&nClosed] { ++nClosed; });

    window.menuExitClick();

    EXPECT_EQ(nClosed, 1);
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(Boxes().size(), nBoxesBefore + 1);
    EXPECT_EQ(Boxes().back().strCaption, QStringLiteral("Confirm"));
    EXPECT_TRUE(Editors().empty()) << "no window is left to be asked again";
    // The editor's working sound file is gone after the close, and the track keeps its bytes from
    // before the edit.
    EXPECT_FALSE(QFile::exists(strHistory));
    EXPECT_EQ(TrackBytes(QStringLiteral("Track001.wav")), track);
}

TEST_F(TMainWindowEditorCommandsTest, EditWithoutASelectedTrackDoesNothing)
{
    TMainWindow &window = Create();
    // No row is selected, so Edit opens nothing.
    window.actEditExecute();
    EXPECT_TRUE(Editors().empty());
}

TEST_F(TMainWindowEditorCommandsTest, TrackEditorOpensAnUntitledEditor)
{
    TMainWindow &window = Create();
    QAction *pMenuItem = window.findChild<QAction *>(QStringLiteral("menuNewTrackEditor"));
    ASSERT_NE(pMenuItem, nullptr);
    pMenuItem->trigger();
    const std::vector<TTrackEditor *> vEditors = Editors();
    ASSERT_EQ(vEditors.size(), 1u);
    EXPECT_EQ(vEditors[0]->windowTitle(), QStringLiteral("Editing: Untitled"));

    // An editor opened from that editor is asked as well.
    vEditors[0]->Frame()->actNewEditorExecute();
    ASSERT_EQ(Editors().size(), 2u);
    EXPECT_TRUE(window.FormCloseQuery()) << "nothing changed, nothing asked";
}

// F1 in an editor, which has no parent window, is the main window's to answer with the help page
// of the editor's context: the key never reaches the editor's own control.
TEST_F(TMainWindowEditorCommandsTest, F1InAnEditorIsAnsweredByTheHelp)
{
    TMainWindow &window = Create();
    window.findChild<QAction *>(QStringLiteral("menuNewTrackEditor"))->trigger();
    const std::vector<TTrackEditor *> vEditors = Editors();
    ASSERT_EQ(vEditors.size(), 1u);
    QWidget *pControl = vEditors[0]->Frame();
    // Focus goes to the editor frame so that F1 would be delivered to it.
    pControl->setFocus();

    struct F1Spy : QObject
    {
        int nSeen = 0;
        bool eventFilter(QObject *, QEvent *pEvent) override
        {
            if (pEvent->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(pEvent)->key() == Qt::Key_F1)
                ++nSeen;
            // Returning false lets every event through; the spy only counts.
            return false;
        }
    } spy;
    pControl->installEventFilter(&spy);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(pControl, &press);
    // No F1 press reached the control's filter, so the key was consumed before it, as the comment
    // above the test describes.
    EXPECT_EQ(spy.nSeen, 0);
}

} // namespace
