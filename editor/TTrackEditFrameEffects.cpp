// The Effects menu, the hidden second-derivative command, Export As and the screenshot layout.

#include "editor/TTrackEditFrame.h"
#include "editor/TrackEditView.h"
#include "engine/base/ModalResults.h"
#include "engine/effects/TBandPassFilterDlg.h"
#include "engine/effects/TChangeVolumeDlg.h"
#include "engine/effects/TInsertSilenceDlg.h"
#include "engine/effects/TSidePassFilterDlg.h"
#include "engine/effects/TTaskBandPassFilter.h"
#include "engine/effects/TTaskChangeVolume.h"
#include "engine/effects/TTaskFindNormScale.h"
#include "engine/effects/TTaskHighPassFilter.h"
#include "engine/effects/TTaskInsertSilence.h"
#include "engine/effects/TTaskLowPassFilter.h"
#include "engine/effects/TTaskSecondDerivRMS.h"
#include "engine/formats/TExportTrackDlg.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>

#include <cmath>
#include <cstdlib>

namespace {

// All Hz values are divided by this rate, and seconds are multiplied by it to get frames.
constexpr double s_dRate = 44100.0;
// 3600 seconds times 44100 frames per second gives 158760000.
constexpr std::int64_t s_nFramesPerHour = 158760000;
// 60 seconds times 44100 frames per second gives 2646000.
constexpr std::int64_t s_nFramesPerMinute = 2646000;
// The normalize chain's scale finder writes to this key, and the same key is passed as both levels
// of the volume task that follows it.
const char *const s_pszNormalizeScale = "NormalizeScale";
// Background restored on the frame and the menu bar when menu-capture mode is turned off.
const QColor s_formColour(234, 234, 234);

} // namespace

// Connects each listed action's triggered signal to its handler. A name for which Action finds
// nothing is skipped.
void TTrackEditFrame::ConnectEffectCommands()
{
    const std::pair<const char *, void (TTrackEditFrame::*)()> commands[] = {
        { "actInsertSilence", &TTrackEditFrame::actInsertSilenceExecute },
        { "actFadeIn", &TTrackEditFrame::actFadeInExecute },
        { "actFadeOut", &TTrackEditFrame::actFadeOutExecute },
        { "actDecreaseVol", &TTrackEditFrame::actDecreaseVolExecute },
        { "actIncreaseVol", &TTrackEditFrame::actIncreaseVolExecute },
        { "actNormalize", &TTrackEditFrame::actNormalizeExecute },
        { "actFilterLowPass", &TTrackEditFrame::actFilterLowPassExecute },
        { "actFilterHighPass", &TTrackEditFrame::actFilterHighPassExecute },
        { "actFilterBandPass", &TTrackEditFrame::actFilterBandPassExecute },
        { "actFilterBandReject", &TTrackEditFrame::actFilterBandRejectExecute },
        { "actSecondDeriv", &TTrackEditFrame::actSecondDerivExecute },
        { "actExportAs", &TTrackEditFrame::actExportAsExecute },
        { "actPrepForMenuCapture", &TTrackEditFrame::actPrepForMenuCaptureExecute },
    };
    for (const auto &[pszName, pHandler] : commands)
        if (QAction *pAction = Action(QString::fromLatin1(pszName)))
            connect(pAction, &QAction::triggered, this, pHandler);
}

// Default soft start and end: 5% of the selection's span, capped at the int32 maximum. A side
// touching the start or end of the sound gets 0. For example, selection 1000..3000 in 10000 frames
// gives (100, 100), and the same span starting at frame 0 gives (0, 100).
std::pair<std::int32_t, std::int32_t> TTrackEditFrame::SoftDefaults() const
{
    const double dSoft =
        std::min(0.05 * static_cast<double>(std::llabs(m_nSelLast - m_nSelFirst)), 2147483647.0);
    const auto nSoft = static_cast<std::int32_t>(dSoft);
    return { m_nSelFirst > 0 ? nSoft : 0, m_nSelLast < m_nFrameCount - 1 ? nSoft : 0 };
}

// The lambda is called inside RunSelectionChain, while these parameters are still in scope. -1
// keeps the selection's length.
void TTrackEditFrame::ChangeVolume(std::int32_t nStartLevel, std::int32_t nEndLevel,
    std::int32_t nSoftStart, std::int32_t nSoftEnd)
{
    RunSelectionChain(
        QStringLiteral("Change Volume"),
        [&](std::int64_t nFirst, std::int64_t nLast) {
            return t_vecTaskPtrs { new TTaskChangeVolume(TrackEditChains::s_pszSourceFile, nFirst,
                nLast, TrackEditChains::s_pszNewSoundFile, true, nStartLevel, nEndLevel, nSoftStart,
                nSoftEnd) };
        },
        -1);
}

namespace {

// The levels dialog of a volume command, and the chain when it ends with OK.
template <typename Frame>
void AskAndChangeVolume(
    Frame &frame, int nStartLevel, int nEndLevel, const std::pair<std::int32_t, std::int32_t> &soft)
{
    // The given levels and soft defaults start the dialog. Any result other than OK leaves the
    // sound untouched.
    TChangeVolumeDlg dialog(&frame, nStartLevel, nEndLevel, soft.first, soft.second);
    if (dialog.exec() == ModalResult::Ok)
        frame.ChangeVolume(dialog.GetStartLevel(), dialog.GetEndLevel(),
            dialog.GetSoftStartSamples(), dialog.GetSoftEndSamples());
}

} // namespace

// Start level 0 and end level 100.
void TTrackEditFrame::actFadeInExecute()
{
    AskAndChangeVolume(*this, 0, 100, SoftDefaults());
}

// Start level 100 and end level 0.
void TTrackEditFrame::actFadeOutExecute()
{
    AskAndChangeVolume(*this, 100, 0, SoftDefaults());
}

// The same level, 50, at both ends.
void TTrackEditFrame::actDecreaseVolExecute()
{
    AskAndChangeVolume(*this, 50, 50, SoftDefaults());
}

// The same level, 200, at both ends.
void TTrackEditFrame::actIncreaseVolExecute()
{
    AskAndChangeVolume(*this, 200, 200, SoftDefaults());
}

// The default length is the selection's span split into hours, minutes and seconds. For example,
// 2690100 frames gives 0 h, 1 min and 1.0 s.
void TTrackEditFrame::actInsertSilenceExecute()
{
    // The span is last minus first, and an inverted or one-frame selection gives 0.
    std::int64_t nLength = m_nSelLast > m_nSelFirst ? m_nSelLast - m_nSelFirst : 0;
    const std::int64_t nHours = nLength / s_nFramesPerHour;
    nLength -= nHours * s_nFramesPerHour;
    const std::int64_t nMinutes = nLength / s_nFramesPerMinute;
    nLength -= nMinutes * s_nFramesPerMinute;
    TInsertSilenceDlg dialog(this, static_cast<int>(nHours), static_cast<int>(nMinutes),
        static_cast<double>(nLength) / s_dRate);
    if (dialog.exec() != ModalResult::Ok)
        return;
    // Converts back to frames, with seconds truncated. For example, 0 h, 0 min and 0.5 s gives
    // 22050 frames.
    const std::int64_t nFrames = dialog.GetHours() * s_nFramesPerHour
        + dialog.GetMinutes() * s_nFramesPerMinute
        + TrackEditView::Trunc(dialog.GetSeconds() * s_dRate);
    // A zero or negative length does nothing.
    if (nFrames <= 0)
        return;
    const TrackEditChains::TPositions before = Positions();
    // Kept in this variable so the success callback can read how many frames the task wrote.
    TTaskInsertSilencePtr pSilence =
        new TTaskInsertSilence(TrackEditChains::s_pszNewSoundFile, true, nFrames);
    // nFrames is the middle length used by the too-long check. The silence task ignores the
    // selection bounds the lambda receives.
    RunSelectionChain(
        QStringLiteral("Insert Silence"),
        [&](std::int64_t, std::int64_t) { return t_vecTaskPtrs { TTaskPtr(pSilence.get()) }; },
        nFrames,
        [&] {
            // The new positions come from the frames the silence task actually wrote and the new
            // sound's length.
            SetPositions(TrackEditChains::AfterReplacement(
                before, pSilence->GetDestFrameCount(), CurrentSoundFrames()));
        });
}

// -1 makes the result keep the selection's length.
void TTrackEditFrame::RunFilter(const QString &strCaption, const TMiddleTasks &fnMiddle)
{
    RunSelectionChain(strCaption, fnMiddle, -1);
}

void TTrackEditFrame::actFilterLowPassExecute()
{
    const auto [nSoftStart, nSoftEnd] = SoftDefaults();
    // The dialog starts at 22050 Hz with the given soft defaults.
    TSidePassFilterDlg dialog(this, 22050.0, false, nSoftStart, nSoftEnd);
    if (dialog.exec() != ModalResult::Ok)
        return;
    // The cut-off becomes a fraction of the rate, for example 4410 Hz gives 0.1. It is passed as
    // both the start and end value.
    const double dFc = dialog.GetCutOffFreq() / s_dRate;
    RunFilter(QStringLiteral("Low Pass Filter"), [&](std::int64_t nFirst, std::int64_t nLast) {
        // The dialog is captured by reference and read while the tasks are built, after exec has
        // returned.
        return t_vecTaskPtrs { new TTaskLowPassFilter(TrackEditChains::s_pszSourceFile, nFirst,
            nLast, TrackEditChains::s_pszNewSoundFile, true, dFc, dFc, dialog.GetSoftStartSamples(),
            dialog.GetSoftEndSamples()) };
    });
}

void TTrackEditFrame::actFilterHighPassExecute()
{
    const auto [nSoftStart, nSoftEnd] = SoftDefaults();
    // The dialog starts at 10 Hz, with true as its flag argument.
    TSidePassFilterDlg dialog(this, 10.0, true, nSoftStart, nSoftEnd);
    if (dialog.exec() != ModalResult::Ok)
        return;
    const double dFc = dialog.GetCutOffFreq() / s_dRate;
    RunFilter(QStringLiteral("High Pass Filter"), [&](std::int64_t nFirst, std::int64_t nLast) {
        return t_vecTaskPtrs { new TTaskHighPassFilter(TrackEditChains::s_pszSourceFile, nFirst,
            nLast, TrackEditChains::s_pszNewSoundFile, true, dFc, dFc, dialog.GetSoftStartSamples(),
            dialog.GetSoftEndSamples()) };
    });
}

namespace {

// The band dialog, and the chain when it ends with OK; band reject shares the band pass's
// progress caption.
template <typename Frame>
void AskAndFilterBand(Frame &frame, bool bReject, const std::pair<std::int32_t, std::int32_t> &soft)
{
    // The dialog gets !bReject as its mode and starts at band edges of 10 Hz and 22050 Hz.
    TBandPassFilterDlg dialog(&frame, !bReject, 10.0, 22050.0, soft.first, soft.second);
    if (dialog.exec() != ModalResult::Ok)
        return;
    // Both edges become fractions of the rate, and each is passed as its own start and end value.
    const double dLow = dialog.GetLowFreq() / s_dRate;
    const double dHigh = dialog.GetHighFreq() / s_dRate;
    frame.RunSelectionChain(
        QStringLiteral("Band Pass Filter"),
        [&](std::int64_t nFirst, std::int64_t nLast) {
            return t_vecTaskPtrs { new TTaskBandPassFilter(TrackEditChains::s_pszSourceFile, nFirst,
                nLast, TrackEditChains::s_pszNewSoundFile, true, dLow, dLow, dHigh, dHigh, bReject,
                dialog.GetSoftStartSamples(), dialog.GetSoftEndSamples()) };
        },
        -1);
}

} // namespace

void TTrackEditFrame::actFilterBandPassExecute()
{
    AskAndFilterBand(*this, false, SoftDefaults());
}

void TTrackEditFrame::actFilterBandRejectExecute()
{
    AskAndFilterBand(*this, true, SoftDefaults());
}

void TTrackEditFrame::actSecondDerivExecute()
{
    RunSelectionChain(
        QStringLiteral("Calc Second Derivative RMS"),
        [](std::int64_t nFirst, std::int64_t nLast) {
            // The task reads the selection and appends to the new sound with a parameter of 1.0.
            return t_vecTaskPtrs { new TTaskSecondDerivRMS(TrackEditChains::s_pszSourceFile, nFirst,
                nLast, TrackEditChains::s_pszNewSoundFile, true, 1.0) };
        },
        -1);
}

void TTrackEditFrame::actNormalizeExecute()
{
    RunSelectionChain(
        QStringLiteral("Normalize"),
        [](std::int64_t nFirst, std::int64_t nLast) {
            // Order matters: the scale finder must run before the volume task that reads the scale
            // under the same key in the chain's shared store.
            return t_vecTaskPtrs {
                new TTaskFindNormScale(
                    TrackEditChains::s_pszSourceFile, nFirst, nLast, s_pszNormalizeScale),
                new TTaskChangeVolume(TrackEditChains::s_pszSourceFile, nFirst, nLast,
                    TrackEditChains::s_pszNewSoundFile, true, s_pszNormalizeScale,
                    s_pszNormalizeScale, 0, 0),
            };
        },
        -1);
}

void TTrackEditFrame::actExportAsExecute()
{
    // The dialog starts from the document's path and exports the current sound file when it ends
    // with OK.
    TExportTrackDlg dialog(this, m_strFilePath);
    if (dialog.exec() == ModalResult::Ok)
        dialog.RunExport(GetCurrentSoundFile());
}

void TTrackEditFrame::actPrepForMenuCaptureExecute()
{
    // Each call flips the mode. In capture mode the frame and menu bar turn white and the toolbar
    // and display panel are hidden; the next call restores them.
    m_bMenuCapture = !m_bMenuCapture;
    const QColor colour = m_bMenuCapture ? QColor(Qt::white) : s_formColour;
    for (QWidget *pPanel : { static_cast<QWidget *>(this), static_cast<QWidget *>(m_pMenuBar) }) {
        QPalette palette = pPanel->palette();
        palette.setColor(QPalette::Window, colour);
        pPanel->setPalette(palette);
    }
    m_pToolbar->setVisible(!m_bMenuCapture);
    m_pDisplayPanel->setVisible(!m_bMenuCapture);
}
