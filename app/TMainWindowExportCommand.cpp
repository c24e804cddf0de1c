// The Export command: the selected track through the export dialog.

#include "app/TMainWindow.h"
#include "app/TTrackListModel.h"
#include "engine/base/ModalResults.h"
#include "engine/formats/TExportTrackDlg.h"

#include <QDir>
#include <QTableView>

// CurrentTrackRowValid has just kept the row within the model, so Name is asked only for an
// existing row.
void TMainWindow::actExportTrackExecute()
{
    if (!CurrentTrackRowValid())
        return;
    const QString strName = m_pTrackList->Name(m_pGridFiles->currentIndex().row());
    if (strName.isEmpty())
        return;
    TExportTrackDlg dialog(this, QDir(m_strTrackDir).filePath(strName));
    // Only an Ok close from the dialog starts the export.
    if (dialog.exec() == ModalResult::Ok)
        dialog.RunExport(QString());
}
