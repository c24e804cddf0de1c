/*
 * Tests a control that paints through an off-screen bitmap: the owner draws into Bitmap() from
 * OnPaint, and the control copies the bitmap to its window unless the stop flag was set. OnClear
 * runs before OnPaint and can stop the automatic fill with Color() that SetAutoClear turns on.
 * Resizing keeps the old content at the top left and fills new area with Color(). The mouse
 * callbacks receive window-local coordinates and the modifiers, and trigger a repaint. What
 * reached the window is read back by grabbing the window's screen image.
 */
#include "editor/TBufferPaint.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// Readable colours in failure messages.
static void PrintTo(const QColor &color, std::ostream *pStream)
{
    *pStream << color.name().toStdString();
}

namespace {

// Pure colours survive the round trip through the bitmap and the screen grab unchanged, so they
// can be compared exactly.
const QColor s_red(255, 0, 0);
const QColor s_green(0, 255, 0);
const QColor s_blue(0, 0, 255);

QColor Pixel(const QImage &image, int x, int y)
{
    // Wrapping the raw pixel value in a QColor lets the checks compare against the named colours
    // and print them through PrintTo.
    return QColor(image.pixel(x, y));
}

// What the screen shows of the control: the window's backing store on the offscreen platform.
QImage Screen(const TBufferPaint &control)
{
    return control.screen()->grabWindow(control.winId()).toImage();
}

// Shows the control as a window and lets the first paint happen.
void ShowAndPaint(TBufferPaint &control)
{
    control.show();
    // Several rounds let the show and the first paint events be delivered.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // A synchronous repaint makes sure the window holds the bitmap before any grab.
    control.repaint();
}

TEST(TBufferPaint, StartsAt100By100Black)
{
    const TBufferPaint control;
    EXPECT_EQ(control.size(), QSize(100, 100));
    EXPECT_EQ(control.Bitmap().size(), QSize(100, 100));
    EXPECT_EQ(control.Color(), QColor(Qt::black));
    EXPECT_FALSE(control.AutoClear());
}

TEST(TBufferPaint, PaintingReachesTheScreen)
{
    TBufferPaint control;
    int nPaints = 0;
    control.OnPaint = [&](TBufferPaint &sender, bool &) {
        ++nPaints;
        QPainter painter(&sender.Bitmap());
        // Left half red and right half green; the checks below sample both sides of the 49/50
        // boundary.
        painter.fillRect(0, 0, 50, 100, s_red);
        painter.fillRect(50, 0, 50, 100, s_green);
    };
    ShowAndPaint(control);
    ASSERT_GT(nPaints, 0);
    const QImage screen = Screen(control);
    ASSERT_EQ(screen.size(), QSize(100, 100));
    EXPECT_EQ(Pixel(screen, 0, 0), s_red);
    EXPECT_EQ(Pixel(screen, 49, 99), s_red);
    EXPECT_EQ(Pixel(screen, 50, 0), s_green);
    EXPECT_EQ(Pixel(screen, 99, 99), s_green);
}

TEST(TBufferPaint, StopFlagLeavesTheScreenAsItWas)
{
    TBufferPaint control;
    QColor drawn = s_red;
    bool bStop = false;
    control.OnPaint = [&](TBufferPaint &sender, bool &bStopFlag) {
        sender.Bitmap().fill(drawn);
        // The owner decides at each paint whether the bitmap may reach the screen.
        bStopFlag = bStop;
    };
    ShowAndPaint(control);
    ASSERT_EQ(Pixel(Screen(control), 10, 10), s_red);

    drawn = s_green;
    bStop = true;
    control.repaint();
    // The bitmap was redrawn even though the stop flag kept it from the screen.
    EXPECT_EQ(Pixel(control.Bitmap(), 10, 10), s_green) << "the owner drew into the bitmap";
    EXPECT_EQ(Pixel(Screen(control), 10, 10), s_red) << "but the screen was not touched";

    bStop = false;
    control.repaint();
    // Clearing the flag lets the same bitmap through on the next paint.
    EXPECT_EQ(Pixel(Screen(control), 10, 10), s_green);
}

TEST(TBufferPaint, ResizeKeepsTheContentAtTheTopLeftAndFillsTheRestWithColor)
{
    TBufferPaint control;
    std::vector<QSize> vPaintedSizes;
    control.OnPaint = [&](TBufferPaint &sender, bool &) {
        vPaintedSizes.push_back(sender.Bitmap().size());
    };
    ShowAndPaint(control);
    // AutoClear is off by default, so the repaint that SetColor causes leaves the red content in
    // place.
    control.Bitmap().fill(s_red);
    control.SetColor(s_blue);

    // Growing from 100 by 100 to 150 by 120 keeps the red square at the top left and fills the
    // strips at x ≥ 100 and y ≥ 100 with blue.
    control.resize(150, 120);
    EXPECT_EQ(control.Bitmap().size(), QSize(150, 120));
    EXPECT_EQ(Pixel(control.Bitmap(), 0, 0), s_red);
    EXPECT_EQ(Pixel(control.Bitmap(), 99, 99), s_red);
    EXPECT_EQ(Pixel(control.Bitmap(), 100, 0), s_blue);
    EXPECT_EQ(Pixel(control.Bitmap(), 0, 100), s_blue);
    EXPECT_EQ(Pixel(control.Bitmap(), 149, 119), s_blue);
    control.repaint();
    // The next paint sees the bitmap already at the new size.
    EXPECT_EQ(vPaintedSizes.back(), QSize(150, 120));
    const QImage screen = Screen(control);
    EXPECT_EQ(Pixel(screen, 99, 99), s_red);
    EXPECT_EQ(Pixel(screen, 149, 119), s_blue);

    // Shrinking to 60 by 40 throws away everything outside that area, so growing back to 100 by
    // 100 keeps only the 60 by 40 red corner and refills the rest with blue.
    control.resize(60, 40);
    control.resize(100, 100);
    EXPECT_EQ(control.Bitmap().size(), QSize(100, 100));
    EXPECT_EQ(Pixel(control.Bitmap(), 59, 39), s_red);
    EXPECT_EQ(Pixel(control.Bitmap(), 60, 0), s_blue) << "what the shrink cut off is gone";
    EXPECT_EQ(Pixel(control.Bitmap(), 0, 40), s_blue);
    control.repaint();
    EXPECT_EQ(vPaintedSizes.back(), QSize(100, 100));
}

struct ClearCase
{
    // Row name, whether AutoClear is on, whether OnClear sets the stop flag, and the colour
    // OnPaint must find.
    const char *szName;
    bool bAutoClear;
    bool bClearStops;
    QColor seenByPaint; // the bitmap's colour when OnPaint starts
};

void PrintTo(const ClearCase &row, std::ostream *pStream)
{
    *pStream << row.szName;
}

class TBufferPaintClearTest : public ::testing::TestWithParam<ClearCase>
{ };

// Auto-clear off keeps the red content; on, the bitmap is filled blue before OnPaint; on but
// stopped by OnClear, the red stays.
TEST_P(TBufferPaintClearTest, OnClearRunsFirstAndMayStopTheAutomaticClear)
{
    const ClearCase &row = GetParam();
    TBufferPaint control;
    control.SetColor(s_blue);
    control.SetAutoClear(row.bAutoClear);
    std::vector<const char *> vCalls;
    QColor seen;
    // Starts as true so that the check below proves OnPaint was handed a stop flag set to false.
    bool bStopAtPaint = true;
    control.OnClear = [&](TBufferPaint &, bool &bStop) {
        vCalls.push_back("clear");
        bStop = row.bClearStops;
    };
    control.OnPaint = [&](TBufferPaint &sender, bool &bStop) {
        vCalls.push_back("paint");
        seen = Pixel(sender.Bitmap(), 5, 5);
        bStopAtPaint = bStop;
    };
    ShowAndPaint(control);
    // Red is drawn after the first paint, and the recorded calls are cleared, so only the next
    // repaint's calls count.
    control.Bitmap().fill(s_red);
    vCalls.clear();
    control.repaint();

    EXPECT_EQ(vCalls, (std::vector<const char *> { "clear", "paint" }));
    EXPECT_EQ(seen, row.seenByPaint);
    EXPECT_FALSE(bStopAtPaint) << "OnPaint starts with a fresh stop flag";
    // OnPaint never stops here, so the screen shows the same colour that OnPaint found.
    EXPECT_EQ(Pixel(Screen(control), 5, 5), row.seenByPaint);
}

INSTANTIATE_TEST_SUITE_P(Clears, TBufferPaintClearTest,
    ::testing::Values(ClearCase { "AutoClearOffKeepsTheContent", false, false, s_red },
        ClearCase { "AutoClearFillsWithColor", true, false, s_blue },
        ClearCase { "OnClearStopsTheClear", true, true, s_red }),
    [](const ::testing::TestParamInfo<ClearCase> &row) { return row.param.szName; });

TEST(TBufferPaint, SettingColorOrAutoClearRepaints)
{
    TBufferPaint control;
    int nPaints = 0;
    control.OnPaint = [&](TBufferPaint &, bool &) { ++nPaints; };
    ShowAndPaint(control);

    const int nBefore = nPaints;
    // Both setters schedule a repaint rather than painting at once; processEvents delivers it.
    control.SetColor(s_green);
    QCoreApplication::processEvents();
    EXPECT_GT(nPaints, nBefore);
    EXPECT_EQ(control.Color(), s_green);

    const int nMiddle = nPaints;
    control.SetAutoClear(true);
    QCoreApplication::processEvents();
    EXPECT_GT(nPaints, nMiddle);
    EXPECT_TRUE(control.AutoClear());
}

struct Crossing
{
    // One reported crossing: its window-local position and the modifiers held.
    int nX;
    int nY;
    Qt::KeyboardModifiers shift;
};

// The cursor is moved through the platform, which sends the real enter and leave events.
TEST(TBufferPaint, MouseEnterAndLeaveReportTheCursorAndRepaint)
{
    TBufferPaint control;
    // The window is placed away from the origin so that the cursor at 10,10 is outside it.
    control.move(300, 200);
    int nPaints = 0;
    control.OnPaint = [&](TBufferPaint &, bool &) { ++nPaints; };
    std::vector<Crossing> vEntered;
    std::vector<Crossing> vLeft;
    control.OnMouseEnter = [&](TBufferPaint &sender, Qt::KeyboardModifiers shift, int x, int y) {
        EXPECT_EQ(&sender, &control);
        vEntered.push_back({ x, y, shift });
    };
    control.OnMouseLeave = [&](TBufferPaint &, Qt::KeyboardModifiers shift, int x, int y) {
        vLeft.push_back({ x, y, shift });
    };
    // The cursor starts outside, so moving it in later produces a real enter event.
    QCursor::setPos(10, 10);
    ShowAndPaint(control);

    int nBefore = nPaints;
    // Moving to local 30,40 inside the window reports an enter at exactly those local coordinates.
    QCursor::setPos(control.mapToGlobal(QPoint(30, 40)));
    QCoreApplication::processEvents();
    ASSERT_EQ(vEntered.size(), 1u);
    EXPECT_EQ(vEntered[0].nX, 30);
    EXPECT_EQ(vEntered[0].nY, 40);
    EXPECT_EQ(vEntered[0].shift, Qt::NoModifier);
    EXPECT_TRUE(vLeft.empty());
    // A second round delivers the repaint that the enter handler scheduled.
    QCoreApplication::processEvents();
    EXPECT_GT(nPaints, nBefore);

    nBefore = nPaints;
    // The point 130,-5 is right of and above the 100 by 100 window; the leave reports it in local
    // coordinates, negative y included.
    QCursor::setPos(control.mapToGlobal(QPoint(130, -5)));
    QCoreApplication::processEvents();
    ASSERT_EQ(vLeft.size(), 1u);
    EXPECT_EQ(vLeft[0].nX, 130);
    EXPECT_EQ(vLeft[0].nY, -5);
    EXPECT_EQ(vLeft[0].shift, Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_GT(nPaints, nBefore);
}

TEST(TBufferPaint, UnassignedMouseEventsDoNotRepaint)
{
    // With no enter or leave callbacks set, crossing the window in and out must cause no paint.
    TBufferPaint control;
    control.move(300, 200);
    int nPaints = 0;
    control.OnPaint = [&](TBufferPaint &, bool &) { ++nPaints; };
    QCursor::setPos(10, 10);
    ShowAndPaint(control);
    const int nBefore = nPaints;
    QCursor::setPos(control.mapToGlobal(QPoint(30, 40)));
    QCoreApplication::processEvents();
    QCursor::setPos(10, 10);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(nPaints, nBefore);
}

} // namespace
