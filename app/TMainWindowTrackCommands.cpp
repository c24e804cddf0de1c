// The commands on the listed tracks: play, delete, check, rename, and the WAV header repair.

#include "app/TMainWindow.h"
#include "app/TRenameTrackDlg.h"
#include "app/TTrackListModel.h"
#include "app/TrackFolderFiles.h"
#include "editor/TTrackPlayer.h"
#include "engine/base/ModalResults.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/formats/TFixWavFileDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>

#include <exception>
#include <memory>

namespace {

// Title of the boxes that report the outcome of a command.
QString Notification()
{
    return QStringLiteral("Notification");
}

// Title of the yes/no questions asked before deleting.
QString Confirm()
{
    return QStringLiteral("Confirm");
}

// Everything before the last dot.
QString WithoutExtension(const QString &strName)
{
    // "Song.1.wav" has its last dot at index 6, so left(6) gives "Song.1"; a name without a dot
    // comes back unchanged.
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    return nDot < 0 ? strName : strName.left(nDot);
}

// The track folder's entries are told apart without regard to letter case, as the track list
// does: a second name that differs only in case would stand for the same track.
bool TrackNameTaken(const QString &strDir, const QString &strName)
{
    // isSymLink also catches a link whose target is gone, which exists() reports as absent because
    // it follows the link.
    const QFileInfo target(QDir(strDir).filePath(strName));
    if (target.exists() || target.isSymLink())
        return true;
    // This scan finds "Take.WAV" when "take.wav" is asked for, even where the file system itself
    // tells the two apart.
    for (const QFileInfo &file : TrackFolderFiles::WavFiles(strDir))
        if (file.fileName().compare(strName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString TMainWindow::CurrentTrackName() const
{
    // An empty string stands for "no track" in every caller here.
    return CurrentTrackRowValid() ? m_pTrackList->Name(m_pGridFiles->currentIndex().row())
                                  : QString();
}

QString TMainWindow::TrackPath(const QString &strName) const
{
    return QDir(m_strTrackDir).filePath(strName);
}

void TMainWindow::actPlayExecute()
{
    if (!CurrentTrackRowValid())
        return;
    const QString strName = CurrentTrackName();
    if (!strName.isEmpty()) {
        // The player uses m_pTrackPlayerOutput when one is set and its other constructor
        // otherwise; it runs modally and is destroyed when the block ends.
        const std::unique_ptr<TTrackPlayer> pPlayer = m_pTrackPlayerOutput
            ? std::make_unique<TTrackPlayer>(this, TrackPath(strName), *m_pTrackPlayerOutput)
            : std::make_unique<TTrackPlayer>(this, TrackPath(strName));
        pPlayer->exec();
    }
    UpdateControls();
}

void TMainWindow::gridFilesDblClickCell(int nRow, int /*nColumn*/)
{
    // Like the button, never while recording: the track being written is no track to play yet.
    if (nRow < 0 || nRow >= m_pTrackList->rowCount() || !m_pActPlay->isEnabled())
        return;
    // actPlayExecute plays the current row, not nRow, so the double-clicked row must become
    // current first.
    m_pGridFiles->setCurrentIndex(m_pTrackList->index(nRow, TTrackListModel::colmTrackNames));
    actPlayExecute();
}

void TMainWindow::actDeleteExecute()
{
    const QString strName = CurrentTrackName();
    if (strName.isEmpty())
        return;
    // Only a Yes deletes: a box closed with Esc or its close button answers neither.
    if (UtilFuncs::AskYesNo(this,
            QStringLiteral("Are you sure you want to delete the track:<br><br>'")
                + strName.toHtmlEscaped() + QStringLiteral("' ?"),
            Confirm())
        != ModalResult::Yes)
        return;
    try {
        // A failed remove only shows a notice. Any exception is swallowed so that UpdateControls
        // still runs.
        if (!QFile::remove(TrackPath(strName)))
            UtilFuncs::ShowNotification(
                this, QStringLiteral("The file could not be deleted."), Notification());
    } catch (const std::exception &) { }
    UpdateControls();
}

void TMainWindow::actDeleteCheckedExecute()
{
    DeleteListedTracks(
        QStringLiteral("Are you sure you want to delete all the checked tracks?"), true);
}

void TMainWindow::actDeleteAllExecute()
{
    DeleteListedTracks(QStringLiteral("Are you sure you want to delete all the tracks?"), false);
}

void TMainWindow::DeleteListedTracks(const QString &strQuestion, bool bCheckedOnly)
{
    if (UtilFuncs::AskYesNo(this, strQuestion, Confirm()) != ModalResult::Yes)
        return;
    // Failures are ignored file by file, so one file that cannot be removed does not stop the
    // rest. Nothing here asks again per track.
    for (const auto &[strName, track] : m_mapTracks)
        if (!bCheckedOnly || track.bChecked)
            (void)QFile::remove(TrackPath(strName));
    UpdateControls();
}

void TMainWindow::actCheckAllExecute()
{
    SetAllChecks(true);
}

void TMainWindow::actUncheckAllExecute()
{
    SetAllChecks(false);
}

void TMainWindow::SetAllChecks(bool bChecked)
{
    // Only the stored flags change here. UpdateTrackList moves them onto the grid's check boxes
    // when it finds a row that differs.
    for (auto &entry : m_mapTracks)
        entry.second.bChecked = bChecked;
    UpdateControls();
}

void TMainWindow::actRenameExecute()
{
    if (!CurrentTrackRowValid())
        return;
    const QString strOldName = CurrentTrackName();
    const QString strOldBase = WithoutExtension(strOldName);
    QString strSelected = strOldName;
    TRenameTrackDlg dialog(this, strOldBase);
    if (dialog.exec() == ModalResult::Ok) {
        // Any extension the user types is dropped and ".wav" is put back, so "new.mp3" becomes
        // "new.wav".
        const QString strNewBase = WithoutExtension(dialog.NewName());
        // A change of letter case alone, such as "Take1" to "take1", is no rename, since the list
        // treats both as the same track.
        if (strNewBase.isEmpty() || strNewBase.compare(strOldBase, Qt::CaseInsensitive) == 0) {
            UtilFuncs::ShowNotification(this, QStringLiteral("No action taken."), Notification());
        } else {
            const QString strNewName = strNewBase + QStringLiteral(".wav");
            if (TrackNameTaken(m_strTrackDir, strNewName))
                UtilFuncs::ShowNotification(this,
                    QStringLiteral("The specified name is used by an existing track."),
                    Notification());
            // Qt's rename never replaces an existing file.
            else if (!QFile::rename(TrackPath(strOldName), TrackPath(strNewName)))
                UtilFuncs::ShowNotification(
                    this, QStringLiteral("Unable to rename Track."), Notification());
            else
                strSelected = strNewName;
        }
    }
    UpdateControls();
    // The renamed track stays the one the commands work on.
    SelectTrackRow(strSelected);
}

void TMainWindow::menuFixWavFileClick()
{
    // The dialog opens in the track folder; the controls are refreshed after it closes, whatever
    // it did.
    TFixWavFileDlg dialog(this);
    dialog.SetInitialDir(m_strTrackDir);
    dialog.exec();
    UpdateControls();
}
