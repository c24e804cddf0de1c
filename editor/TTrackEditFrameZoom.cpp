// Zoom bar and zoom commands, the mouse on the waveform and the ruler, playback.

#include "editor/TBufferPaint.h"
#include "editor/TTrackEditFrame.h"
#include "editor/TZoomler.h"
#include "editor/TrackEditView.h"
#include "editor/ZWaver.h"

#include <QSlider>

using TrackEditView::Trunc;

// Truncates the zoom bar's fractional bounds to whole frames, stores them as the frame's view and
// fetches the digests for that view. Every zoom command below ends here, so the view and the bar
// stay in step.
void TTrackEditFrame::SetViewFromZoomBar()
{
    m_nViewFirst = Trunc(m_pZoomler->Start());
    m_nViewLast = Trunc(m_pZoomler->Finish());
    GetDigests();
}

void TTrackEditFrame::ZoomlerChanged()
{
    // Both stored bounds are whole numbers. An exact match means the bar already stands on the
    // current view, so the digests are not fetched a second time.
    if (static_cast<double>(m_nViewFirst) == m_pZoomler->Start()
        && static_cast<double>(m_nViewLast) == m_pZoomler->Finish())
        return;
    SetViewFromZoomBar();
}

void TTrackEditFrame::ZoomlerScrolling()
{
    SetViewFromZoomBar();
}

void TTrackEditFrame::ZoomlerZooming()
{
    SetViewFromZoomBar();
}

void TTrackEditFrame::actZoomSelectClick()
{
    // The selection is widened to at least the bar's MinSpan. SetView may then clamp the result
    // into the bar's range, so the view is read back from the bar rather than from span.
    const TrackEditView::TSpan span =
        TrackEditView::ZoomToSelection(m_nSelFirst, m_nSelLast, m_pZoomler->MinSpan());
    m_pZoomler->SetView(span.dStart, span.dFinish);
    SetViewFromZoomBar();
}

void TTrackEditFrame::actZoomInClick()
{
    const TrackEditView::TSpan span =
        TrackEditView::ZoomIn({ m_pZoomler->Start(), m_pZoomler->Finish() }, m_pZoomler->MinSpan());
    m_pZoomler->SetView(span.dStart, span.dFinish);
    SetViewFromZoomBar();
}

void TTrackEditFrame::actZoomOutClick()
{
    // ZoomOut is given the bar's Min and Max as its limits.
    const TrackEditView::TSpan span = TrackEditView::ZoomOut(
        { m_pZoomler->Start(), m_pZoomler->Finish() }, m_pZoomler->Min(), m_pZoomler->Max());
    m_pZoomler->SetView(span.dStart, span.dFinish);
    SetViewFromZoomBar();
}

void TTrackEditFrame::WavDisplayMouseDown(Qt::KeyboardModifiers shift, int x)
{
    const std::int64_t nFrame = TrackEditView::FrameAtPixel(
        m_pZoomler->Start(), m_pZoomler->Finish(), m_pWavDisplay->width(), x);
    // With Shift held, the selection runs from the current cursor to the clicked frame. Otherwise
    // it starts empty at that frame. The cursor always follows the moving end.
    m_nSelFirst = shift.testFlag(Qt::ShiftModifier) ? m_nCursor : nFrame;
    m_nSelLast = nFrame;
    m_nCursor = m_nSelLast;
    m_bWavCaptured = true;
    RepaintDisplays();
}

void TTrackEditFrame::WavDisplayMouseMove(int x)
{
    if (!m_bWavCaptured)
        return;
    m_nSelLast = TrackEditView::FrameAtPixel(
        m_pZoomler->Start(), m_pZoomler->Finish(), m_pWavDisplay->width(), x);
    m_nCursor = m_nSelLast;
    RepaintDisplays();
}

void TTrackEditFrame::WavDisplayMouseUp(int x)
{
    // exchange clears the capture and reports whether there was one, so a release without a press
    // here does nothing.
    if (!std::exchange(m_bWavCaptured, false))
        return;
    m_nSelLast = TrackEditView::FrameAtPixel(
        m_pZoomler->Start(), m_pZoomler->Finish(), m_pWavDisplay->width(), x);
    m_nCursor = m_nSelLast;
    TrackEditPositions::TPositions pos = Positions();
    // The selection is clamped to the frame count and stored only on release; while dragging,
    // m_nSelLast may lie outside the sound.
    TrackEditPositions::ClampSelection(pos, m_nFrameCount);
    SetPositions(pos);
    RepaintDisplays();
    UpdateActions();
}

void TTrackEditFrame::TimeScaleMouseDown(int x)
{
    // m_nSeekPos only marks the ruler drag for painting. The player's position changes on release.
    m_nSeekPos = TrackEditView::FrameAtPixel(
        m_pZoomler->Start(), m_pZoomler->Finish(), m_pWavDisplay->width(), x);
    m_bRulerCaptured = true;
    RepaintDisplays();
}

void TTrackEditFrame::TimeScaleMouseMove(int x)
{
    if (!m_bRulerCaptured)
        return;
    m_nSeekPos = TrackEditView::FrameAtPixel(
        m_pZoomler->Start(), m_pZoomler->Finish(), m_pWavDisplay->width(), x);
    RepaintDisplays();
}

void TTrackEditFrame::TimeScaleMouseUp(int x)
{
    if (!std::exchange(m_bRulerCaptured, false))
        return;
    // -1 removes the seek marker before the player is moved to the release frame.
    m_nSeekPos = -1;
    GetWaver().SetWavePosition(TrackEditView::FrameAtPixel(
        m_pZoomler->Start(), m_pZoomler->Finish(), m_pWavDisplay->width(), x));
    RepaintDisplays();
}

void TTrackEditFrame::actPlayExecute()
{
    ZWaver &waver = GetWaver();
    std::int64_t p = waver.GetWavePosition();
    const std::int64_t n = m_nFrameCount;
    // With a selection and a position outside the sound, the selection plays. Inside the sound,
    // playback runs from the position to the selection's end, or to the last frame once the
    // position has reached that end. Example: selection 100..200 and position 150 plays 150..200;
    // position 250 plays 250..n-1.
    if (m_nSelLast > m_nSelFirst) {
        if (p < 0 || p >= n)
            waver.Play(m_nSelFirst, m_nSelLast);
        else
            waver.Play(p, p < m_nSelLast ? m_nSelLast : n - 1);
        return;
    }
    // Without a selection, playback runs to the last frame, starting at 0 when the position lies
    // outside 0..n-1.
    if (p < 0 || p >= n)
        p = 0;
    waver.Play(p, n - 1);
}

void TTrackEditFrame::actPauseExecute()
{
    GetWaver().Pause();
}

void TTrackEditFrame::actStopExecute()
{
    GetWaver().Stop();
}

void TTrackEditFrame::slideVolumeChange()
{
    GetWaver().SetVolume(m_pSlideVolume->value());
}
