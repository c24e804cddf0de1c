/*
 * Checks the free functions in TrackEditPositions that keep a TPositions of selection first,
 * selection last, cursor, view first and view last inside a sound of a given frame count.
 * ClampSelectionAndView runs over a table of rows, and ClampView and LastFrame each get single
 * checks.
 */
#include "editor/TrackEditPositions.h"

#include <gtest/gtest.h>

namespace {

using TrackEditPositions::TPositions;

struct ClampCase
{
    const char *pszName;
    std::int64_t nFrameCount;
    TPositions before;
    TPositions after;
};

class ClampSelectionAndView : public ::testing::TestWithParam<ClampCase>
{ };

TEST_P(ClampSelectionAndView, PutsEverythingInsideTheSound)
{
    const ClampCase &row = GetParam();
    TPositions pos = row.before;
    // In a non-empty sound the cursor is left alone: 5000 stays in Reversed, and 1 stays in
    // OneFrame, where it equals the frame count. In the Empty row everything is expected at 0, the
    // cursor included.
    TrackEditPositions::ClampSelectionAndView(pos, row.nFrameCount);
    EXPECT_EQ(pos, row.after);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClampSelectionAndView,
    ::testing::Values(
        // Selection and view ordered and inside; the cursor may stand past the sound.
        ClampCase { "Reversed", 1000, { 1200, -3, 5000, -10, 1500 }, { 0, 999, 5000, 0, 999 } },
        ClampCase { "Inside", 1000, { 100, 200, 150, 50, 900 }, { 100, 200, 150, 50, 900 } },
        ClampCase { "ViewFirstPastItsLast", 1000, { 0, 0, 0, 1200, 1500 }, { 0, 0, 0, 999, 999 } },
        // An empty sound rests at 0, the cursor with it.
        ClampCase { "Empty", 0, { 3, -1, -1, 2, 9 }, { 0, 0, 0, 0, 0 } },
        ClampCase { "OneFrame", 1, { 0, 5, 1, 0, 1 }, { 0, 0, 1, 0, 0 } }),
    [](const ::testing::TestParamInfo<ClampCase> &rowInfo) { return rowInfo.param.pszName; });

TEST(ClampView, LeavesSelectionAndCursorAlone)
{
    TPositions pos { 1500, 1500, 1500, 200, 2000 };
    // ClampView trims only the view's last frame, from 2000 to 1499, and leaves the selection and
    // cursor at 1500.
    TrackEditPositions::ClampView(pos, 1500);
    EXPECT_EQ(pos, (TPositions { 1500, 1500, 1500, 200, 1499 }))
        << "a collapsed selection after a paste at the end stays at the frame count";
}

TEST(LastFrame, IsZeroForAnEmptySound)
{
    // The expected result is the frame count minus one, held at 0 so that an empty sound never
    // gives -1.
    EXPECT_EQ(TrackEditPositions::LastFrame(1000), 999);
    EXPECT_EQ(TrackEditPositions::LastFrame(1), 0);
    EXPECT_EQ(TrackEditPositions::LastFrame(0), 0);
}

} // namespace
