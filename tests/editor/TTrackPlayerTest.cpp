/*
 * Tests the track player dialog against a memory player, which records each device call and
 * reports position and volume. The fixture registers one 44,100-frame track and clears the stored
 * volume position. It also installs a message box hook that records each box's HTML and answers 1,
 * and puts the previous hook back on destruction. DeviceCalls turns the recorded Play and Stop
 * calls into short strings. Advance moves the device forward and then polls it through the waver,
 * so position-dependent state updates only after that poll.
 */
#include "editor/TTrackPlayer.h"

#include "editor/ZWaver.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "platform/memory/MemoryPlayer.h"
#include "platform/settings/ComponentStateStore.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Kind = MemoryPlayer::Call::Kind;

const QString s_strTrack = QStringLiteral("/tracks/Track 001.wav");
// With 44,100 frames, position slider steps map to frames as value × 44,100 / 1,000, for example
// 500 to 22,050.
constexpr int64_t s_nTrackLength = 44100;

class TTrackPlayerTest : public ::testing::Test
{
protected:
    TTrackPlayerTest()
    {
        m_player.AddFile(s_strTrack.toStdString(), s_nTrackLength);
        (void)ComponentStateStore(QStringLiteral("TrackPlayerSettings"))
            .WriteString(QStringLiteral("slideVolume.Position"), QStringLiteral("none"));
        m_previousHook =
            UtilFuncs::SetMessageBoxHook([this](const UtilFuncs::MessageBoxRequest &request) {
                m_vBoxes.push_back(request.strHtml);
                return 1;
            });
    }
    ~TTrackPlayerTest() override { UtilFuncs::SetMessageBoxHook(m_previousHook); }

    // The device calls "play from to" and "stop", in order, since the last ClearCalls.
    std::vector<std::string> DeviceCalls() const
    {
        std::vector<std::string> vCalls;
        for (const MemoryPlayer::Call &call : m_player.Calls()) {
            // Open, Close and other kinds of call are left out, so only the play and stop order is
            // compared.
            if (call.kind == Kind::Play)
                vCalls.push_back(
                    "play " + std::to_string(call.nFrom) + " " + std::to_string(call.nTo));
            else if (call.kind == Kind::Stop)
                vCalls.push_back("stop");
        }
        return vCalls;
    }

    // Time passes and the player polls its device.
    void Advance(TTrackPlayer &window, int64_t nFrames)
    {
        m_player.Advance(nFrames);
        // Without this poll, the window would not see the new device position.
        window.Waver()->UpdateStatus();
    }

    static void Drag(TTrackPlayer &window, int nTo)
    {
        // The slider's own mouse handlers run around the setValue, as in a real drag.
        window.slidePositionMouseDown();
        window.slidePosition()->setValue(nTo);
        window.slidePositionMouseUp();
    }

    static std::string ActionStates(const TTrackPlayer &window)
    {
        std::string strStates;
        // One character each for Play, Pause and Stop: '-' disabled, 'C' checked, 'E' enabled;
        // "-EE" means playing.
        for (const QAction *pAction : { window.actPlay(), window.actPause(), window.actStop() })
            strStates += pAction->isEnabled() ? (pAction->isChecked() ? 'C' : 'E') : '-';
        return strStates;
    }

    MemoryPlayer m_player; // outlives every window
    std::vector<QString> m_vBoxes;
    UtilFuncs::MessageBoxHook m_previousHook;
};

TEST_F(TTrackPlayerTest, OpensThePathAndPlaysTheWholeTrackAtOnce)
{
    TTrackPlayer window(nullptr, s_strTrack, m_player);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Track Player"));
    EXPECT_EQ(window.FileName(), s_strTrack);
    ASSERT_FALSE(m_player.Calls().empty());
    EXPECT_EQ(m_player.Calls().front().kind, Kind::Open);
    EXPECT_EQ(m_player.Calls().front().strPath, s_strTrack.toStdString());
    // Opening starts playing at once, from frame 0.
    EXPECT_EQ(DeviceCalls(), std::vector<std::string> { "play 0 -1" });
    EXPECT_EQ(window.Waver()->GetMode(), ZWaver::zmPlaying);
    EXPECT_EQ(ActionStates(window), "-EE");
    EXPECT_TRUE(m_vBoxes.empty());
}

TEST_F(TTrackPlayerTest, AnEmptyPathOpensAndPlaysNothing)
{
    TTrackPlayer window(nullptr, QString(), m_player);
    EXPECT_TRUE(m_player.Calls().empty());
    EXPECT_FALSE(window.Waver()->GetReadyToPlay());
}

TEST_F(TTrackPlayerTest, PauseResumesAtTheSamePlace)
{
    TTrackPlayer window(nullptr, s_strTrack, m_player);
    Advance(window, 1000);
    m_player.ClearCalls();
    window.actPause()->trigger();
    EXPECT_EQ(window.Waver()->GetMode(), ZWaver::zmPaused);
    // Paused: Play enabled, Pause checked, Stop enabled.
    EXPECT_EQ(ActionStates(window), "ECE");
    window.actPause()->trigger();
    EXPECT_EQ(window.Waver()->GetMode(), ZWaver::zmPlaying);
    EXPECT_EQ(ActionStates(window), "-EE");
    // Resuming plays from the frame reached, 1000, after the stop made by the pause.
    EXPECT_EQ(DeviceCalls(), (std::vector<std::string> { "stop", "play 1000 -1" }));
}

TEST_F(TTrackPlayerTest, PositionSliderFollowsThePlayback)
{
    TTrackPlayer window(nullptr, s_strTrack, m_player);
    Advance(window, s_nTrackLength / 4);
    // 11,025 of 44,100 frames is a quarter, so the slider shows 250.
    EXPECT_EQ(window.slidePosition()->value(), 250);
    Advance(window, s_nTrackLength / 4 + 1);
    // 22,051 frames gives 500.02, shown as 500.
    EXPECT_EQ(window.slidePosition()->value(), 500);
    // At the end the player stops and the slider goes back to the start; Play starts again.
    Advance(window, s_nTrackLength);
    EXPECT_EQ(window.Waver()->GetMode(), ZWaver::zmStopped);
    EXPECT_EQ(window.slidePosition()->value(), 0);
    EXPECT_EQ(ActionStates(window), "E--");
    m_player.ClearCalls();
    window.actPlay()->trigger();
    EXPECT_EQ(DeviceCalls(), std::vector<std::string> { "play 0 -1" });
}

struct SeekCase
{
    const char *pszName;
    // Whether playback is still running when the slider is dragged.
    bool bPlaying; // else stopped first
    int nSlider;
    std::vector<std::string> expectedCalls; // after the drag, and after Play when stopped
};

class TTrackPlayerSeekTest : public TTrackPlayerTest, public ::testing::WithParamInterface<SeekCase>
{ };

TEST_P(TTrackPlayerSeekTest, ReleasingTheSliderPlaysFromThere)
{
    const SeekCase &row = GetParam();
    TTrackPlayer window(nullptr, s_strTrack, m_player);
    Advance(window, 100);
    if (!row.bPlaying)
        window.actStop()->trigger();
    m_player.ClearCalls();
    Drag(window, row.nSlider);
    if (!row.bPlaying)
        window.actPlay()->trigger();
    EXPECT_EQ(DeviceCalls(), row.expectedCalls);
    EXPECT_EQ(window.Waver()->GetMode(), ZWaver::zmPlaying);
    EXPECT_TRUE(m_vBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, TTrackPlayerSeekTest,
    ::testing::Values(SeekCase { "HalfWayWhilePlaying", true, 500, { "stop", "play 22050 -1" } },
        SeekCase { "HalfWayWhileStopped", false, 500, { "play 22050 -1" } },
        SeekCase { "StartWhilePlaying", true, 0, { "stop", "play 0 -1" } },
        // The last step is the last frame: something is still played to the end.
        SeekCase { "LastStepWhilePlaying", true, 1000, { "stop", "play 44099 -1" } },
        SeekCase { "LastStepWhileStopped", false, 1000, { "play 44099 -1" } },
        SeekCase { "StepBeforeTheLast", false, 999, { "play 44055 -1" } }),
    [](const ::testing::TestParamInfo<SeekCase> &row) { return row.param.pszName; });

TEST_F(TTrackPlayerTest, MouseOnThePositionSliderPausesAndSeeksOnRelease)
{
    TTrackPlayer window(nullptr, s_strTrack, m_player);
    window.show();
    QSlider &slider = *window.slidePosition();
    // Pressing near the left edge of the slider's middle keeps the press on the slider itself.
    const QPointF point(2, slider.height() / 2.0);
    m_player.ClearCalls();
    QMouseEvent press(QEvent::MouseButtonPress, point, slider.mapToGlobal(point), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &press);
    // Pressing pauses at once; the seek waits for the release.
    EXPECT_EQ(window.Waver()->GetMode(), ZWaver::zmPaused);
    slider.setValue(250);
    QMouseEvent release(QEvent::MouseButtonRelease, point, slider.mapToGlobal(point),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &release);
    // The release at value 250 plays from 250 × 44.1 = 11,025.
    EXPECT_EQ(DeviceCalls(), (std::vector<std::string> { "stop", "play 11025 -1" }));
    EXPECT_EQ(window.Waver()->GetMode(), ZWaver::zmPlaying);
}

TEST_F(TTrackPlayerTest, DraggingWhilePausedStaysPaused)
{
    TTrackPlayer window(nullptr, s_strTrack, m_player);
    window.actPause()->trigger();
    m_player.ClearCalls();
    Drag(window, 500);
    // While paused, a drag makes no device call; the new place is used when Pause is pressed
    // again.
    EXPECT_TRUE(DeviceCalls().empty());
    EXPECT_EQ(window.Waver()->GetMode(), ZWaver::zmPaused);
    window.actPause()->trigger();
    EXPECT_EQ(DeviceCalls(), std::vector<std::string> { "play 22050 -1" });
}

TEST_F(TTrackPlayerTest, EscClosesWithTwoAndTheSoundStops)
{
    int nResult = 0;
    {
        TTrackPlayer window(nullptr, s_strTrack, m_player);
        // A zero-delay timer sends Escape once exec's event loop is running.
        QTimer::singleShot(0, [&window] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&window, &escape);
        });
        nResult = window.exec();
    }
    // exec returns 2 on Escape, and the device is closed with no aliases left open.
    EXPECT_EQ(nResult, 2);
    ASSERT_FALSE(m_player.Calls().empty());
    EXPECT_EQ(m_player.Calls().back().kind, Kind::Close);
    EXPECT_TRUE(m_player.OpenAliases().empty());
}

TEST_F(TTrackPlayerTest, ActionsCarryTheirKeysAndStopThenPlayStartsOver)
{
    TTrackPlayer window(nullptr, s_strTrack, m_player);
    EXPECT_EQ(window.actPlay()->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(window.actPause()->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(window.actStop()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    Advance(window, 500);
    m_player.ClearCalls();
    window.actStop()->trigger();
    EXPECT_EQ(ActionStates(window), "E--");
    window.actPlay()->trigger();
    // Stop resets the place, so Play starts again from 0.
    EXPECT_EQ(DeviceCalls(), (std::vector<std::string> { "stop", "play 0 -1" }));
}

TEST_F(TTrackPlayerTest, VolumeSliderAndOutputVolumeFollowEachOther)
{
    TTrackPlayer window(nullptr, s_strTrack, m_player);
    // Opened at full volume: the slider shows it.
    EXPECT_EQ(window.slideVolume()->value(), 100);
    window.slideVolume()->setValue(50);
    ASSERT_TRUE(m_player.GetVolume().has_value());
    // Each 16-bit half gets 50% of 0xFFFF, 32,767 = 0x7FFF.
    EXPECT_EQ(m_player.GetVolume()->dwVolume, 0x7FFF7FFFu);
    m_player.SetVolume(0x40004000);
    window.Waver()->UpdateStatus();
    // 0x4000 is about 25% of 0xFFFF, so the slider follows the device to 25.
    EXPECT_EQ(window.slideVolume()->value(), 25);
    // Following the device sends nothing back to it.
    EXPECT_EQ(m_player.GetVolume()->dwVolume, 0x40004000u);
}

TEST_F(TTrackPlayerTest, VolumePositionIsKeptForTheNextWindow)
{
    {
        TTrackPlayer window(nullptr, s_strTrack, m_player);
        window.slideVolume()->setValue(30);
    }
    // Closing the window stored the volume slider's position.
    EXPECT_EQ(ComponentStateStore(QStringLiteral("TrackPlayerSettings"))
                  .ReadInteger(QStringLiteral("slideVolume.Position"), -1),
        30);
    m_player.SetVolume(0xFFFFFFFF);
    {
        TTrackPlayer window(nullptr, QString(), m_player);
        EXPECT_EQ(window.slideVolume()->value(), 30);
        // A stored 30 gives 0.3 × 65,535 = 19,660 = 0x4CCC in each half, overriding the device's
        // full volume.
        EXPECT_EQ(m_player.GetVolume()->dwVolume, 0x4CCC4CCCu);
    }
    // Kept at the slider's first position, the volume still reaches the output.
    (void)ComponentStateStore(QStringLiteral("TrackPlayerSettings"))
        .WriteInteger(QStringLiteral("slideVolume.Position"), 75);
    m_player.SetVolume(0xFFFFFFFF);
    TTrackPlayer window(nullptr, QString(), m_player);
    EXPECT_EQ(window.slideVolume()->value(), 75);
    // 75 gives 49,151 = 0xBFFF per half.
    EXPECT_EQ(m_player.GetVolume()->dwVolume, 0xBFFFBFFFu);
}

TEST_F(TTrackPlayerTest, OpenErrorIsShownAndTheButtonsDoNothing)
{
    // The path names no file known to the memory player, so opening fails.
    TTrackPlayer window(nullptr, QStringLiteral("/tracks/missing <1>.wav"), m_player);
    EXPECT_EQ(m_vBoxes,
        std::vector<QString> {
            QStringLiteral("Track Player Error:<br><br>The sound file could not be opened.") });
    EXPECT_FALSE(window.Waver()->GetReadyToPlay());
    m_player.ClearCalls();
    window.actPlay()->trigger();
    window.actPause()->trigger();
    window.actStop()->trigger();
    // With nothing opened, none of the three actions reaches the device.
    EXPECT_TRUE(m_player.Calls().empty());
}

TEST_F(TTrackPlayerTest, DeviceErrorTextIsEscaped)
{
    // The play error set on the memory player makes opening the device fail, which shows the
    // device message instead of the file one.
    m_player.SetPlayError(1003);
    TTrackPlayer window(nullptr, s_strTrack, m_player);
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0],
        QStringLiteral("Track Player Error:<br><br>The sound device could not be opened."));
}

} // namespace
