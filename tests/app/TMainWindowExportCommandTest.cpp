/*
 * Drives the main window's export command end to end on a recorded track. A test selects a track
 * row, registers a handler for the modal export dialog, fires the command and then checks the file
 * that was written. The handler must be registered before the command runs, because the dialog's
 * modal loop blocks the test until the handler presses OK or Cancel.
 */
#include "app/TTrackListModel.h"
#include "engine/formats/TExportTrackDlg.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/RecordingFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

namespace {

class TMainWindowExportCommandTest : public RecordingFixture
{
protected:
    QAction *ExportAction() const
    {
        return m_pWindow->findChild<QAction *>(QStringLiteral("actExportTrack"));
    }

    // Makes the named track the grid's current row and refreshes the controls, so the export
    // command sees a selection. A failed ASSERT here ends only this helper, and the calling test
    // goes on.
    void SelectRow(const QString &strName) const
    {
        const int nRow = m_pWindow->TrackList()->FindRow(strName);
        ASSERT_GE(nRow, 0);
        m_pWindow->gridFiles()->setCurrentIndex(m_pWindow->TrackList()->index(nRow, 1));
        m_pWindow->UpdateControls();
    }
};

TEST_F(TMainWindowExportCommandTest, ExportsTheSelectedTrackInTheChosenFormat)
{
    TMainWindow &window = Create();
    WriteWav(TrackPath(QStringLiteral("Track001.wav")), 2, 44100, 16, 4 * 4410);
    window.UpdateControls();
    SelectRow(QStringLiteral("Track001.wav"));
    ASSERT_TRUE(ExportAction()->isEnabled());
    EXPECT_EQ(ExportAction()->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I));

    const QString strTarget = QDir(Home()).filePath(QStringLiteral("Out.wav"));
    QString strOffered;
    QString strLabel;
    // The handler reads the offered file name and the track label before changing anything. It
    // then asks for mono 8-bit output on the first page and exports to strTarget.
    WhenModal<TExportTrackDlg>([&](TExportTrackDlg &dialog) {
        strOffered = QFileInfo(dialog.editSaveAsFile()->text()).fileName();
        strLabel = dialog.labelTrack()->text();
        dialog.PageControl()->setCurrentIndex(0);
        dialog.ckbWavMono()->setChecked(true);
        dialog.WavBitsPerSample()->setCurrentText(QStringLiteral("8"));
        dialog.editSaveAsFile()->setText(strTarget);
        dialog.OK()->click();
    });
    ExportAction()->trigger();
    EXPECT_EQ(strLabel, QStringLiteral("Track001.wav"));
    EXPECT_EQ(strOffered, QStringLiteral("Track001.wav"));
    QFile exported(strTarget);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    // The source's 4 * 4410 bytes of stereo 16-bit audio are 4,410 frames of 4 bytes each. As mono
    // 8-bit, each frame takes one byte after the 44-byte WAV header.
    ASSERT_EQ(bytes.size(), 44 + 4410) << "4,410 mono 8-bit frames";
    // In a WAV header, byte 22 is the channel count and byte 34 is the bits per sample.
    EXPECT_EQ(bytes[22], 1);
    EXPECT_EQ(bytes[34], 8);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TMainWindowExportCommandTest, CancelExportsNothingAndNoRowDoesNothing)
{
    TMainWindow &window = Create();
    WriteWav(TrackPath(QStringLiteral("Track001.wav")), 2, 44100, 16, 400);
    window.UpdateControls();
    // Without a current row the command opens nothing (a dialog would block the test).
    window.actExportTrackExecute();

    // Only with a current row does the command open the dialog. Cancel must then leave the typed
    // target uncreated.
    SelectRow(QStringLiteral("Track001.wav"));
    const QString strTarget = QDir(Home()).filePath(QStringLiteral("Never.wav"));
    WhenModal<TExportTrackDlg>([&](TExportTrackDlg &dialog) {
        dialog.editSaveAsFile()->setText(strTarget);
        dialog.Cancel()->click();
    });
    window.actExportTrackExecute();
    EXPECT_FALSE(QFile::exists(strTarget));
}

} // namespace
