/*
 * Tests the track edit frame on a real written track: zooming with the zoom bar, choosing what
 * Play plays, and seeking with the time ruler. OpenPlayable writes a track, opens it in a frame,
 * registers the frame's sound file with the memory player and waits for the overview, so every
 * test starts with a frame that can play. LastPlay reads the player's recorded calls newest first.
 * Drag imitates a user on the zoom bar with a press, two moves and a release.
 */
#include "editor/TBufferPaint.h"
#include "editor/TZoomler.h"
#include "editor/ZWaver.h"
#include "tests/editor/EditorFixture.h"

#include <QTest>

#include <algorithm>
#include <optional>

namespace {

using TRange = std::pair<std::int64_t, std::int64_t>;

class TrackEditFrameZoom : public FrameFixture
{
protected:
    // A frame on a new track of nFrames frames that the player can play.
    TestFrame &OpenPlayable(std::uint32_t nFrames, int nWidth = 1000)
    {
        const std::string path = dir.file("tracks/Sound.wav");
        TaskTestFiles::WriteTrack(path, nFrames, 6);
        TestFrame &frame = Open(path, nFrames, nWidth);
        // The frame's current sound file, not the written path, is what gets added to the player,
        // with the same frame count.
        player.AddFile(frame.GetCurrentSoundFile().toStdString(), nFrames);
        frame.GetDigests();
        // Waiting for the overview first lets the tests read zoom and view values that are already
        // settled.
        EXPECT_TRUE(WaitForDigest(frame, nFrames));
        EXPECT_TRUE(frame.GetWaver().GetReadyToPlay());
        return frame;
    }

    // The last range the player was told to play.
    [[nodiscard]] std::optional<TRange> LastPlay() const
    {
        // Searching from the back makes the newest Play win; calls of any other kind are skipped,
        // and a list with no Play gives nullopt.
        const auto &vCalls = player.Calls();
        const auto found =
            std::find_if(vCalls.rbegin(), vCalls.rend(), [](const MemoryPlayer::Call &call) {
                return call.kind == MemoryPlayer::Call::Kind::Play;
            });
        if (found == vCalls.rend())
            return std::nullopt;
        return TRange(found->nFrom, found->nTo);
    }

    // Drags the zoom bar from x to x + nDelta.
    static void Drag(TZoomler &zoomler, int x, int nDelta)
    {
        // Moving through the halfway point before the end gives the bar a move between press and
        // release, as a real drag would.
        QTest::mousePress(&zoomler, Qt::LeftButton, Qt::NoModifier, QPoint(x, 8));
        QTest::mouseMove(&zoomler, QPoint(x + nDelta / 2, 8));
        QTest::mouseMove(&zoomler, QPoint(x + nDelta, 8));
        QTest::mouseRelease(&zoomler, Qt::LeftButton, Qt::NoModifier, QPoint(x + nDelta, 8));
    }
};

// 500 frames on 1,000 pixels: the zoom bar's smallest span (the display's width) is wider than
// the whole sound, so neither edge can move.
TEST_F(TrackEditFrameZoom, TheEdgesOfASoundShorterThanTheDisplayStayAtItsEnds)
{
    TestFrame &frame = OpenPlayable(500);
    TZoomler &zoomler = *frame.Zoomler();
    // The sound's last frame index is 499, so the bar's maximum is 499, not 500.
    ASSERT_DOUBLE_EQ(zoomler.Max(), 499.0);
    ASSERT_DOUBLE_EQ(zoomler.MinSpan(), 1000.0);
    const int nRight = zoomler.width() - 2;
    // Each edge is dragged both inwards and outwards, and all four drags must leave the whole
    // sound in view.
    for (const auto &[pszEdge, x, nDelta] :
        { std::tuple { "start", 2, 300 }, std::tuple { "start", 2, -50 },
            std::tuple { "finish", nRight, -300 }, std::tuple { "finish", nRight, 50 } }) {
        Drag(zoomler, x, nDelta);
        EXPECT_DOUBLE_EQ(zoomler.Start(), 0.0) << pszEdge << " " << nDelta;
        EXPECT_DOUBLE_EQ(zoomler.Finish(), 499.0) << pszEdge << " " << nDelta;
        EXPECT_EQ(frame.m_nViewFirst, 0);
        EXPECT_EQ(frame.m_nViewLast, 499);
    }
}

TEST_F(TrackEditFrameZoom, AnEdgeOfALongSoundStopsAtOneFramePerPixel)
{
    TestFrame &frame = OpenPlayable(20000);
    TZoomler &zoomler = *frame.Zoomler();
    // Starting 2 pixels from the right and moving width - 10 to the left ends the drag at x = 8,
    // far past the point where the span would drop below 1,000 frames.
    Drag(zoomler, zoomler.width() - 2, -(zoomler.width() - 10));
    EXPECT_DOUBLE_EQ(zoomler.Start(), 0.0);
    EXPECT_DOUBLE_EQ(zoomler.Finish(), 1000.0);
    EXPECT_EQ(frame.m_nViewLast, 1000);
    EXPECT_TRUE(WaitForDigest(frame, 20000));
    // The span stays at 1,000 frames on 1,000 pixels, so the overview has one entry per pixel.
    EXPECT_EQ(frame.m_vDigest.size(), 1000u);
}

struct PlayCase
{
    const char *pszName;
    std::int64_t nSelFirst;
    std::int64_t nSelLast;
    // The selection first/last, the player's position, and the nFrom/nTo that Play is expected to
    // send.
    std::int64_t nPosition; // the player's position; -1 as after Stop
    std::int64_t nFrom;
    std::int64_t nTo;
};

class PlayRanges : public TrackEditFrameZoom, public ::testing::WithParamInterface<PlayCase>
{ };

TEST_P(PlayRanges, PlayStartsAndEndsWhereTheSelectionAndThePositionSay)
{
    const PlayCase &row = GetParam();
    TestFrame &frame = OpenPlayable(1000);
    ZWaver &waver = frame.GetWaver();
    waver.SetWavePosition(row.nPosition);
    ASSERT_EQ(waver.GetWavePosition(), row.nPosition);
    frame.m_nSelFirst = row.nSelFirst;
    frame.m_nSelLast = row.nSelLast;
    frame.actPlayExecute();
    EXPECT_EQ(LastPlay(), TRange(row.nFrom, row.nTo));
    EXPECT_EQ(waver.GetMode(), ZWaver::zmPlaying);
}

// Across the cases: a position inside the selection plays from it to the selection's end (150 to
// 199). A position at or past the selection's end plays on to the last frame (199 to 999). A
// position of 1000 lies past the last frame, 999, so it is ignored. With an empty selection (300,
// 300), Play covers the whole sound or starts at the position.
INSTANTIATE_TEST_SUITE_P(OneThousandFrames, PlayRanges,
    ::testing::Values(PlayCase { "RangeAfterStop", 100, 199, -1, 100, 199 },
        PlayCase { "RangeFromInsideIt", 100, 199, 150, 150, 199 },
        PlayCase { "RangeFromBeforeIt", 100, 199, 50, 50, 199 },
        PlayCase { "RangeFromItsEnd", 100, 199, 199, 199, 999 },
        PlayCase { "RangeFromPastIt", 100, 199, 500, 500, 999 },
        PlayCase { "RangeWithThePositionPastTheSound", 100, 199, 1000, 100, 199 },
        PlayCase { "NoRangeAfterStop", 300, 300, -1, 0, 999 },
        PlayCase { "NoRangeFromThePosition", 300, 300, 400, 400, 999 },
        PlayCase { "NoRangeWithThePositionPastTheSound", 300, 300, 1000, 0, 999 }),
    [](const ::testing::TestParamInfo<PlayCase> &rowInfo) { return rowInfo.param.pszName; });

TEST_F(TrackEditFrameZoom, TheRulerSeeksWhilePlayingAndStoresThePositionOtherwise)
{
    // 10 frames per pixel.
    TestFrame &frame = OpenPlayable(10001);
    ZWaver &waver = frame.GetWaver();
    frame.actPlayExecute();
    ASSERT_EQ(LastPlay(), TRange(0, 10000));

    // 10,001 frames on 1,000 pixels gives 10 frames per pixel, so x = 200 maps to frame 2000.
    QTest::mousePress(frame.TimeScale(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    EXPECT_EQ(frame.m_nSeekPos, 2000) << "the red line jumps to the mouse";
    QTest::mouseMove(frame.TimeScale(), QPoint(300, 10));
    EXPECT_EQ(frame.m_nSeekPos, 3000);
    EXPECT_EQ(LastPlay(), TRange(0, 10000)) << "no seek yet";
    // Seeking happens only on release, at the release point: x = 400 plays from 4000 to the end,
    // and the seek line is cleared to -1.
    QTest::mouseRelease(frame.TimeScale(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 10));
    EXPECT_EQ(frame.m_nSeekPos, -1);
    EXPECT_EQ(LastPlay(), TRange(4000, 10000));

    frame.actStopExecute();
    player.ClearCalls();
    // Once stopped, a click only moves the position; the next Play starts from 5000.
    QTest::mouseClick(frame.TimeScale(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 10));
    EXPECT_FALSE(LastPlay().has_value()) << "stopped: the position waits for Play";
    EXPECT_EQ(waver.GetWavePosition(), 5000);
    frame.actPlayExecute();
    EXPECT_EQ(LastPlay(), TRange(5000, 10000));
}

} // namespace
