/*
 * Runs the audio-CD burn job on WAV tracks against a recorder driven by a plan string, then checks
 * the texts the job posted, the recorder's log lines and the bytes of the resulting image. Each
 * track is cut into blocks of FramesPerBlock frames, and a partial last block is filled out with
 * silence to a whole block. An empty file adds no track, so later files take its number. The tests
 * run the job to its end through Burn, or start it and wait with Start and WaitUntilThreadGone,
 * and most finish with ExpectJobEnded.
 */
#include "burn/TRunBurnAudioCdFromTracks.h"

#include "tests/burn/BurnJobFixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace BurnJobs;

using BurnJobTest = BurnJobFixture;

// Exactly 20 blocks of frames fit one add call; the plan makes a second add call fail, so success
// shows the whole track went in with a single call.
TEST_F(BurnJobTest, TwentyWholeBlocksAreOneTrackAddedInOneCall)
{
    // A second add would fail the disc.
    Plan("fail=add-blocks:2");
    const Bytes vAudio = Audio(FramesPerBlock * 20, 1);
    Burn({ Track("01.wav", vAudio) });

    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    EXPECT_TRUE(Contains(Log(), "track 1 blocks 20"));
    // No block is partial here, so the image is the audio byte for byte, with no silence after it.
    EXPECT_TRUE(Image() == vAudio);
    ExpectJobEnded();
}

// One frame past 20 blocks needs a 21st block and a second add call: with the third call failing
// the burn succeeds, and with the second failing it does not.
TEST_F(BurnJobTest, OneFrameMoreIsTwentyOneBlocksAddedInTwoCalls)
{
    const Bytes vAudio = Audio(FramesPerBlock * 20 + 1, 2);
    const std::string strTrack = Track("01.wav", vAudio);

    // Each run gets its own folder so that its image and log are not mixed with those of the other
    // run.
    UseFolder("two-calls");
    Plan("fail=add-blocks:3");
    Burn({ strTrack });
    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    EXPECT_TRUE(Contains(Log(), "track 1 blocks 21"));
    const Bytes vImage = Image();
    // 20 full blocks plus the block that holds the one extra frame, padded out to BlockSize.
    ASSERT_EQ(vImage.size(), 21 * BlockSize);
    EXPECT_TRUE(vImage == Padded(vAudio)) << "the last block is the one frame and silence";
    ExpectJobEnded();

    // Texts from the first run are dropped so that PopAll sees only the second run's outcome.
    m_vMessages.clear();
    UseFolder("second-call-fails");
    Plan("fail=add-blocks:2");
    Burn({ strTrack });
    EXPECT_EQ(PopAll(), Texts { "Exiting with failure." });
    EXPECT_FALSE(Recorded());
    ExpectJobEnded();
}

// Block counts: 45 blocks and 17 frames round up to 46, 1,000 frames take 2 blocks and exactly 3
// blocks stay 3. The empty second file is skipped, so the 1,000-frame file becomes track 2 and the
// last file becomes track 3.
TEST_F(BurnJobTest, TheImageHoldsEachTracksAudioFollowedBySilence)
{
    const Bytes vFirst = Audio(FramesPerBlock * 45 + 17, 3);
    const Bytes vSecond = Audio(1000, 4);
    const Bytes vThird = Audio(FramesPerBlock * 3, 5);
    Burn({ Track("01.wav", vFirst), Track("02.wav", Bytes()), Track("03.wav", vSecond),
        Track("04.wav", vThird) });

    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    const Lines vLog = Log();
    EXPECT_TRUE(Contains(vLog, "track 1 blocks 46"));
    EXPECT_TRUE(Contains(vLog, "track 2 blocks 2")) << "the empty file adds no track";
    EXPECT_TRUE(Contains(vLog, "track 3 blocks 3"));
    // Four files yield three tracks, so no fourth track line is logged.
    EXPECT_FALSE(Contains(vLog, "track 4 blocks 0"));
    // The expected image is each track padded to whole blocks, in order; vThird is already whole
    // blocks and is appended unpadded.
    Bytes vExpected = Padded(vFirst);
    for (const Bytes &vAudio : { Padded(vSecond), vThird })
        vExpected.insert(vExpected.end(), vAudio.begin(), vAudio.end());
    const Bytes vImage = Image();
    ASSERT_EQ(vImage.size(), vExpected.size());
    EXPECT_TRUE(vImage == vExpected);
    ExpectJobEnded();
}

TEST_F(BurnJobTest, ABadHeaderOnTheSecondTrackEndsTheJobAfterTheFirstTrack)
{
    const std::string strFirst = Track("01.wav", Audio(FramesPerBlock * 2, 6));
    const std::string strSecond = m_temp.file("02.wav");
    Bytes vNotWave = Audio(100, 7);
    // Overwriting the first four bytes of an otherwise valid track makes its header unreadable.
    std::copy_n("RIFX", 4, vNotWave.begin());
    BurnTestFiles::Write(strSecond, vNotWave);
    Burn({ strFirst, strSecond });

    EXPECT_EQ(
        PopAll(), (Texts { "Invalid file format: '" + strSecond + "'", "Exiting with failure." }));
    const Lines vLog = Log();
    // The log must show the first track added and, after it, the master closed, but no line
    // starting with "record": nothing reaches the disc.
    const auto itTrack = std::find(vLog.begin(), vLog.end(), "track 1 blocks 2");
    EXPECT_NE(itTrack, vLog.end()) << "the first track was added";
    EXPECT_NE(std::find(itTrack, vLog.end(), "close"), vLog.end()) << "the master was closed";
    EXPECT_EQ(std::count_if(vLog.begin(), vLog.end(),
                  [](const std::string &strLine) { return strLine.starts_with("record"); }),
        0);
    // The status keeps the count of both files and stops at track 1.
    EXPECT_EQ(m_pStatus->GetCurrentTrack(), 1);
    EXPECT_EQ(m_pStatus->GetTrackCount(), 2);
    ExpectJobEnded();
}

TEST_F(BurnJobTest, AMissingTrackFileIsReportedAndNothingIsRecorded)
{
    const std::string strMissing = m_temp.file("02.wav");
    Burn({ Track("01.wav", Audio(FramesPerBlock, 8)), strMissing });

    EXPECT_EQ(
        PopAll(), (Texts { "Error opening file: '" + strMissing + "'", "Exiting with failure." }));
    EXPECT_FALSE(Recorded());
    // Even when a file cannot be opened, the master is still closed.
    EXPECT_TRUE(Contains(Log(), "close"));
    ExpectJobEnded();
}

TEST_F(BurnJobTest, TheWriteSpeedIsTheRequestUnlessThatIsZeroOrAboveTheMaximum)
{
    // Each row gives the requested speed, the recorder's maximum and the speed the job must
    // choose: 0 takes the maximum 24, 8 stays 8, and 32 is cut to 24.
    const struct
    {
        std::int32_t nRequested;
        std::int32_t nMaximum;
        std::int32_t nExpected;
    } rows[] = { { 0, 24, 24 }, { 8, 24, 8 }, { 32, 24, 24 } };
    const std::string strTrack = Track("01.wav", Audio(FramesPerBlock, 9));
    int nRow = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.nRequested);
        // Each row runs in a fresh folder and, below, with cleared messages, so the checks see
        // only that row's run.
        UseFolder("row" + std::to_string(++nRow));
        ::setenv("KORVANTEL_IMAGE_RECORDER_MAX_SPEED", std::to_string(row.nMaximum).c_str(), 1);
        m_vMessages.clear();
        Burn({ strTrack }, row.nRequested);
        EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
        // The chosen speed is checked both in the status and in the recorder's log.
        EXPECT_EQ(m_pStatus->GetWriteSpeed(), row.nExpected);
        EXPECT_TRUE(Contains(Log(), "speed " + std::to_string(row.nExpected)));
        ExpectJobEnded();
    }
}

TEST_F(BurnJobTest, EveryWayOutEndsTheJobOnceAtStateZero)
{
    const std::string strTrack = Track("01.wav", Audio(FramesPerBlock * 2, 10));
    const std::string strEmpty = Track("02.wav", Bytes());
    // Each row pairs a plan with the tracks to burn and the exact texts expected; an empty list
    // means the job posts no text at all.
    const struct
    {
        const char *pName;
        const char *pPlan;
        std::vector<std::string> vTracks;
        Texts vTexts;
    } rows[] = {
        { "no disc master", "no-master", { strTrack },
            { "Try using MMC.", "IMAPI is not available on this system." } },
        { "open fails", "fail=open", { strTrack }, {} },
        { "format fails", "fail=format", { strTrack }, {} },
        { "block size 0", "block-size=0", { strTrack },
            { "Unable to get CDR device Block Size.", "Exiting with failure." } },
        { "no recorder", "no-recorder", { strTrack },
            { "Unable to select the active CDR device.", "Exiting with failure." } },
        { "recorders not listed", "fail=recorders", { strTrack },
            { "Unable to select the active CDR device.", "Exiting with failure." } },
        { "completion code", "complete=0x8004020F", { strTrack },
            { "There is no media in the active disc recorder.", "Exiting with failure." } },
        { "completion code without a text", "complete=0x80004005", { strTrack },
            { "Exiting with failure." } },
        { "track not created", "fail=create-track", { strTrack }, { "Exiting with failure." } },
        { "blocks refused", "fail=add-blocks", { strTrack }, { "Exiting with failure." } },
        { "track not closed", "fail=close-track", { strTrack },
            { "The audio track is currently open. Close the currently open track before "
              "recording the disc.",
                "Exiting with failure." } },
        { "no property set", "fail=properties", { strTrack }, { "Exiting with success." } },
        { "speed refused", "fail=set-properties", { strTrack }, { "Exiting with success." } },
        { "no tracks", "", {}, {} },
        { "only empty tracks", "", { strEmpty, strEmpty }, {} },
    };
    // Each row must end the job, whether with success, failure or no text, as ExpectJobEnded
    // checks.
    int nRow = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pName);
        UseFolder("row" + std::to_string(++nRow));
        Plan(row.pPlan);
        m_vMessages.clear();
        Burn(row.vTracks);
        EXPECT_EQ(PopAll(), row.vTexts);
        ExpectJobEnded();
    }
}

TEST_F(BurnJobTest, AnUnknownDeviceIdSelectsNoRecorder)
{
    // Appending "/other" to the fixture's device id gives an id that matches no recorder.
    Start({ Track("01.wav", Audio(FramesPerBlock, 11)) }, 0, DeviceId() + "/other");
    WaitUntilThreadGone();
    EXPECT_EQ(
        PopAll(), (Texts { "Unable to select the active CDR device.", "Exiting with failure." }));
    EXPECT_FALSE(Recorded());
    ExpectJobEnded();
}

TEST_F(BurnJobTest, WhileTheDiscIsRecordedTheJobIsBurningAtTheRecordersSpeed)
{
    const std::filesystem::path hold = m_temp.path() / "hold";
    BurnTestFiles::Write(hold, Bytes());
    // While the hold file exists the recording does not finish; removing it lets the job complete.
    Plan("hold=" + hold.string());
    ::setenv("KORVANTEL_IMAGE_RECORDER_MAX_SPEED", "16", 1);
    Start({ Track("01.wav", Audio(FramesPerBlock * 3, 12)) });

    // With no speed requested, the job takes the maximum of 16 set through the environment.
    ASSERT_TRUE(WaitForState(StateBurning));
    EXPECT_EQ(m_pStatus->GetWriteSpeed(), 16);
    // The running thread holds a reference to the status, so its count is above 1.
    EXPECT_GT(m_pStatus->RefCount(), 1) << "the thread still runs";
    Deliver();
    // No end message may be posted while the disc is still being recorded.
    EXPECT_EQ(std::count(m_vMessages.begin(), m_vMessages.end(), WM_BURN_JOB_ENDED), 0);

    std::filesystem::remove(hold);
    WaitUntilThreadGone();
    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    ExpectJobEnded();
}

TEST_F(BurnJobTest, AJobWhoseWindowIsGoneStillEndsAndReportsIntoTheStatus)
{
    const std::filesystem::path hold = m_temp.path() / "hold";
    BurnTestFiles::Write(hold, Bytes());
    Plan("hold=" + hold.string());
    auto pWindow = std::make_unique<BurnMessageReceiver>();
    // The job reports to a window of its own, not to the fixture's window.
    m_pStatus->SetWindow(pWindow->handle());
    Start({ Track("01.wav", Audio(FramesPerBlock, 13)) });
    ASSERT_TRUE(WaitForState(StateBurning));

    // Destroying that window mid-burn must not stop the job from finishing.
    pWindow.reset();
    std::filesystem::remove(hold);
    WaitUntilThreadGone();
    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    // The job still resets the status to state 0 without a window to notify.
    EXPECT_EQ(m_pStatus->GetState(), 0);
    EXPECT_TRUE(m_vMessages.empty()) << "nothing reached the fixture's window";
}

} // namespace
