// The recorder's buffers, the update timer and the state-dependent controls.

#include "app/MainWindowImages.h"
#include "app/TMainWindow.h"
#include "app/TWaverInAutoBuffer.h"
#include "engine/base/TAppRegistry.h"
#include "engine/base/UtilFuncsText.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

#include <chrono>

namespace {

constexpr std::uint32_t s_dwTimerCatchUpMs = 1250;

// Milliseconds on a 32-bit counter that wraps, like the system's tick count.
std::uint32_t TickCount()
{
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace

void TMainWindow::OnWaverInBufferReady()
{
    // Unsigned difference: the wrap of the tick counter is harmless.
    if (TickCount() - m_dwLastTimerTick > s_dwTimerCatchUpMs)
        UpdateTimerTimer();
    // Every buffer taken hands one back to the device; a buffer that arrives meanwhile is
    // taken in the same pass.
    for (;;) {
        const TWaverInAutoBuffer buffer(m_pWaverIn ? m_pWaverIn->GetBuffer() : nullptr);
        if (!m_pWaverIn || !m_pWaverIn->HasBuffers())
            return;
    }
}

void TMainWindow::UpdateTimerTimer()
{
    m_dwLastTimerTick = TickCount();
    ++m_nTimerRuns;
    if (m_nTimerRuns >= 2 && m_bTipPending) {
        m_bTipPending = false;
        // Never while the window is closing: the tip would open over a window on its way out.
        if (!m_bClosing && TAppRegistry::GetShowStartUpTips())
            ShowStartUpTip();
    }
    if (m_bRecording)
        UpdateControls();
}

void TMainWindow::ShowStartUpTip()
{
    // The tips window is not part of the program yet.
}

bool TMainWindow::CurrentTrackRowValid() const
{
    const int nRow = m_pGridFiles->currentRow();
    return nRow >= 0 && nRow < m_pGridFiles->rowCount();
}

void TMainWindow::UpdateControls()
{
    UpdateTrackList();
    const bool bValidRow = CurrentTrackRowValid();
    const int nDataRows = m_pGridFiles->rowCount();

    m_pActToggleRecord->setEnabled(true);
    m_pActPauseRecord->setEnabled(m_bRecording);
    for (QAction *pAction :
        { m_pActEdit, m_pActDelete, m_pActPlay, m_pActExportTrack, m_pActRename })
        pAction->setEnabled(!m_bRecording && bValidRow);
    for (QAction *pAction : { m_pActBurn, m_pActImportTrack })
        pAction->setEnabled(!m_bRecording);
    m_pCbxAudioDevices->setEnabled(!m_bRecording);
    m_pCbxAudioSources->setEnabled(!m_bRecording);
    m_pActDeleteAll->setEnabled(!m_bRecording && nDataRows > 0);
    m_pActDeleteChecked->setEnabled(!m_bRecording && m_nCheckedCount > 0);
    m_pActCheckAll->setEnabled(m_nCheckedCount < nDataRows);
    m_pActUncheckAll->setEnabled(m_nCheckedCount > 0);

    m_pHtmlLabel->setText(QStringLiteral("Checked Tracks: ") + QString::number(m_nCheckedCount)
        + QStringLiteral("<br>") + QStringLiteral("Total Length: ")
        + UtilFuncs::SecondsToText(m_nCheckedSeconds) + QStringLiteral("<br>")
        + QStringLiteral("Total Size: ") + UtilFuncs::BytesToText(m_nCheckedBytes));

    const QStyle &style = *this->style();
    if (m_bRecording) {
        m_pActToggleRecord->setText(QStringLiteral("Stop"));
        m_pActToggleRecord->setToolTip(QStringLiteral("Stop Recording"));
        m_pActToggleRecord->setIcon(MainWindowImages::ButtonImage(style, 1));
        m_pActPauseRecord->setText(m_bPaused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        m_pActPauseRecord->setToolTip(
            m_bPaused ? QStringLiteral("Resume Recording") : QStringLiteral("Pause Recording"));
        m_pStatusText->setText((m_bPaused ? QStringLiteral("Paused: Recording to: ")
                                          : QStringLiteral("Recording to: "))
            + m_strRecordingName.toHtmlEscaped());
    } else {
        m_pActToggleRecord->setText(QStringLiteral("Record"));
        m_pActToggleRecord->setToolTip(QStringLiteral("Record Track"));
        m_pActToggleRecord->setIcon(MainWindowImages::ButtonImage(style, 0));
        m_bPaused = false;
        m_pActPauseRecord->setText(QStringLiteral("Pause"));
        m_pActPauseRecord->setToolTip(QStringLiteral("Pause Recording"));
        m_pStatusText->setText(QStringLiteral("Track Directory: ") + m_strTrackDir.toHtmlEscaped());
    }
}

void TMainWindow::UpdateTrackList()
{
    // The track list is not part of the program yet.
}
