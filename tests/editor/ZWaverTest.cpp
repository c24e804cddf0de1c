/*
 * Checks ZWaver, a Qt object that drives one playback device through a Player, against
 * MemoryPlayer. MemoryPlayer records every call, holds files with frame counts, and advances
 * playback only when the test calls Advance. Each fixture test opens the registered track with
 * SetWaveFile, then drives Play, Pause, Stop, SetWavePosition and UpdateStatus. It checks the
 * mode, position and volume, the calls that reached the player, and the order of OnMode,
 * OnPosition, OnVolume and OnError signals captured by an EventLog. Alias tests run in child
 * processes, and parameterized tables check the volume word written and the percentage read back.
 */
#include "editor/ZWaver.h"

#include "platform/audio/PlayerError.h"
#include "platform/memory/MemoryPlayer.h"

#include <QEventLoop>
#include <QTimer>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Kind = MemoryPlayer::Call::Kind;

// The path contains a space, and the test expects it to reach the player's Open call unchanged.
const QString s_strTrack = QStringLiteral("/tracks/Track 001.wav");
constexpr int64_t s_nTrackLength = 1000;

// What a ZWaver reported, in order.
struct EventLog
{
    // Each lambda reads the sender's state at the moment the signal fires, so the log shows the
    // order of signals and the values current at each one. Modes print as numbers: the tests
    // expect 0 for zmNotReady, 2 for zmPlaying and 3 for zmStopped.
    explicit EventLog(ZWaver &waver)
    {
        QObject::connect(&waver, &ZWaver::OnMode, &m_context, [this](ZWaver *pSender) {
            vEvents.push_back("mode " + std::to_string(pSender->GetMode()));
        });
        QObject::connect(&waver, &ZWaver::OnPosition, &m_context, [this](ZWaver *pSender) {
            vEvents.push_back("position " + std::to_string(pSender->GetWavePosition()));
        });
        QObject::connect(&waver, &ZWaver::OnVolume, &m_context, [this](ZWaver *pSender) {
            vEvents.push_back("volume " + std::to_string(pSender->GetVolume()));
        });
        QObject::connect(&waver, &ZWaver::OnError, &m_context,
            [this](ZWaver *, quint32 dwError, const QString &strErrorMsg) {
                vEvents.push_back(
                    "error " + std::to_string(dwError) + " " + strErrorMsg.toStdString());
            });
    }
    std::vector<std::string> vEvents;
    // Declared after vEvents, so it is destroyed first and ends the connections before the vector
    // they write to is gone.
    QObject m_context; // ends the connections with the log
};

class ZWaverTest : public ::testing::Test
{
protected:
    // Only this 1000-frame track is registered, so any other path fails to open.
    ZWaverTest() { m_player.AddFile(s_strTrack.toStdString(), s_nTrackLength); }

    // The calls of one kind that reached the devices, as "from to" pairs or aliases.
    std::vector<std::string> Plays() const
    {
        // Keeps only the Play calls, each written as "from to".
        std::vector<std::string> vPlays;
        for (const MemoryPlayer::Call &call : m_player.Calls())
            if (call.kind == Kind::Play)
                vPlays.push_back(std::to_string(call.nFrom) + " " + std::to_string(call.nTo));
        return vPlays;
    }

    // Declared before m_waver, so the player is built first and destroyed last; the ZWaver
    // destructor still calls it, as DestructionClosesTheDevice shows.
    MemoryPlayer m_player; // outlives m_waver
    ZWaver m_waver { m_player };
};

TEST_F(ZWaverTest, StartsWithoutDevice)
{
    // Before any file is opened, the position is -1, the volume reads 500 and the update interval
    // is 200. The interval is also reachable through the Qt property named UpdateInterval.
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmNotReady);
    EXPECT_EQ(m_waver.GetWavePosition(), -1);
    EXPECT_EQ(m_waver.GetWaveLength(), 0);
    EXPECT_FALSE(m_waver.GetReadyToPlay());
    EXPECT_EQ(m_waver.GetVolume(), 500);
    EXPECT_EQ(m_waver.GetUpdateInterval(), 200u);
    m_waver.SetUpdateInterval(50);
    EXPECT_EQ(m_waver.property("UpdateInterval").toUInt(), 50u);
}

TEST_F(ZWaverTest, OpeningStopsAtMinusOneAndReportsModeAndVolumeOnce)
{
    EventLog log(m_waver);
    // Opening reports mode 3 and then the device volume of 100, but no position event, since the
    // position stays at -1.
    m_waver.SetWaveFile(s_strTrack);

    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmStopped);
    EXPECT_TRUE(m_waver.GetReadyToPlay());
    EXPECT_EQ(m_waver.GetWavePosition(), -1);
    EXPECT_EQ(m_waver.GetWaveLength(), s_nTrackLength);
    EXPECT_EQ(log.vEvents, (std::vector<std::string> { "mode 3", "volume 100" }));
    ASSERT_EQ(m_player.Calls().size(), 1u);
    EXPECT_EQ(m_player.Calls()[0].kind, Kind::Open);
    EXPECT_EQ(m_player.Calls()[0].strPath, "/tracks/Track 001.wav");
}

TEST_F(ZWaverTest, OpeningThePathAlreadyOpenSendsNothing)
{
    m_waver.SetWaveFile(s_strTrack);
    m_player.ClearCalls();
    // A second SetWaveFile with the same path sends no call and leaves a single alias open.
    m_waver.SetWaveFile(s_strTrack);
    EXPECT_TRUE(m_player.Calls().empty());
    EXPECT_EQ(m_player.OpenAliases().size(), 1u);
}

TEST_F(ZWaverTest, NegativeStartPlaysTheWholeFile)
{
    m_waver.SetWaveFile(s_strTrack);
    // A negative start is sent to the device as 0, with -1 as the end.
    m_waver.Play(-5, -1);
    EXPECT_EQ(Plays(), (std::vector<std::string> { "0 -1" }));
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmPlaying);
}

TEST_F(ZWaverTest, RangePlayedToItsEndGivesMinusOneAndStopped)
{
    m_waver.SetWaveFile(s_strTrack);
    EventLog log(m_waver);
    m_waver.Play(100, 199);

    // The end frame is included: 99 frames on, frame 199 is still to be heard.
    m_player.Advance(99);
    // The update reports position 199 first. After the next frame it reports position -1 before
    // mode 3.
    m_waver.UpdateStatus();
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmPlaying);
    EXPECT_EQ(m_waver.GetWavePosition(), 199);

    m_player.Advance(1);
    m_waver.UpdateStatus();
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmStopped);
    EXPECT_EQ(m_waver.GetWavePosition(), -1);
    EXPECT_EQ(log.vEvents,
        (std::vector<std::string> { "mode 2", "position 199", "position -1", "mode 3" }));
}

TEST_F(ZWaverTest, PauseAndResumeKeepTheEndOfTheFirstPlay)
{
    m_waver.SetWaveFile(s_strTrack);
    // After 200 frames the position is 300. Pausing keeps it there, and resuming sends a new Play
    // from 300 that keeps the first play's end at 900. Advancing 601 more frames passes frame 900,
    // so the track is stopped at -1.
    m_waver.Play(100, 900);
    m_player.Advance(200);
    m_waver.UpdateStatus();

    m_waver.Pause();
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmPaused);
    EXPECT_EQ(m_waver.GetWavePosition(), 300);
    m_player.Advance(50); // a paused device does not move
    m_waver.UpdateStatus();
    EXPECT_EQ(m_waver.GetWavePosition(), 300);

    m_waver.Pause();
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmPlaying);
    EXPECT_EQ(Plays(), (std::vector<std::string> { "100 900", "300 900" }));

    m_player.Advance(601);
    m_waver.UpdateStatus();
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmStopped);
    EXPECT_EQ(m_waver.GetWavePosition(), -1);
}

TEST_F(ZWaverTest, ResumeAfterPlayToTheEndPlaysToTheEnd)
{
    m_waver.SetWaveFile(s_strTrack);
    // An end of -1 is also kept across pause and resume, so the new Play runs from 10 to -1.
    m_waver.Play(0, -1);
    m_player.Advance(10);
    m_waver.UpdateStatus();
    m_waver.Pause();
    m_waver.Pause();
    EXPECT_EQ(Plays(), (std::vector<std::string> { "0 -1", "10 -1" }));
}

TEST_F(ZWaverTest, PauseDoesNothingWhenStopped)
{
    m_waver.SetWaveFile(s_strTrack);
    m_player.ClearCalls();
    // Pause in the stopped mode sends nothing to the player.
    m_waver.Pause();
    EXPECT_TRUE(m_player.Calls().empty());
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmStopped);
}

TEST_F(ZWaverTest, StopGivesMinusOneAndStopped)
{
    m_waver.SetWaveFile(s_strTrack);
    m_waver.Play(0, -1);
    m_player.Advance(10);
    // Stop is expected to be the last call sent to the player, and it resets the position to -1
    // without waiting for UpdateStatus.
    m_waver.Stop();
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmStopped);
    EXPECT_EQ(m_waver.GetWavePosition(), -1);
    EXPECT_EQ(m_player.Calls().back().kind, Kind::Stop);
}

TEST_F(ZWaverTest, SeekingWhileStoppedFiresOnePositionEventAndTellsNoDevice)
{
    m_waver.SetWaveFile(s_strTrack);
    m_player.ClearCalls();
    EventLog log(m_waver);

    // While stopped, a seek only stores the position. Repeating the same position emits nothing
    // more, and a later Play starts from the stored 400.
    m_waver.SetWavePosition(400);
    m_waver.SetWavePosition(400);
    EXPECT_EQ(log.vEvents, (std::vector<std::string> { "position 400" }));
    EXPECT_TRUE(m_player.Calls().empty());
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmStopped);

    m_waver.Play(m_waver.GetWavePosition(), -1);
    EXPECT_EQ(Plays(), (std::vector<std::string> { "400 -1" }));
}

TEST_F(ZWaverTest, SeekingWhilePlayingARangeStaysInTheRangeOrPlaysToTheEnd)
{
    m_waver.SetWaveFile(s_strTrack);
    m_waver.Play(0, 99);
    // A seek to 50, inside the playing range 0..99, replays 50..99. A seek to 500, outside that
    // range, plays 500 to the end with -1.
    m_waver.SetWavePosition(50);
    m_waver.SetWavePosition(500);
    EXPECT_EQ(Plays(), (std::vector<std::string> { "0 99", "50 99", "500 -1" }));
    EXPECT_EQ(m_waver.GetWavePosition(), 500);
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmPlaying);
}

TEST_F(ZWaverTest, StartAtOrPastTheEndStopsAtOnceWithoutError)
{
    m_waver.SetWaveFile(s_strTrack);
    EventLog log(m_waver);
    // A start equal to the frame count leaves the mode stopped at -1. Nothing changes, so no
    // signal fires.
    m_waver.Play(s_nTrackLength, -1);
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmStopped);
    EXPECT_EQ(m_waver.GetWavePosition(), -1);
    EXPECT_TRUE(log.vEvents.empty());
}

TEST_F(ZWaverTest, MissingFileReportsItsErrorAndLeavesNoDevice)
{
    EventLog log(m_waver);
    // A failed open emits error 1001 with its text, then position -1 and volume 100. Afterwards,
    // with no device, Play, Stop, Pause and SetWavePosition send nothing to the player.
    m_waver.SetWaveFile(QStringLiteral("/tracks/missing.wav"));
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmNotReady);
    EXPECT_FALSE(m_waver.GetReadyToPlay());
    EXPECT_TRUE(m_player.OpenAliases().empty());

    m_player.ClearCalls();
    m_waver.Play(0, -1);
    m_waver.Stop();
    m_waver.Pause();
    m_waver.SetWavePosition(10);
    EXPECT_TRUE(m_player.Calls().empty());
    EXPECT_EQ(log.vEvents,
        (std::vector<std::string> {
            "error 1001 The sound file could not be opened.", "position -1", "volume 100" }));
}

TEST_F(ZWaverTest, DeviceFailureOnPlayReportsItsText)
{
    m_waver.SetWaveFile(s_strTrack);
    // SetPlayError makes the next Play fail. The mode stays stopped, and the only signal is error
    // 1003 with its text, with no mode event.
    m_player.SetPlayError(PlayerError::DeviceNotOpened);
    EventLog log(m_waver);
    m_waver.Play(0, -1);
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmStopped);
    EXPECT_EQ(log.vEvents,
        (std::vector<std::string> { "error 1003 The sound device could not be opened." }));
}

TEST_F(ZWaverTest, ClosingGivesNotReadyAndFreesTheAlias)
{
    m_waver.SetWaveFile(s_strTrack);
    m_waver.Play(0, -1);
    m_player.Advance(10);
    m_waver.UpdateStatus();
    EventLog log(m_waver);

    // An empty path closes the device, which is the last call sent. It reports position -1 and
    // then mode 0, and leaves no alias open.
    m_waver.SetWaveFile(QString());
    EXPECT_EQ(m_waver.GetMode(), ZWaver::zmNotReady);
    EXPECT_EQ(m_waver.GetWavePosition(), -1);
    EXPECT_EQ(m_waver.GetWaveLength(), 0);
    EXPECT_TRUE(m_player.OpenAliases().empty());
    EXPECT_EQ(m_player.Calls().back().kind, Kind::Close);
    EXPECT_EQ(log.vEvents, (std::vector<std::string> { "position -1", "mode 0" }));
}

TEST_F(ZWaverTest, DestructionClosesTheDevice)
{
    {
        // Leaving the scope destroys the ZWaver, which is expected to close its alias.
        ZWaver waver(m_player);
        waver.SetWaveFile(s_strTrack);
        EXPECT_EQ(m_player.OpenAliases().size(), 1u);
    }
    EXPECT_TRUE(m_player.OpenAliases().empty());
}

TEST_F(ZWaverTest, TheTimerPolls)
{
    // A 1 ms interval lets ZWaver's own timer call the status update. The local event loop runs
    // until the first OnPosition, which is expected to carry the 123 frames already advanced.
    m_waver.SetUpdateInterval(1);
    m_waver.SetWaveFile(s_strTrack);
    m_waver.Play(0, -1);
    m_player.Advance(123);

    QEventLoop loop;
    int64_t nSeen = -2;
    QObject::connect(&m_waver, &ZWaver::OnPosition, &loop, [&](ZWaver *pSender) {
        nSeen = pSender->GetWavePosition();
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // only against a hang
    loop.exec();
    EXPECT_EQ(nSeen, 123);
}

// Aliases count up across the whole process, so these run in a fresh process of their own.
class ZWaverAliasTest : public ::testing::Test
{
protected:
    // The threadsafe death-test style runs each EXPECT_EXIT body in a freshly started copy of the
    // test binary, so alias numbering there starts from the beginning.
    ZWaverAliasTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // Brackets each alias so the expected regex matches both the aliases and their exact order.
    static std::string Joined(const std::vector<std::string> &vAliases)
    {
        std::string strJoined;
        for (const std::string &strAlias : vAliases)
            strJoined += "[" + strAlias + "]";
        return strJoined;
    }

    // EXPECT_EXIT checks the child's exit code and matches the regex against its stderr, so the
    // result is printed there in angle brackets and the child exits with 0.
    static void PrintAndExit(const std::string &strText)
    {
        std::fprintf(stderr, "<%s>", strText.c_str());
        std::fflush(stderr);
        std::exit(0);
    }
};

// Two ZWavers opening in turn are expected to get ZWaver1 and ZWaver2.
TEST_F(ZWaverAliasTest, TwoPlayersGetZWaver1AndZWaver2)
{
    EXPECT_EXIT(
        {
            std::string strAliases;
            {
                MemoryPlayer player;
                player.AddFile("a.wav", 10);
                player.AddFile("b.wav", 10);
                ZWaver first(player);
                ZWaver second(player);
                first.SetWaveFile(QStringLiteral("a.wav"));
                second.SetWaveFile(QStringLiteral("b.wav"));
                strAliases = Joined(player.OpenAliases());
            }
            PrintAndExit(strAliases);
        },
        ::testing::ExitedWithCode(0), "<\\[ZWaver1\\]\\[ZWaver2\\]>");
}

// The failed open of missing.wav still uses up ZWaver1. ZWaver2 is already open under another
// owner, so the second ZWaver skips it and gets ZWaver3. Reopening the first ZWaver then gives
// ZWaver4.
TEST_F(ZWaverAliasTest, AnAliasInUseIsSkippedAndEveryTryCounts)
{
    EXPECT_EXIT(
        {
            std::string strAliases;
            {
                MemoryPlayer player;
                player.AddFile("a.wav", 10);
                const Player::OpenResult foreign = player.Open("a.wav", "ZWaver2");
                ZWaver first(player);
                ZWaver second(player);
                first.SetWaveFile(QStringLiteral("missing.wav")); // tries ZWaver1 and fails
                second.SetWaveFile(QStringLiteral("a.wav")); // ZWaver2 is taken
                first.SetWaveFile(QStringLiteral("a.wav"));
                strAliases = Joined(player.OpenAliases());
            }
            PrintAndExit(strAliases);
        },
        ::testing::ExitedWithCode(0), "<\\[ZWaver2\\]\\[ZWaver3\\]\\[ZWaver4\\]>");
}

// A percent passed to SetVolume, the 32-bit word expected at the player, and the percent expected
// back from GetVolume.
struct VolumeSetRow
{
    const char *szName;
    int32_t nPercent;
    uint32_t dwWord;
    int32_t nReadBack;
    friend void PrintTo(const VolumeSetRow &row, std::ostream *pOut) { *pOut << row.szName; }
};

class ZWaverVolumeSetTest : public ZWaverTest, public ::testing::WithParamInterface<VolumeSetRow>
{ };

TEST_P(ZWaverVolumeSetTest, SetsBothChannelsAndReadsBack)
{
    const VolumeSetRow &row = GetParam();
    // For 75 percent, 75 × 655.35 = 49151.25 truncates to 49151, which is 0xBFFF in each half.
    // Values above 100 are held at 100 and negative values at 0.
    m_waver.SetVolume(row.nPercent);
    ASSERT_TRUE(m_player.GetVolume().has_value());
    EXPECT_EQ(m_player.GetVolume()->dwVolume, row.dwWord);
    EXPECT_EQ(m_waver.GetVolume(), row.nReadBack);
}

// Words worked by hand: trunc(percent × 655.35) in each half.
INSTANTIATE_TEST_SUITE_P(Rows, ZWaverVolumeSetTest,
    ::testing::Values(VolumeSetRow { "Percent75", 75, 0xBFFFBFFF, 75 },
        VolumeSetRow { "Percent0", 0, 0x00000000, 0 },
        VolumeSetRow { "Percent1", 1, 0x028F028F, 1 },
        VolumeSetRow { "Percent50", 50, 0x7FFF7FFF, 50 },
        VolumeSetRow { "Percent20", 20, 0x33333333, 20 },
        VolumeSetRow { "Percent100", 100, 0xFFFFFFFF, 100 },
        VolumeSetRow { "Above100HeldAtFull", 101, 0xFFFFFFFF, 100 },
        VolumeSetRow { "NegativeHeldAtSilence", -5, 0x00000000, 0 }),
    [](const ::testing::TestParamInfo<VolumeSetRow> &row) { return row.param.szName; });

// A channel count and the device volume word, with the percent GetVolume is expected to report
// after UpdateStatus.
struct VolumeReadRow
{
    const char *szName;
    int nChannels;
    uint32_t dwWord;
    int32_t nPercent;
    friend void PrintTo(const VolumeReadRow &row, std::ostream *pOut) { *pOut << row.szName; }
};

class ZWaverVolumeReadTest : public ZWaverTest, public ::testing::WithParamInterface<VolumeReadRow>
{ };

TEST_P(ZWaverVolumeReadTest, ReadsTheDeviceVolumeAsPercent)
{
    const VolumeReadRow &row = GetParam();
    // In StereoMeanRoundsUp the low word 0xFFFF is 100 percent and 0x051E is 1310 / 655.35 ≈ 2.0
    // percent; their mean of 51.0 plus 0.5 truncates to 51. In StereoMeanRoundsDown, 0x028F is
    // 655, about 1.0 percent, and 50.5 + 0.5 truncates to 50. Mono reads only the low word: 0x7FFF
    // is 32767 / 655.35 ≈ 49.9999, which becomes 50.
    m_player.SetChannels(row.nChannels);
    m_player.SetVolume(row.dwWord);
    m_waver.UpdateStatus();
    EXPECT_EQ(m_waver.GetVolume(), row.nPercent);
}

// Percentages worked by hand: the mean of both channels' percent, plus 0.5, truncated.
INSTANTIATE_TEST_SUITE_P(Rows, ZWaverVolumeReadTest,
    ::testing::Values(VolumeReadRow { "StereoLeftOnly", 2, 0x0000FFFF, 50 },
        VolumeReadRow { "StereoRightOnly", 2, 0xFFFF0000, 50 },
        VolumeReadRow { "StereoMeanRoundsUp", 2, 0x051EFFFF, 51 },
        VolumeReadRow { "StereoMeanRoundsDown", 2, 0x028FFFFF, 50 },
        VolumeReadRow { "MonoUsesTheLowWord", 1, 0x0000FFFF, 100 },
        VolumeReadRow { "MonoIgnoresTheHighWord", 1, 0xFFFF0000, 0 },
        VolumeReadRow { "MonoHalf", 1, 0x00007FFF, 50 }),
    [](const ::testing::TestParamInfo<VolumeReadRow> &row) { return row.param.szName; });

TEST_F(ZWaverTest, VolumeThatCannotBeReadKeepsItsValue)
{
    // When the device volume cannot be read, opening keeps the start value of 500 and emits no
    // volume event.
    m_player.SetVolumeReadable(false);
    EventLog log(m_waver);
    m_waver.SetWaveFile(s_strTrack);
    EXPECT_EQ(m_waver.GetVolume(), 500);
    EXPECT_EQ(log.vEvents, (std::vector<std::string> { "mode 3" }));
}

TEST_F(ZWaverTest, VolumeChangedElsewhereIsReportedOnce)
{
    // This first update happens before the log connects, so only the later change is seen. Of the
    // two updates after the player's volume changes, only the first reports 50.
    m_waver.UpdateStatus();
    EventLog log(m_waver);
    m_player.SetVolume(0x7FFF7FFF);
    m_waver.UpdateStatus();
    m_waver.UpdateStatus();
    EXPECT_EQ(log.vEvents, (std::vector<std::string> { "volume 50" }));
}

} // namespace
