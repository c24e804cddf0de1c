// The commands of the menus: options, about, exit and help.

#include "app/TAboutBoxForm.h"
#include "app/TMainWindow.h"
#include "app/TOptionsDlg.h"
#include "engine/base/ModalResults.h"
#include "engine/base/TAppRegistry.h"
#include "engine/base/UtilFuncsFolders.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/ZLog.h"

#include <QDir>
#include <QFileInfo>
#include <QWhatsThis>

// Turns the folder typed in the options dialog into the one the tracks will use. An empty entry
// keeps the current folder. A relative entry is resolved under the documents folder and cleaned:
// with documents at "D:/Docs", "Tracks" becomes "D:/Docs/Tracks" and "../Tracks" becomes
// "D:/Tracks". An absolute entry is returned as typed.
QString TMainWindow::ApplyTrackDirOption(const QString &strTrackDir) const
{
    // An empty folder would put the tracks at the root of the file system; a relative one would
    // follow wherever the program was started from.
    if (strTrackDir.isEmpty())
        return m_strTrackDir;
    if (QDir::isRelativePath(strTrackDir))
        return QDir::cleanPath(
            QDir(UtilFuncs::GetMyDocumentsFolder()).absoluteFilePath(strTrackDir));
    return strTrackDir;
}

void TMainWindow::menuOptionsClick()
{
    TOptionsDlg dialog(this);
    dialog.SetTrackDir(m_strTrackDir);
    dialog.SetTargetPercent(m_nTargetPercent);
    dialog.SetUndoLimit(TAppRegistry::GetTrackEditUndoLimit());
    if (dialog.exec() == ModalResult::Ok) {
        const QString strTrackDir = ApplyTrackDirOption(dialog.TrackDir());
        // Only a changed folder is refused while recording. The target percent and undo limit
        // below are still applied.
        if (strTrackDir != m_strTrackDir && m_bRecording)
            UtilFuncs::ShowNotification(this,
                QStringLiteral("The Track Directory cannot be changed while Recording."),
                QStringLiteral("Notification"));
        else
            m_strTrackDir = strTrackDir;
        m_nTargetPercent = dialog.TargetPercent();
        // The folder is created when missing, even when it did not change. mkdir makes one level
        // only and its result is ignored.
        if (!QFileInfo(m_strTrackDir).isDir())
            (void)QDir().mkdir(m_strTrackDir);
        TAppRegistry::SetTrackEditUndoLimit(dialog.UndoLimit());
    }
    // This also runs when the dialog is cancelled.
    UpdateControls();
}

void TMainWindow::menuAboutClick()
{
    TAboutBoxForm dialog(this);
    dialog.exec();
}

void TMainWindow::menuExitClick()
{
    // close() goes through the window's close event rather than ending the program directly.
    close();
}

void TMainWindow::menuHelpContentsClick()
{
    if (!m_helpRouter.IsInstalled()) {
        ShowHelpMissing();
        return;
    }
    m_helpRouter.ShowContents();
}

void TMainWindow::ShowHelpMissing()
{
    UtilFuncs::ShowNotification(this, QStringLiteral("HtmlHelp is not installed on this computer."),
        QStringLiteral("Notification"));
}

void TMainWindow::menuWhatsThisButtonClick()
{
    QWhatsThis::enterWhatsThisMode();
}

void TMainWindow::ShowHelpKeyword(const QString &strKeyword)
{
    // The keyword is logged before the check, so requests are logged even when help is missing.
    ZLog(0, "TMainWindow::ShowHelpKeyword", "%s", strKeyword.toStdString().c_str());
    // A link that silently does nothing would leave the user guessing.
    if (!m_helpRouter.IsInstalled()) {
        ShowHelpMissing();
        return;
    }
    m_helpRouter.ShowKeyword(strKeyword);
}
