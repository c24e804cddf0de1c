// Recording to numbered tracks: the next name, the recording and pause states, the recorder's
// buffers, the update timer and the state-dependent controls.

#include "app/MainWindowImages.h"
#include "app/TMainWindow.h"
#include "app/TTrackListModel.h"
#include "app/TWaverInAutoBuffer.h"
#include "app/TrackFolderFiles.h"
#include "editor/TBufferPaint.h"
#include "engine/base/TAppRegistry.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/UtilFuncsText.h"
#include "engine/wave/WaveFileUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTableView>

#include <chrono>

namespace {

constexpr std::uint32_t s_dwTimerCatchUpMs = 1250;
constexpr int s_nLastTrackNumber = 999;

const QString s_strNotification = QStringLiteral("Notification");

// Milliseconds on a 32-bit counter that wraps, like the system's tick count.
std::uint32_t TickCount()
{
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The number that the text forms: blanks, a sign and decimal digits, nothing after them.
bool TextToInteger(const QString &strText, int &nValue)
{
    int i = 0;
    while (i < strText.size() && strText[i] == QLatin1Char(' '))
        ++i;
    const QString strNumber = strText.mid(i);
    const bool bSigned =
        strNumber.startsWith(QLatin1Char('+')) || strNumber.startsWith(QLatin1Char('-'));
    const qsizetype nDigitsStart = bSigned ? 1 : 0;
    if (strNumber.size() <= nDigitsStart)
        return false;
    for (qsizetype j = nDigitsStart; j < strNumber.size(); ++j)
        if (strNumber[j] < QLatin1Char('0') || strNumber[j] > QLatin1Char('9'))
            return false;
    bool bNumber = false;
    nValue = strNumber.toInt(&bNumber, 10);
    return bNumber;
}

// The hint shows as the tool tip and in the status bar alike.
void SetHint(QAction *pAction, const QString &strHint)
{
    pAction->setToolTip(strHint);
    pAction->setStatusTip(strHint);
}

// The name without its extension: everything before the last dot.
QString WithoutExtension(const QString &strName)
{
    const qsizetype nDot = strName.lastIndexOf(QLatin1Char('.'));
    return nDot < 0 ? strName : strName.left(nDot);
}

} // namespace

QString TMainWindow::NextTrackName() const
{
    const QFileInfoList vFiles = TrackFolderFiles::WavFiles(m_strTrackDir);
    int nHighest = 0;
    // Letter case apart, a name is taken: on Linux "TRACK002.WAV" would otherwise sit beside
    // the Track002.wav recorded next to it.
    QSet<QString> setTaken;
    for (const QFileInfo &file : vFiles) {
        setTaken.insert(file.fileName().toCaseFolded());
        int nNumber = 0;
        if (TextToInteger(WithoutExtension(file.fileName()).right(3), nNumber)
            && nNumber > nHighest)
            nHighest = nNumber;
    }
    const QDir trackDir(m_strTrackDir);
    const int nLast = std::max(s_nLastTrackNumber, nHighest + 1);
    for (int n = nHighest + 1; n <= nLast; ++n) {
        const QString strCandidate =
            QStringLiteral("Track%1.wav")
                .arg((QStringLiteral("000") + QString::number(n)).right(3));
        if (!setTaken.contains(strCandidate.toCaseFolded())
            && !QFileInfo::exists(trackDir.filePath(strCandidate)))
            return strCandidate;
    }
    return {};
}

void TMainWindow::StartRecording()
{
    // A recorder whose device failed to open would write nothing: it is opened again first, and
    // when that fails too the window stays idle with the recorder's error on screen.
    if (m_pWaverIn && !m_pWaverIn->IsRunning() && !OpenRecorder())
        return;
    m_strRecordingName = NextTrackName();
    m_bRecording = !m_strRecordingName.isEmpty();
}

void TMainWindow::StopRecording()
{
    m_bRecording = false;
    m_nBytesWritten = 0;
    m_strRecordingName.clear();
    OnWaverInBufferReady();
}

void TMainWindow::actToggleRecordExecute()
{
    if (m_bRecording)
        StopRecording();
    else
        StartRecording();
    UpdateControls();
}

void TMainWindow::actPauseRecordExecute()
{
    m_bPaused = m_bRecording && !m_bPaused;
    UpdateControls();
}

void TMainWindow::OnWaverInBufferReady()
{
    // Unsigned difference: the wrap of the tick counter is harmless.
    if (TickCount() - m_dwLastTimerTick > s_dwTimerCatchUpMs)
        UpdateTimerTimer();
    // Every buffer taken hands one back to the device. Only the last buffer of a pass reaches
    // the scope, so a busy window catches up by skipping scope updates.
    for (;;) {
        const TWaverInAutoBuffer buffer(m_pWaverIn ? m_pWaverIn->GetBuffer() : nullptr);
        if (!WriteToTrack(buffer))
            return;
        if (m_pWaverIn && m_pWaverIn->HasBuffers())
            continue;
        ComputeScope(buffer);
        m_pScope->update();
        if (!m_pWaverIn || !m_pWaverIn->HasBuffers())
            return;
    }
}

bool TMainWindow::WriteToTrack(const TWaverInAutoBuffer &buffer)
{
    if (m_bRecording && !m_strRecordingName.isEmpty()) {
        if (!m_recordingFile.IsOpen()) {
            const QString strPath =
                QDir(m_strTrackDir)
                    .filePath(WithoutExtension(m_strRecordingName) + QStringLiteral(".wav"));
            if (!m_recordingFile.Create(QFile::encodeName(strPath).toStdString())) {
                m_bRecording = false;
                m_strRecordingName.clear();
                UtilFuncs::ShowNotification(this,
                    QStringLiteral("Error: File could not be created for recording."),
                    s_strNotification);
                UpdateControls();
                return false;
            }
            m_nBytesWritten = WaveFileUtils::GetWavHeaderSize();
        }
        if (buffer.Size() > 0 && !m_bPaused) {
            const TRecordingFile::AppendResult result =
                m_recordingFile.Append(buffer.Data(), buffer.Size());
            m_nBytesWritten += result.nBytesAppended;
            const QString strName = m_strRecordingName.toHtmlEscaped();
            // A full disk stays full: writing on would fail with every buffer.
            if (result.bFailed)
                EndRecording(
                    QStringLiteral("Error: Data could not be written to file for recording.<br>")
                    + QStringLiteral("Recording to ") + strName + QStringLiteral(" has stopped."));
            else if (result.bFull)
                EndRecording(QStringLiteral("Recording to ") + strName
                    + QStringLiteral(" has stopped:<br>a track cannot grow beyond 2 GB."));
        }
    } else if (!m_bRecording && m_recordingFile.IsOpen()) {
        m_recordingFile.Finish();
    }
    return true;
}

void TMainWindow::EndRecording(const QString &strNotice)
{
    // The file is finished before the box opens: buffers handled while it is shown find the
    // recording over. A track that never got a frame is no track.
    m_bRecording = false;
    m_nBytesWritten = 0;
    m_strRecordingName.clear();
    if (m_recordingFile.FramesWritten() == 0)
        m_recordingFile.Discard();
    else
        m_recordingFile.Finish();
    UtilFuncs::ShowNotification(this, strNotice, s_strNotification);
    UpdateControls();
}

void TMainWindow::UpdateTimerTimer()
{
    m_dwLastTimerTick = TickCount();
    ++m_nTimerRuns;
    // Never over another modal window (a check for updates waiting on the network in its own
    // loop, say): the tip would take over that loop. It waits for a later run. Nor from this
    // run itself: a modal window that has just closed may still be ending its loop, which the
    // tip would take over too; a queued offer comes from the loop that turns next.
    if (m_nTimerRuns >= 2 && m_bTipPending && !QApplication::activeModalWidget()) {
        m_bTipPending = false;
        QMetaObject::invokeMethod(this, &TMainWindow::OfferStartUpTip, Qt::QueuedConnection);
    }
    if (m_bRecording)
        UpdateControls();
}

void TMainWindow::OfferStartUpTip()
{
    if (QApplication::activeModalWidget()) {
        m_bTipPending = true;
        return;
    }
    // Never while the window is closing: the tip would open over a window on its way out.
    if (!m_bClosing && TAppRegistry::GetShowStartUpTips())
        ShowStartUpTip();
}

bool TMainWindow::CurrentTrackRowValid() const
{
    const int nRow = m_pGridFiles->currentIndex().row();
    return nRow >= 0 && nRow < m_pTrackList->rowCount();
}

void TMainWindow::UpdateControls()
{
    UpdateTrackList();
    const bool bValidRow = CurrentTrackRowValid();
    const int nDataRows = m_pTrackList->rowCount();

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
        SetHint(m_pActToggleRecord, QStringLiteral("Stop Recording"));
        m_pActToggleRecord->setIcon(MainWindowImages::ButtonImage(style, 1));
        m_pActPauseRecord->setText(m_bPaused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        SetHint(m_pActPauseRecord,
            m_bPaused ? QStringLiteral("Resume Recording") : QStringLiteral("Pause Recording"));
        m_pStatusText->setText((m_bPaused ? QStringLiteral("Paused: Recording to: ")
                                          : QStringLiteral("Recording to: "))
            + m_strRecordingName.toHtmlEscaped());
    } else {
        m_pActToggleRecord->setText(QStringLiteral("Record"));
        SetHint(m_pActToggleRecord, QStringLiteral("Record Track"));
        m_pActToggleRecord->setIcon(MainWindowImages::ButtonImage(style, 0));
        m_bPaused = false;
        m_pActPauseRecord->setText(QStringLiteral("Pause"));
        SetHint(m_pActPauseRecord, QStringLiteral("Pause Recording"));
        m_pStatusText->setText(QStringLiteral("Track Directory: ") + m_strTrackDir.toHtmlEscaped());
    }
}
