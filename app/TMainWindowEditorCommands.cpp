// The commands that open track editor windows.

#include "app/TMainWindow.h"
#include "editor/TTrackEditor.h"

void TMainWindow::OpenTrackEditor(const QString &strPath)
{
    // Every editor, also one opened from another editor, is asked before this window closes,
    // once: when the close goes ahead, the editors go with the window without a second question.
    const QPointer<TMainWindow> pThis(this);
    TTrackEditor::SetMainForm(this, [pThis](TTrackEditor &editor) {
        if (!pThis)
            return;
        const QPointer<TTrackEditor> pEditor(&editor);
        pThis->AddEditorWindow(
            &editor, [pEditor](QWidget *) { return !pEditor || pEditor->FormCloseQuery(); },
            [pEditor] {
                if (pEditor)
                    pEditor->CloseCancelled();
            });
        connect(pThis.data(), &TMainWindow::Closed, &editor, [pEditor] { delete pEditor.data(); });
    });
    TTrackEditor::Open(this, strPath);
}

void TMainWindow::actEditExecute()
{
    const QString strName = CurrentTrackName();
    if (!strName.isEmpty())
        OpenTrackEditor(TrackPath(strName));
}

void TMainWindow::menuNewTrackEditorClick()
{
    OpenTrackEditor(QString());
}
