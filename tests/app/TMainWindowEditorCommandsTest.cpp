#include "app/TTrackListModel.h"
#include "editor/TTrackEditFrame.h"
#include "editor/TTrackEditor.h"
#include "tests/app/RecordingFixture.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>

#include <memory>

namespace {

class TMainWindowEditorCommandsTest : public RecordingFixture
{
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        qputenv("TMPDIR", QByteArray::fromStdString(m_tmp.path().string()));
    }

    void TearDown() override
    {
        m_pWindow.reset();
        RecordingFixture::TearDown();
    }

    [[nodiscard]] static std::vector<TTrackEditor *> Editors()
    {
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
        while (frame.GetFrameCount() != nFrames || !frame.IsOverviewDone()) {
            if (timer.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    static QAction *Action(TMainWindow &window, const QString &strName)
    {
        return window.findChild<QAction *>(strName);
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
    window.gridFiles()->setCurrentIndex(window.TrackList()->index(nRow, 2));
    window.UpdateControls();
    ASSERT_TRUE(Action(window, QStringLiteral("actEdit"))->isEnabled());

    Action(window, QStringLiteral("actEdit"))->trigger();
    const std::vector<TTrackEditor *> vEditors = Editors();
    ASSERT_EQ(vEditors.size(), 1u);
    TTrackEditor &editor = *vEditors[0];
    EXPECT_TRUE(editor.isVisible());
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
    m_nBoxAnswer = 2;
    const std::size_t nBoxesBefore = Boxes().size();
    EXPECT_FALSE(window.FormCloseQuery());
    ASSERT_EQ(Boxes().size(), nBoxesBefore + 1);
    EXPECT_EQ(Boxes().back().strCaption, QStringLiteral("Confirm"));

    // The editor goes with the main window.
    QPointer<TTrackEditor> pEditor(&editor);
    m_pWindow.reset();
    EXPECT_TRUE(pEditor.isNull());
}

TEST_F(TMainWindowEditorCommandsTest, EditWithoutASelectedTrackDoesNothing)
{
    TMainWindow &window = Create();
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

} // namespace
