// The commands that open track editor windows.

#include "app/TMainWindow.h"
#include "app/TTrackListModel.h"
#include "editor/TTrackEditor.h"

#include <QDir>
#include <QTableView>

void TMainWindow::OpenTrackEditor(const QString &strPath)
{
    // Every editor, also one opened from another editor, is asked before this window closes.
    const QPointer<TMainWindow> pThis(this);
    TTrackEditor::SetMainForm(this, [pThis](TTrackEditor &editor) {
        if (pThis) {
            const QPointer<TTrackEditor> pEditor(&editor);
            pThis->AddEditorWindow(
                &editor, [pEditor](QWidget *) { return !pEditor || pEditor->FormCloseQuery(); });
        }
    });
    TTrackEditor::Open(this, strPath);
}

void TMainWindow::actEditExecute()
{
    if (!CurrentTrackRowValid())
        return;
    const QString strName = m_pTrackList->Name(m_pGridFiles->currentIndex().row());
    if (strName.isEmpty())
        return;
    OpenTrackEditor(QDir(m_strTrackDir).filePath(strName));
}

void TMainWindow::menuNewTrackEditorClick()
{
    OpenTrackEditor(QString());
}
