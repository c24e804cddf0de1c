/*
 * Checks how TrackEditNavigation moves the cursor, selection and view of a TState for each key or
 * scroll action. It also checks which follow-up, Nothing, Repaint or GetDigests, each action hands
 * back to the caller. Each MoveCase row builds a TState from its frame count and step sizes plus a
 * set of positions, runs Navigate on it in place, and compares the whole state and the follow-up.
 * Further tests cover ClampSelectionAndView on a TState and the wheel accumulator that turns small
 * wheel deltas into whole notches.
 */
#include "editor/TrackEditNavigation.h"

#include <gtest/gtest.h>
#include <ostream>

namespace TrackEditNavigation {

// Declared inside TrackEditNavigation so that gtest's argument-dependent lookup finds it when an
// EXPECT_EQ on two TState values fails.
void PrintTo(const TState &s, std::ostream *pStream)
{
    *pStream << "cursor " << s.nCursor << ", selection " << s.nSelFirst << ".." << s.nSelLast
             << ", view " << s.nViewFirst << ".." << s.nViewLast;
}

} // namespace TrackEditNavigation

namespace {

using TrackEditNavigation::TAction;
using TrackEditNavigation::TFollowUp;
using TrackEditNavigation::TState;

// Positions only; frame count and steps come from the row.
struct Positions
{
    // Unlike the selection-first TPositions of the edit-chain and position tests, the cursor comes
    // first here.
    std::int64_t nCursor;
    std::int64_t nSelFirst;
    std::int64_t nSelLast;
    std::int64_t nViewFirst;
    std::int64_t nViewLast;
};

// dPixelStep is the number of frames per pixel and dPageStep the number of frames per page. Both,
// with the frame count, stay the same before and after each row.
struct MoveCase
{
    const char *pszName;
    TAction action;
    std::int64_t nFrameCount;
    double dPixelStep;
    double dPageStep;
    Positions before;
    Positions after;
    TFollowUp followUp;
};

void PrintTo(const MoveCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

// The before state and the after state share the row's frame count and steps. The equality check
// therefore also expects Navigate to leave those three fields unchanged.
TState StateOf(const MoveCase &row, const Positions &p)
{
    TState s;
    s.nCursor = p.nCursor;
    s.nSelFirst = p.nSelFirst;
    s.nSelLast = p.nSelLast;
    s.nViewFirst = p.nViewFirst;
    s.nViewLast = p.nViewLast;
    s.nFrameCount = row.nFrameCount;
    s.dPixelStep = row.dPixelStep;
    s.dPageStep = row.dPageStep;
    return s;
}

class Navigation : public ::testing::TestWithParam<MoveCase>
{ };

TEST_P(Navigation, MovesAsTheKeySays)
{
    const MoveCase &row = GetParam();
    TState state = StateOf(row, row.before);
    // Navigate changes the state through its reference and returns only the follow-up. For cursor
    // moves the rows expect trunc(cursor ± step): 1000 + 99.998 gives 1099 and 1000 - 99.998 gives
    // 900. With a step of 0.2, 50.2 stays at 50 while 49.8 becomes 49.
    const TFollowUp followUp = TrackEditNavigation::Navigate(row.action, state);
    EXPECT_EQ(state, StateOf(row, row.after));
    EXPECT_EQ(followUp, row.followUp);
}

// The view 0..54,099 shown on 541 pixels: one pixel is 99.998 frames.
constexpr double s_dPixel541 = 54099.0 / 541.0;

// Extending keeps the selection end opposite the cursor as the anchor. From 400..500 with the
// cursor at 400, ExtendRight reaches 500 and collapses the selection, and a further step gives
// 500..600. A cursor outside the selection becomes the new anchor, so 700 gives 700..800. Page
// moves past the sound's end clamp the cursor to 440999 and end the view there, keeping its
// 54099-frame span. Scrolls that cannot move expect Nothing, but Home expects GetDigests even when
// the view already starts at 0.
INSTANTIATE_TEST_SUITE_P(Keys, Navigation,
    ::testing::Values(
        MoveCase { "RightTruncates", TAction::CursorRight, 441000, s_dPixel541, 54099.0,
            { 1000, 1000, 1000, 0, 54099 }, { 1099, 1099, 1099, 0, 54099 }, TFollowUp::Repaint },
        MoveCase { "Left", TAction::CursorLeft, 441000, s_dPixel541, 54099.0,
            { 1000, 1000, 1000, 0, 54099 }, { 900, 900, 900, 0, 54099 }, TFollowUp::Repaint },
        // A step below one frame: Right stays, Left still moves back by one.
        MoveCase { "RightBelowOneFrame", TAction::CursorRight, 100, 0.2, 100.0,
            { 50, 50, 50, 0, 99 }, { 50, 50, 50, 0, 99 }, TFollowUp::Repaint },
        MoveCase { "LeftBelowOneFrame", TAction::CursorLeft, 100, 0.2, 100.0, { 50, 50, 50, 0, 99 },
            { 49, 49, 49, 0, 99 }, TFollowUp::Repaint },
        MoveCase { "RightLeadsTheView", TAction::CursorRight, 10000, 100.0, 1000.0,
            { 1000, 1000, 1000, 0, 1000 }, { 1100, 1100, 1100, 100, 1100 }, TFollowUp::GetDigests },
        MoveCase { "PageUpFromTheStart", TAction::CursorPageRight, 441000, s_dPixel541, 54099.0,
            { 1000, 1000, 1000, 0, 54099 }, { 55099, 55099, 55099, 54099, 108198 },
            TFollowUp::GetDigests },
        MoveCase { "PageUpNearTheEnd", TAction::CursorPageRight, 441000, s_dPixel541, 54099.0,
            { 400000, 400000, 400000, 380000, 434099 }, { 440999, 440999, 440999, 386900, 440999 },
            TFollowUp::GetDigests },
        // The view first starts at the cursor (right of it), then goes back by a page.
        MoveCase { "PageDownFromRightOfTheView", TAction::CursorPageLeft, 100000, 10.0, 1000.0,
            { 5000, 5000, 5000, 0, 1000 }, { 4000, 4000, 4000, 4000, 5000 },
            TFollowUp::GetDigests },
        MoveCase { "HomeAtZeroStillAsks", TAction::CursorHome, 1000, 1.0, 100.0,
            { 50, 50, 50, 0, 100 }, { 0, 0, 0, 0, 100 }, TFollowUp::GetDigests },
        MoveCase { "End", TAction::CursorEnd, 1000, 1.0, 100.0, { 50, 50, 50, 0, 100 },
            { 999, 999, 999, 899, 999 }, TFollowUp::GetDigests },
        MoveCase { "ExtendLeftFromCollapsed", TAction::ExtendLeft, 10000, 100.0, 1000.0,
            { 500, 500, 500, 0, 9999 }, { 400, 400, 500, 0, 9999 }, TFollowUp::Repaint },
        MoveCase { "ExtendRightBack", TAction::ExtendRight, 10000, 100.0, 1000.0,
            { 400, 400, 500, 0, 9999 }, { 500, 500, 500, 0, 9999 }, TFollowUp::Repaint },
        MoveCase { "ExtendRightAgain", TAction::ExtendRight, 10000, 100.0, 1000.0,
            { 500, 500, 500, 0, 9999 }, { 600, 500, 600, 0, 9999 }, TFollowUp::Repaint },
        MoveCase { "ExtendPageDownPassesTheAnchor", TAction::ExtendPageLeft, 10000, 10.0, 1000.0,
            { 500, 400, 500, 0, 1000 }, { 0, 0, 400, 0, 1000 }, TFollowUp::GetDigests },
        MoveCase { "ExtendFromOutsideTheSelection", TAction::ExtendRight, 10000, 100.0, 1000.0,
            { 700, 100, 200, 0, 9999 }, { 800, 700, 800, 0, 9999 }, TFollowUp::Repaint },
        MoveCase { "ScrollLeftAtZeroDoesNothing", TAction::ScrollLeft, 10000, 100.0, 1000.0,
            { 500, 400, 600, 0, 1000 }, { 500, 400, 600, 0, 1000 }, TFollowUp::Nothing },
        MoveCase { "ScrollRight", TAction::ScrollRight, 10000, 100.0, 1000.0,
            { 500, 400, 600, 0, 1000 }, { 500, 400, 600, 100, 1100 }, TFollowUp::GetDigests },
        MoveCase { "ScrollPageRightStopsAtTheEnd", TAction::ScrollPageRight, 10000, 100.0, 1000.0,
            { 500, 400, 600, 8500, 9500 }, { 500, 400, 600, 8999, 9999 }, TFollowUp::GetDigests },
        MoveCase { "ScrollEndAtTheEndDoesNothing", TAction::ScrollEnd, 10000, 100.0, 1000.0,
            { 500, 400, 600, 8999, 9999 }, { 500, 400, 600, 8999, 9999 }, TFollowUp::Nothing },
        MoveCase { "ScrollHome", TAction::ScrollHome, 10000, 100.0, 1000.0,
            { 500, 400, 600, 3000, 4000 }, { 500, 400, 600, 0, 1000 }, TFollowUp::GetDigests }),
    [](const ::testing::TestParamInfo<MoveCase> &rowInfo) { return rowInfo.param.pszName; });

// The first state has a reversed selection and a view reaching outside the 1000 frames. Both are
// expected to be ordered and clamped to 0..999, while the cursor at 5000 is left as it is. The
// second state sets no frame count, and the test expects its selection and view to rest at 0.
TEST(ClampSelectionAndView, OrdersAndKeepsEverythingInsideTheSound)
{
    TState s;
    s.nFrameCount = 1000;
    s.nCursor = 5000;
    s.nSelFirst = 1200;
    s.nSelLast = -3;
    s.nViewFirst = -10;
    s.nViewLast = 1500;
    TrackEditNavigation::ClampSelectionAndView(s);
    EXPECT_EQ(s.nSelFirst, 0);
    EXPECT_EQ(s.nSelLast, 999);
    EXPECT_EQ(s.nViewFirst, 0);
    EXPECT_EQ(s.nViewLast, 999);
    EXPECT_EQ(s.nCursor, 5000) << "the cursor is not clamped";

    TState empty;
    empty.nSelFirst = 3;
    empty.nSelLast = 7;
    empty.nViewLast = 9;
    TrackEditNavigation::ClampSelectionAndView(empty);
    EXPECT_EQ(empty.nSelFirst, 0) << "an empty sound indexes nothing below 0";
    EXPECT_EQ(empty.nSelLast, 0);
    EXPECT_EQ(empty.nViewLast, 0);
}

// Add returns whole notches and keeps the remainder for the next call. Eight deltas of 15 make one
// notch of 120, and 240 makes two. The first -60 leaves -60 and returns 0, the second completes
// -120 and returns -1, and -120 alone returns -1 again.
TEST(WheelAccumulator, ActsOncePerNotch)
{
    TrackEditNavigation::TWheelAccumulator wheel;
    // A high-resolution wheel sends eighths of a notch.
    int nNotches = 0;
    for (int i = 0; i < 7; ++i)
        nNotches += wheel.Add(15);
    EXPECT_EQ(nNotches, 0);
    EXPECT_EQ(wheel.Add(15), 1);
    EXPECT_EQ(wheel.Add(240), 2);
    EXPECT_EQ(wheel.Add(-60), 0);
    EXPECT_EQ(wheel.Add(-60), -1);
    EXPECT_EQ(wheel.Add(-120), -1);
}

} // namespace
