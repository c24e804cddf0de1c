/*
 * Drives the main window's input scope with fed audio buffers and checks three things: the column
 * extremes it keeps, the automatic level reduction those columns trigger, and the picture
 * ScopePaint draws. Each test builds a window through CreateWithScope, feeds left and right frames
 * through the fixture's Feed, then reads ScopeMax and ScopeMin, the input level slider or pixels
 * of the scope's bitmap. Columns come from shrinking the buffer onto the scope's width, or from
 * one frame per column when the buffer is narrower. The level tests run over a table of LevelCase
 * rows that vary the stored target, how many of the 400 columns reach it and the level before.
 */
#include "editor/TBufferPaint.h"
#include "tests/app/RecordingFixture.h"

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QSlider>

#include <ostream>

namespace {

// Shared by the scope, level and paint tests; TMainWindowLevelTest derives from it to reuse
// CreateWithScope and Constant.
class TMainWindowScopeTest : public RecordingFixture
{
protected:
    // A window with a scope of the given size and the level at 50.
    TMainWindow &CreateWithScope(int nWidth, int nHeight)
    {
        TMainWindow &window = Create();
        // The width sets how many columns a buffer is shrunk onto, and the height sets the pixel
        // scale the paint tests rely on.
        window.Scope()->resize(nWidth, nHeight);
        // A known start of 50 lets a reduction show plainly, as 49 or 40, and lets the hold test
        // see that nothing moved.
        window.InputLevel()->setValue(50);
        return window;
    }

    // nFrames frames, all of the sample value on both channels.
    static std::vector<std::uint8_t> Constant(std::size_t nFrames, int nSample)
    {
        // Each pair is a left and a right sample value handed to Frames; Constant(4096, 32767) is
        // the full-scale buffer the hold test feeds.
        return Frames(std::vector<std::pair<int, int>>(nFrames, { nSample, nSample }));
    }
};

TEST_F(TMainWindowScopeTest, ABufferWiderThanTheScopeIsShrunkToItsWidth)
{
    TMainWindow &window = CreateWithScope(400, 100);
    // Frame j holds j on the left and -j on the right.
    std::vector<std::pair<int, int>> vFrames;
    for (int j = 0; j < 4096; ++j)
        vFrames.emplace_back(j, -j);
    Feed(Frames(vFrames));

    // Scale 400 / 4096: column c takes the frames from ceil(10.24 c) up to the next column's.
    ASSERT_EQ(window.ScopeMax().size(), 400u);
    ASSERT_EQ(window.ScopeMin().size(), 400u);
    // Column 0 spans frames 0 to 10, since column 1 starts at ceil(10.24) = 11, so its max is 10
    // and its min is -10; column 1 runs from 11 to 20.
    EXPECT_EQ(window.ScopeMax()[0], 10);
    EXPECT_EQ(window.ScopeMin()[0], -10);
    EXPECT_EQ(window.ScopeMax()[1], 20);
    EXPECT_EQ(window.ScopeMin()[1], -20);
    // Column 200 starts at ceil(2048) = 2048 and ends before ceil(2058.24) = 2059, so its max is
    // 2058; column 399 starts at ceil(4085.76) = 4086 and ends at the last frame, 4095.
    EXPECT_EQ(window.ScopeMax()[200], 2058);
    EXPECT_EQ(window.ScopeMax()[399], 4095);
    EXPECT_EQ(window.ScopeMin()[399], -4095);
}

TEST_F(TMainWindowScopeTest, ANarrowBufferGivesOneFrameAColumn)
{
    TMainWindow &window = CreateWithScope(400, 100);
    std::vector<std::pair<int, int>> vFrames;
    // With 300 frames under the 400-pixel width there is no shrinking and only 300 columns: column
    // j is frame j alone, with max 100 j from the left channel and min -50 j from the right, for
    // example 700 and -350 at j = 7.
    for (int j = 0; j < 300; ++j)
        vFrames.emplace_back(100 * j, -50 * j);
    Feed(Frames(vFrames));
    ASSERT_EQ(window.ScopeMax().size(), 300u);
    EXPECT_EQ(window.ScopeMax()[0], 0);
    EXPECT_EQ(window.ScopeMax()[7], 700);
    EXPECT_EQ(window.ScopeMin()[7], -350);
    EXPECT_EQ(window.ScopeMax()[299], 29900);
    EXPECT_EQ(window.ScopeMin()[299], -14950);
}

TEST_F(TMainWindowScopeTest, AColumnApartFromItsNeighbourIsStretchedToWithinOnePixel)
{
    // 65,535 / 100 = 655 sample units a pixel.
    TMainWindow &window = CreateWithScope(400, 100);
    // Column 1 lies wholly above column 0's 0, so its min is pulled down to 0 + 655. Column 3 lies
    // wholly below column 2's 0, so its max is raised to 0 - 655. Column 4 meets column 3's
    // -20,000 and is left alone.
    Feed(Frames({ { 0, 0 }, { 20000, 20000 }, { 0, 0 }, { -20000, -20000 }, { -20000, -20000 } }));
    ASSERT_EQ(window.ScopeMax().size(), 5u);
    EXPECT_EQ(window.ScopeMax()[1], 20000);
    EXPECT_EQ(window.ScopeMin()[1], 655);
    // Back to silence: 0 is not below 655 - 655, so the column stays as it is.
    EXPECT_EQ(window.ScopeMax()[2], 0);
    EXPECT_EQ(window.ScopeMin()[2], 0);
    EXPECT_EQ(window.ScopeMax()[3], -655);
    EXPECT_EQ(window.ScopeMin()[3], -20000);
    EXPECT_EQ(window.ScopeMax()[4], -20000);
}

TEST_F(TMainWindowScopeTest, APassWithoutABufferEmptiesTheColumns)
{
    TMainWindow &window = CreateWithScope(400, 100);
    Feed(Constant(300, 1000));
    ASSERT_EQ(window.ScopeMax().size(), 300u);
    // Calling the handler with no buffer fed clears both column lists rather than keeping the
    // previous pass's 300.
    window.OnWaverInBufferReady();
    EXPECT_TRUE(window.ScopeMax().empty());
    EXPECT_TRUE(window.ScopeMin().empty());
}

// One row of the level table: the stored target, how many leading columns hold nSample on the left
// channel, and the level before and after one 4,096-frame buffer.
struct LevelCase
{
    const char *pszName;
    const char *pszTarget; // stored "TargetPercent"; empty for the default 90
    int nColumnsAtTarget; // of 400; the others silent
    int nSample;
    int nLevelBefore;
    int nLevelAfter;
};

// Lets gtest print a row by its name in failure messages instead of dumping its bytes.
void PrintTo(const LevelCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class TMainWindowLevelTest : public TMainWindowScopeTest,
                             public ::testing::WithParamInterface<LevelCase>
{ };

TEST_P(TMainWindowLevelTest, ColumnsAtTheTargetLowerTheLevel)
{
    const LevelCase &row = GetParam();
    // An empty target leaves the setting unwritten, so the window runs with its default.
    if (row.pszTarget[0] != '\0')
        Store(QStringLiteral("Options"), QStringLiteral("TargetPercent"),
            QString::fromLatin1(row.pszTarget));
    TMainWindow &window = CreateWithScope(400, 100);
    // Reduction needs this box checked, as the hold test below shows with the box left unchecked.
    window.ckbAutoSetLevel()->setChecked(true);
    window.InputLevel()->setValue(row.nLevelBefore);
    // 4,096 frames on 400 columns: column c starts at frame ceil(10.24 c).
    const int nFramesAtTarget =
        row.nColumnsAtTarget == 400 ? 4096 : (row.nColumnsAtTarget * 1024 + 99) / 100;
    std::vector<std::pair<int, int>> vFrames(4096, { 0, 0 });
    for (int j = 0; j < nFramesAtTarget; ++j)
        vFrames[static_cast<std::size_t>(j)] = { row.nSample, 0 };
    Feed(Frames(vFrames));
    EXPECT_EQ(window.InputLevel()->value(), row.nLevelAfter);
    // The label follows the slider as the number with a percent sign.
    EXPECT_EQ(window.lblLevelValue()->text(), QString::number(row.nLevelAfter) + QLatin1Char('%'));
    // The target stays as stored.
    if (row.pszTarget[0] != '\0') {
        EXPECT_EQ(window.TargetPercent(), QString::fromLatin1(row.pszTarget).toInt());
    }
}

// With the default 90, an upper sample of 29,490 counts and 29,489 does not, while a lower one
// counts at -29,491 and not at -29,490. With 50 the upper edge is 16,383. With 100 and above only
// full scale, 32,767 or -32,768, counts. Ten columns cut 50 to 49, all 400 cut by at most ten,
// level 1 drops to 0 and 0 stays.
INSTANTIATE_TEST_SUITE_P(Examples, TMainWindowLevelTest,
    ::testing::Values(LevelCase { "TenColumnsStepOne", "", 10, 29490, 50, 49 },
        LevelCase { "AllColumnsStepLimitedToTen", "", 400, 29490, 50, 40 },
        LevelCase { "LevelOneHalvesToZero", "", 400, 29490, 1, 0 },
        LevelCase { "LevelZeroStays", "", 400, 29490, 0, 0 },
        LevelCase { "JustBelowTheUpperTarget", "", 400, 29489, 50, 50 },
        LevelCase { "LowerTargetCounts", "", 400, -29491, 50, 40 },
        LevelCase { "JustAboveTheLowerTarget", "", 400, -29490, 50, 50 },
        LevelCase { "SilenceNeverCounts", "", 400, 0, 50, 50 },
        LevelCase { "Target100FullScaleCounts", "100", 400, 32767, 50, 40 },
        LevelCase { "Target100BelowFullScale", "100", 400, 32766, 50, 50 },
        LevelCase { "Target100NegativeFullScale", "100", 400, -32768, 50, 40 },
        LevelCase { "Target150DoesNotWrap", "150", 400, 32766, 50, 50 },
        LevelCase { "Target150FullScaleCounts", "150", 400, 32767, 50, 40 },
        LevelCase { "HugeTargetDoesNotWrap", "1000000", 400, 30000, 50, 50 },
        LevelCase { "Target50", "50", 400, 16383, 50, 40 },
        LevelCase { "Target50JustBelow", "50", 400, 16382, 50, 50 }),
    [](const ::testing::TestParamInfo<LevelCase> &row) { return row.param.pszName; });

TEST_F(TMainWindowScopeTest, TheLevelChangesByItselfOnlyWhenAutomaticAndNotHeld)
{
    TMainWindow &window = CreateWithScope(400, 100);
    // A full-scale buffer, which cuts the level from 50 to 40 whenever reduction is allowed and
    // the slider is free.
    const auto loud = Constant(4096, 32767);
    Feed(loud);
    EXPECT_EQ(window.InputLevel()->value(), 50) << "\"Auto Reduce Level\" is unchecked";

    window.ckbAutoSetLevel()->setChecked(true);
    // A left press on the slider holds the level. A right release leaves it held, only a left
    // release frees it, and a right press does not hold it.
    window.InputLevelMouseDown(Qt::LeftButton);
    Feed(loud);
    EXPECT_EQ(window.InputLevel()->value(), 50) << "the left button holds the level";
    window.InputLevelMouseUp(Qt::RightButton);
    Feed(loud);
    EXPECT_EQ(window.InputLevel()->value(), 50) << "only the left button lets go";
    window.InputLevelMouseUp(Qt::LeftButton);
    window.InputLevelMouseDown(Qt::RightButton);
    Feed(loud);
    EXPECT_EQ(window.InputLevel()->value(), 40);
}

// The colour of the scope's picture at a point.
QRgb Pixel(TMainWindow &window, int x, int y)
{
    return window.Scope()->Bitmap().pixel(x, y);
}

TEST_F(TMainWindowScopeTest, PaintDrawsEachColumnFromItsHighestToItsLowestSample)
{
    // With a height of 100 the centre line is y = 50; 16,384 × 50 / 32,767 is just over 25, so
    // that sample lands 25 pixels from the centre.
    TMainWindow &window = CreateWithScope(10, 100);
    // k = 50 / 32767: 16,384 is 25 pixels up, -16,384 25 down.
    Feed(Frames({ { 0, 0 }, { 16384, -16384 }, { 6554, 6554 } }));
    // Starts true so that the check below shows ScopePaint cleared it.
    bool bStop = true;
    window.ScopePaint(*window.Scope(), bStop);
    EXPECT_FALSE(bStop);
    const QRgb yellow = QColor(Qt::yellow).rgb();
    const QRgb black = QColor(Qt::black).rgb();
    // Column 0 is silence: a single yellow pixel on the centre line, with black above and below.
    EXPECT_EQ(Pixel(window, 0, 50), yellow);
    EXPECT_EQ(Pixel(window, 0, 49), black);
    EXPECT_EQ(Pixel(window, 0, 51), black);
    EXPECT_EQ(Pixel(window, 1, 24), black);
    EXPECT_EQ(Pixel(window, 1, 25), yellow);
    EXPECT_EQ(Pixel(window, 1, 75), yellow);
    EXPECT_EQ(Pixel(window, 1, 76), black);
    // The third column lies above the second's lowest point: no stretch, 10 pixels up.
    EXPECT_EQ(Pixel(window, 2, 40), yellow);
    EXPECT_EQ(Pixel(window, 2, 41), black);
    EXPECT_EQ(Pixel(window, 3, 50), black) << "no column there";
}

TEST_F(TMainWindowScopeTest, PaintShowsTheCentreLineAndTheTargetLines)
{
    TMainWindow &window = CreateWithScope(10, 100);
    // A pass with no buffer leaves no columns, so only the centre line and the target lines are
    // drawn.
    window.OnWaverInBufferReady();
    // The target lines are drawn here with automatic reduction switched on.
    window.ckbAutoSetLevel()->setChecked(true);
    bool bStop = false;
    window.ScopePaint(*window.Scope(), bStop);
    const QRgb yellow = QColor(Qt::yellow).rgb();
    const QRgb red = QColor(Qt::red).rgb();
    // The left edge, the middle and the right edge of the 10-pixel width.
    for (const int x : { 0, 5, 9 }) {
        EXPECT_EQ(Pixel(window, x, 50), yellow);
        // 90 % of the half height: 45 pixels either side.
        EXPECT_EQ(Pixel(window, x, 5), red);
        EXPECT_EQ(Pixel(window, x, 95), red);
        EXPECT_EQ(Pixel(window, x, 6), QColor(Qt::black).rgb());
    }
}

} // namespace
