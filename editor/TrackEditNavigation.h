#pragma once

#include "editor/TrackEditPositions.h"

#include <cstdint>

// The editor's keyboard navigation worked out on plain positions: the cursor, selection and
// view moves of the Cursor, Extend and Scroll key families, the ordering and clamping that ends
// each of them, and the wheel's notches. All positions are frames; selection and view are
// inclusive.
namespace TrackEditNavigation {

struct TState : TrackEditPositions::TPositions
{
    std::int64_t nFrameCount = 0;
    double dPixelStep = 1.0; // frames one pixel of the display shows
    double dPageStep = 1.0; // frames the display shows

    friend bool operator==(const TState &, const TState &) = default;
};

enum class TAction
{
    CursorLeft,
    CursorRight,
    CursorPageLeft,
    CursorPageRight,
    CursorHome,
    CursorEnd,
    ExtendLeft,
    ExtendRight,
    ExtendPageLeft,
    ExtendPageRight,
    ExtendHome,
    ExtendEnd,
    ScrollLeft,
    ScrollRight,
    ScrollPageLeft,
    ScrollPageRight,
    ScrollHome,
    ScrollEnd,
};

// What the frame does after a move.
enum class TFollowUp
{
    Nothing, // nothing moved
    Repaint, // positions moved inside the view
    GetDigests, // the view may have moved: a new overview
};

// Orders the selection and puts selection and view inside the sound; the cursor is left alone.
// An empty sound puts everything at 0.
void ClampSelectionAndView(TState &state);

[[nodiscard]] TFollowUp Navigate(TAction action, TState &state);

// The wheel acts once per notch of 120 angle units, so fine-grained wheels do not fire an action
// for every small delta.
class TWheelAccumulator
{
public:
    // Adds a delta; returns the whole notches now complete (signed), keeping the remainder.
    [[nodiscard]] int Add(int nDelta);

private:
    int m_nPending = 0;
};

} // namespace TrackEditNavigation
