// The Export command: the selected track through the export dialog.

#include "app/TMainWindow.h"
#include "app/TTrackListModel.h"
#include "engine/formats/TExportTrackDlg.h"

#include <QDir>
#include <QTableView>

namespace {

constexpr int s_nOkResult = 1;

} // namespace

void TMainWindow::actExportTrackExecute()
{
    if (!CurrentTrackRowValid())
        return;
    const QString strName = m_pTrackList->Name(m_pGridFiles->currentIndex().row());
    if (strName.isEmpty())
        return;
    TExportTrackDlg dialog(this, QDir(m_strTrackDir).filePath(strName));
    if (dialog.exec() == s_nOkResult)
        dialog.RunExport(QString());
}
