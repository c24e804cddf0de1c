// The Burn command: the checked tracks go to the burn dialog while monitoring rests.

#include "app/TMainWindow.h"
#include "app/TTrackListModel.h"
#include "burn/TBurnerForm.h"
#include "editor/TBufferPaint.h"
#include "engine/base/UtilFuncsMessageBoxes.h"

#include <QDir>

#include <string>
#include <vector>

void TMainWindow::actBurnExecute()
{
    std::vector<std::string> vTracks;
    const QDir trackDir(m_strTrackDir);
    for (int nRow = 0; nRow < m_pTrackList->rowCount(); ++nRow) {
        if (m_pTrackList->IsChecked(nRow))
            vTracks.push_back(
                QDir::cleanPath(trackDir.filePath(m_pTrackList->Name(nRow))).toStdString());
    }
    if (vTracks.empty()) {
        UtilFuncs::ShowNotification(this,
            QStringLiteral("Some tracks must be checked in the list before you can burn a cd.<br>"
                           "Click the box next to a track to check it, or uncheck it."),
            QStringLiteral("Notification"));
        return;
    }
    // The recorder lets go of the sound card, and the scope lies flat during the burn.
    StopMonitoring();
    m_vScopeMax.clear();
    m_vScopeMin.clear();
    m_pScope->update();
    {
        TBurnerForm dialog(this, std::move(vTracks));
        dialog.exec();
    }
    StartMonitoring();
}
