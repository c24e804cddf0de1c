/*
 * Checks TrackEditView's pure arithmetic: which frame lies under a pixel, how far apart time-ruler
 * ticks fall, how large one zoom step is, and how zooming in, out and to a selection changes a
 * TSpan of view frames. Each function is called with plain numbers and its result compared.
 */
#include "editor/TrackEditView.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(FrameAtPixel, ClickAtPixelHundredOfTenThousandFramesOnAThousandPixels)
{
    // A view of 0..10000 frames over 1000 pixels is 10 frames per pixel, so pixel 100 gives 1000
    // and pixel -5 gives -50. A view starting at 500.7 gives 500 at pixel 0, and a width of 0
    // gives the view's first frame.
    EXPECT_EQ(TrackEditView::FrameAtPixel(0.0, 10000.0, 1000, 100), 1000);
    EXPECT_EQ(TrackEditView::FrameAtPixel(0.0, 10000.0, 1000, -5), -50) << "left of the display";
    EXPECT_EQ(TrackEditView::FrameAtPixel(500.7, 1500.7, 1000, 0), 500);
    EXPECT_EQ(TrackEditView::FrameAtPixel(500.0, 1500.0, 0, 10), 500) << "no width";
}

TEST(TickInterval, OneSecondOn441PixelsWithAFiftyPixelLabel)
{
    // With 100 frames per pixel, the expected tick is 250 ms, which is 11025 frames at 44100
    // frames per second.
    const TrackEditView::TTicks ticks = TrackEditView::TickInterval(44100.0 / 441.0, 50);
    EXPECT_EQ(ticks.nMilliseconds, 250);
    EXPECT_DOUBLE_EQ(ticks.dFrames, 11025.0);
}

TEST(TickInterval, DoublesBeyondFifteenSecondsAndEndsForADisplayWithoutWidth)
{
    // (50 + 20) pixels of 20,000 frames: 1,400,000 frames, just under 40 s: 60 s.
    EXPECT_EQ(TrackEditView::TickInterval(20000.0, 50).nMilliseconds, 60000);
    // Neither an infinite number of frames per pixel nor NaN may stop the interval search: a
    // positive interval is still expected.
    const double dInfinite = std::numeric_limits<double>::infinity();
    EXPECT_GT(TrackEditView::TickInterval(dInfinite, 50).nMilliseconds, 0);
    EXPECT_GT(
        TrackEditView::TickInterval(std::numeric_limits<double>::quiet_NaN(), 50).nMilliseconds, 0);
}

TEST(ZoomStep, OnePixelOfFramesAndAtLeastOne)
{
    // The results expected here are at least 1 frame, and a width of 0 gives the whole 100-frame
    // span, the same as a width of 1.
    EXPECT_EQ(TrackEditView::ZoomStep(0, 54100, 542), 100);
    EXPECT_EQ(TrackEditView::ZoomStep(0, 100, 1000), 1);
    EXPECT_EQ(TrackEditView::ZoomStep(0, 100, 1), 100) << "a one-pixel display divides by 1";
    EXPECT_EQ(TrackEditView::ZoomStep(0, 100, 0), 100);
}

TEST(Zoom, InHalvesDownToOneFramePerPixel)
{
    TrackEditView::TSpan view { 0.0, 8000.0 };
    const double vExpected[] = { 4000.0, 2000.0, 1000.0, 1000.0 };
    for (const double dSpan : vExpected) {
        // Each ZoomIn halves the span, 8000 to 4000, 2000 and 1000, and then stops at the minimum
        // span of 1000.
        view = TrackEditView::ZoomIn(view, 1000.0);
        EXPECT_EQ(view, (TrackEditView::TSpan { 0.0, dSpan }));
    }
}

TEST(Zoom, OutNearTheEndKeepsTheEnd)
{
    // ZoomOut doubles the span. Near the end, 8000..9000 becomes 7999..9999, keeping the end of
    // the sound. Elsewhere the span grows to the right, 1000..2000 becoming 1000..3000. A doubled
    // span larger than the sound gives the whole sound, 0..9999.
    EXPECT_EQ(TrackEditView::ZoomOut({ 8000.0, 9000.0 }, 0.0, 9999.0),
        (TrackEditView::TSpan { 7999.0, 9999.0 }));
    EXPECT_EQ(TrackEditView::ZoomOut({ 1000.0, 2000.0 }, 0.0, 9999.0),
        (TrackEditView::TSpan { 1000.0, 3000.0 }));
    EXPECT_EQ(TrackEditView::ZoomOut({ 1000.0, 8000.0 }, 0.0, 9999.0),
        (TrackEditView::TSpan { 0.0, 9999.0 }));
}

TEST(Zoom, ToSelectionIsAtLeastTheMinimumSpan)
{
    // A selection shorter than the minimum span is widened to the right from its first frame, so
    // 100..200 becomes 100..1100.
    EXPECT_EQ(TrackEditView::ZoomToSelection(100, 5100, 1000.0),
        (TrackEditView::TSpan { 100.0, 5100.0 }));
    EXPECT_EQ(
        TrackEditView::ZoomToSelection(100, 200, 1000.0), (TrackEditView::TSpan { 100.0, 1100.0 }));
}

} // namespace
