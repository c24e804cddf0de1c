// Keyboard and wheel navigation.

#include "editor/TTrackEditFrame.h"
#include "editor/TZoomler.h"

using TrackEditNavigation::TAction;

// Copies the positions into the state's TPositions base and adds the frame count. The pixel step
// is the zoom span divided by the display width, and the page step is the whole span. For example,
// a span of 44100 over 441 pixels gives 100 frames per pixel.
TrackEditNavigation::TState TTrackEditFrame::NavigationState() const
{
    TrackEditNavigation::TState state;
    static_cast<TrackEditPositions::TPositions &>(state) = Positions();
    state.nFrameCount = m_nFrameCount;
    const double dSpan = m_pZoomler->Finish() - m_pZoomler->Start();
    // A display without width counts as one pixel wide.
    state.dPixelStep = dSpan / std::max(m_pWavDisplay ? static_cast<int>(GetDisplayWidth()) : 1, 1);
    state.dPageStep = dSpan;
    return state;
}

// Navigate changes the state in place and says what must follow. Nothing leaves the frame
// untouched. GetDigests stores the positions and reloads the digests, which also updates the
// actions. Any other result stores the positions, repaints and updates the actions.
void TTrackEditFrame::ApplyNavigation(TAction action)
{
    if (RefuseBusy())
        return;
    TrackEditNavigation::TState state = NavigationState();
    const TrackEditNavigation::TFollowUp followUp = TrackEditNavigation::Navigate(action, state);
    if (followUp == TrackEditNavigation::TFollowUp::Nothing)
        return;
    // Only the TPositions part of the state is stored.
    SetPositions(state);
    if (followUp == TrackEditNavigation::TFollowUp::GetDigests)
        GetDigests();
    else {
        RepaintDisplays();
        UpdateActions();
    }
}

void TTrackEditFrame::actCursorLeftExecute()
{
    ApplyNavigation(TAction::CursorLeft);
}
void TTrackEditFrame::actCursorRightExecute()
{
    ApplyNavigation(TAction::CursorRight);
}
void TTrackEditFrame::actCursorPageLeftExecute()
{
    ApplyNavigation(TAction::CursorPageLeft);
}
void TTrackEditFrame::actCursorPageRightExecute()
{
    ApplyNavigation(TAction::CursorPageRight);
}
void TTrackEditFrame::actCursorHomeExecute()
{
    ApplyNavigation(TAction::CursorHome);
}
void TTrackEditFrame::actCursorEndExecute()
{
    ApplyNavigation(TAction::CursorEnd);
}
void TTrackEditFrame::actExtendLeftExecute()
{
    ApplyNavigation(TAction::ExtendLeft);
}
void TTrackEditFrame::actExtendRightExecute()
{
    ApplyNavigation(TAction::ExtendRight);
}
void TTrackEditFrame::actExtendPageLeftExecute()
{
    ApplyNavigation(TAction::ExtendPageLeft);
}
void TTrackEditFrame::actExtendPageRightExecute()
{
    ApplyNavigation(TAction::ExtendPageRight);
}
void TTrackEditFrame::actExtendHomeExecute()
{
    ApplyNavigation(TAction::ExtendHome);
}
void TTrackEditFrame::actExtendEndExecute()
{
    ApplyNavigation(TAction::ExtendEnd);
}
void TTrackEditFrame::actScrollLeftExecute()
{
    ApplyNavigation(TAction::ScrollLeft);
}
void TTrackEditFrame::actScrollRightExecute()
{
    ApplyNavigation(TAction::ScrollRight);
}
void TTrackEditFrame::actScrollPageLeftExecute()
{
    ApplyNavigation(TAction::ScrollPageLeft);
}
void TTrackEditFrame::actScrollPageRightExecute()
{
    ApplyNavigation(TAction::ScrollPageRight);
}
void TTrackEditFrame::actScrollHomeExecute()
{
    ApplyNavigation(TAction::ScrollHome);
}
void TTrackEditFrame::actScrollEndExecute()
{
    ApplyNavigation(TAction::ScrollEnd);
}

// m_wheel turns the delta into whole notches, and a partial notch makes the loop run zero times.
// The modifiers pick the action and the sign picks its direction. Each notch applies it once, so
// Ctrl with -2 notches pages the view left twice.
void TTrackEditFrame::FrameMouseWheel(Qt::KeyboardModifiers shift, int nDelta)
{
    const int nNotches = m_wheel.Add(nDelta);
    const bool bCtrl = shift.testFlag(Qt::ControlModifier);
    const bool bShift = shift.testFlag(Qt::ShiftModifier);
    const bool bUp = nNotches > 0;
    // With no modifier, the wheel scrolls.
    TAction action = bUp ? TAction::ScrollRight : TAction::ScrollLeft;
    if (bCtrl && bShift)
        action = bUp ? TAction::ExtendPageRight : TAction::ExtendPageLeft;
    else if (bCtrl)
        action = bUp ? TAction::ScrollPageRight : TAction::ScrollPageLeft;
    else if (bShift)
        action = bUp ? TAction::ExtendRight : TAction::ExtendLeft;
    for (int i = 0; i < std::abs(nNotches); ++i)
        ApplyNavigation(action);
}
