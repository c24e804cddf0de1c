/*
 * Runs the editor's keyboard moves on a TState. Navigate reads a family and a move from the
 * action's place in the enum and sends it to a step, page, Home/End or scroll handler. The cursor
 * handlers move the cursor and then apply the selection rule: Cursor collapses the selection onto
 * the cursor, while Extend moves the selection end that stood at the old cursor. They then shift
 * the view so that it follows the cursor and finish with ClampSelectionAndView. The result tells
 * the caller whether only a repaint or a new overview is needed. TWheelAccumulator keeps the
 * wheel's unused delta between calls.
 */
#include "editor/TrackEditNavigation.h"

#include "editor/TrackEditView.h"

#include <algorithm>

namespace TrackEditNavigation {

using TrackEditView::Trunc;

namespace {

constexpr int s_nWheelNotch = 120;

enum class TFamily
{
    Cursor,
    Extend,
    Scroll,
};

enum class TMove
{
    Left,
    Right,
    PageLeft,
    PageRight,
    Home,
    End,
};

TFamily FamilyOf(TAction action)
{
    const int n = static_cast<int>(action);
    // This relies on TAction's order: six Cursor actions, then six Extend, then Scroll. For
    // example, ExtendPageLeft is 8, which maps to Extend.
    return n < 6 ? TFamily::Cursor : n < 12 ? TFamily::Extend : TFamily::Scroll;
}

TMove MoveOf(TAction action)
{
    // Within each family the order must match TMove's order: 8 % 6 = 2 gives PageLeft.
    return static_cast<TMove>(static_cast<int>(action) % 6);
}

bool IsLeftGoing(TMove move)
{
    return move == TMove::Left || move == TMove::PageLeft || move == TMove::Home;
}

// Where a cursor moved right stops; an empty sound keeps it at 0.
std::int64_t LastCursor(const TState &s)
{
    return TrackEditPositions::LastFrame(s.nFrameCount);
}

// Extend moves the end that stood at the old cursor. If neither end did, the selection restarts
// between the old and the new cursor. With 10..20 selected and the cursor at 20, ExtendLeft to 15
// gives 10..15. An inverted result is ordered later by ClampSelectionAndView.
void ApplySelectionRule(TFamily family, TMove move, TState &s, std::int64_t nOld)
{
    const std::int64_t nNew = s.nCursor;
    if (family == TFamily::Cursor) {
        s.nSelFirst = s.nSelLast = nNew;
        return;
    }
    if (IsLeftGoing(move)) {
        if (nOld == s.nSelFirst)
            s.nSelFirst = nNew;
        else if (nOld == s.nSelLast)
            s.nSelLast = nNew;
        else {
            s.nSelFirst = nNew;
            s.nSelLast = nOld;
        }
    } else {
        if (nOld == s.nSelLast)
            s.nSelLast = nNew;
        else if (nOld == s.nSelFirst)
            s.nSelFirst = nNew;
        else {
            s.nSelFirst = nOld;
            s.nSelLast = nNew;
        }
    }
}

void ShiftView(TState &s, std::int64_t nShift)
{
    s.nViewFirst += nShift;
    s.nViewLast += nShift;
}

TFollowUp SmallStep(TFamily family, TMove move, TState &s)
{
    const std::int64_t nOld = s.nCursor;
    if (move == TMove::Left)
        s.nCursor = std::max<std::int64_t>(Trunc(static_cast<double>(nOld) - s.dPixelStep), 0);
    else {
        s.nCursor = std::min(Trunc(static_cast<double>(nOld) + s.dPixelStep), LastCursor(s));
    }
    ApplySelectionRule(family, move, s, nOld);
    bool bShifted = false;
    // The view shifts only as far as needed to put the cursor on its nearer edge, so its span
    // stays the same.
    if (s.nCursor < s.nViewFirst) {
        ShiftView(s, s.nCursor - s.nViewFirst);
        bShifted = true;
    } else if (s.nCursor > s.nViewLast) {
        ShiftView(s, s.nCursor - s.nViewLast);
        bShifted = true;
    }
    ClampSelectionAndView(s);
    // If the view did not move, the old overview still fits and a repaint is enough.
    return bShifted ? TFollowUp::GetDigests : TFollowUp::Repaint;
}

TFollowUp PageStep(TFamily family, TMove move, TState &s)
{
    // The span is last minus first, one less than the number of frames shown.
    const std::int64_t nSpan = s.nViewLast - s.nViewFirst;
    const std::int64_t nOld = s.nCursor;
    const double dPage = s.dPageStep;
    if (move == TMove::PageLeft) {
        // A cursor outside the view first brings the view to it, and then the view pages along
        // with the cursor.
        if (nOld >= 0 && nOld < s.nViewFirst) {
            s.nViewFirst = nOld;
            s.nViewLast = nOld + nSpan;
        } else if (s.nViewLast < nOld && nOld < s.nFrameCount) {
            s.nViewLast = std::min(nOld + nSpan, s.nFrameCount - 1);
            s.nViewFirst = s.nViewLast - nSpan;
        }
        s.nCursor = std::max<std::int64_t>(Trunc(static_cast<double>(nOld) - dPage), 0);
        ApplySelectionRule(family, move, s, nOld);
        const std::int64_t nShift =
            static_cast<double>(s.nViewFirst) <= dPage ? s.nViewFirst : Trunc(dPage);
        ShiftView(s, -nShift);
    } else {
        if (nOld >= 0 && nOld < s.nViewFirst) {
            s.nViewLast = std::max(nOld, nSpan);
            s.nViewFirst = s.nViewLast - nSpan;
        } else if (s.nViewLast < nOld && nOld < s.nFrameCount) {
            s.nViewLast = nOld;
            s.nViewFirst = nOld - nSpan;
        }
        s.nCursor = std::min(Trunc(static_cast<double>(nOld) + dPage), LastCursor(s));
        ApplySelectionRule(family, move, s, nOld);
        const std::int64_t nLastFrame = s.nFrameCount - 1;
        // Within a page of the end, the view lands on the last frame. For 1000 frames, nViewLast
        // 700 and a page of 500: 499 <= 700, so it shifts by 299 to end at 999.
        const std::int64_t nShift = static_cast<double>(nLastFrame) - dPage <= s.nViewLast
            ? nLastFrame - s.nViewLast
            : Trunc(dPage);
        ShiftView(s, nShift);
    }
    ClampSelectionAndView(s);
    return TFollowUp::GetDigests;
}

TFollowUp HomeOrEnd(TFamily family, TMove move, TState &s)
{
    const std::int64_t nOld = s.nCursor;
    s.nCursor = move == TMove::Home ? 0 : LastCursor(s);
    ApplySelectionRule(family, move, s, nOld);
    // Home always shows frame 0. End shifts the view only when the cursor lies beyond it.
    if (move == TMove::Home && s.nViewFirst > 0)
        ShiftView(s, -s.nViewFirst);
    else if (move == TMove::End && s.nViewLast < s.nCursor)
        ShiftView(s, s.nCursor - s.nViewLast);
    ClampSelectionAndView(s);
    return TFollowUp::GetDigests;
}

TFollowUp Scroll(TMove move, TState &s)
{
    const std::int64_t nSpan = s.nViewLast - s.nViewFirst;
    const std::int64_t nLastFrame = s.nFrameCount - 1;
    const bool bLeft = IsLeftGoing(move);
    // At the edge nothing changes, not even the clamping.
    if (bLeft ? s.nViewFirst <= 0 : s.nViewLast >= nLastFrame)
        return TFollowUp::Nothing;
    switch (move) {
    case TMove::Left:
    case TMove::PageLeft: {
        const double dStep = move == TMove::Left ? s.dPixelStep : s.dPageStep;
        // Scrolling moves only the view; the cursor and the selection stay where they are.
        s.nViewFirst = std::max<std::int64_t>(Trunc(static_cast<double>(s.nViewFirst) - dStep), 0);
        s.nViewLast = s.nViewFirst + nSpan;
        break;
    }
    case TMove::Right:
    case TMove::PageRight: {
        const double dStep = move == TMove::Right ? s.dPixelStep : s.dPageStep;
        s.nViewLast = std::min(Trunc(static_cast<double>(s.nViewLast) + dStep), nLastFrame);
        s.nViewFirst = s.nViewLast - nSpan;
        break;
    }
    case TMove::Home:
        ShiftView(s, -s.nViewFirst);
        break;
    case TMove::End:
        ShiftView(s, nLastFrame - s.nViewLast);
        break;
    }
    ClampSelectionAndView(s);
    return TFollowUp::GetDigests;
}

} // namespace

void ClampSelectionAndView(TState &s)
{
    TrackEditPositions::ClampSelectionAndView(s, s.nFrameCount);
}

TFollowUp Navigate(TAction action, TState &state)
{
    const TFamily family = FamilyOf(action);
    const TMove move = MoveOf(action);
    if (family == TFamily::Scroll)
        return Scroll(move, state);
    // Home and End leave the switch and go to HomeOrEnd.
    switch (move) {
    case TMove::Left:
    case TMove::Right:
        return SmallStep(family, move, state);
    case TMove::PageLeft:
    case TMove::PageRight:
        return PageStep(family, move, state);
    case TMove::Home:
    case TMove::End:
        break;
    }
    return HomeOrEnd(family, move, state);
}

int TWheelAccumulator::Add(int nDelta)
{
    // Division truncates towards zero, so the remainder keeps its sign. Adding 300 gives 2 notches
    // and keeps 60; adding -100 then gives -40, which is 0 notches, and -40 is kept.
    m_nPending += nDelta;
    const int nNotches = m_nPending / s_nWheelNotch;
    m_nPending -= nNotches * s_nWheelNotch;
    return nNotches;
}

} // namespace TrackEditNavigation
