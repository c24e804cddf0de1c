#include "burn/TRunBurnAudioCdFromTracks.h"

#include "platform/ui/AppMessageIds.h"
#include "tests/burn/BurnMessageReceiver.h"
#include "tests/burn/BurnTestFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using BurnTestFiles::Bytes;
using Lines = std::vector<std::string>;
using Messages = std::vector<std::uint32_t>;
using Texts = std::vector<std::string>;

constexpr std::size_t BlockSize = 2352;
constexpr std::int64_t FramesPerBlock = 588;
// Only a guard against a hanging job; nothing is measured.
constexpr auto JobTimeout = std::chrono::seconds(60);

constexpr std::uint8_t StateBurning = 4;

const char *const ImageVariables[] = { "KORVANTEL_IMAGE_RECORDER", "KORVANTEL_IMAGE_RECORDER_NAME",
    "KORVANTEL_IMAGE_RECORDER_MAX_SPEED", "KORVANTEL_IMAGE_RECORDER_PLAN" };

// Sound-like bytes that differ from block to block and from track to track.
Bytes Audio(std::int64_t nFrames, std::uint8_t bySeed)
{
    Bytes vBytes(static_cast<std::size_t>(nFrames * 4));
    for (std::size_t n = 0; n < vBytes.size(); ++n)
        vBytes[n] = static_cast<std::uint8_t>(n * 7 + n / BlockSize + bySeed);
    return vBytes;
}

// The audio as a disc holds it: followed by silence up to a whole block.
Bytes Padded(Bytes vAudio)
{
    vAudio.resize((vAudio.size() + BlockSize - 1) / BlockSize * BlockSize, 0);
    return vAudio;
}

bool Contains(const Lines &vLines, const std::string &strLine)
{
    return std::find(vLines.begin(), vLines.end(), strLine) != vLines.end();
}

// Burn jobs on their own threads, recorded by the image recorder that the environment selects.
class BurnJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearVariables();
        UseFolder("discs");
    }
    void TearDown() override { ClearVariables(); }

    static void ClearVariables()
    {
        for (const char *pName : ImageVariables)
            ::unsetenv(pName);
    }

    // A fresh recorder folder for the next job.
    void UseFolder(const std::string &strName)
    {
        m_folder = m_temp.path() / strName;
        ::setenv("KORVANTEL_IMAGE_RECORDER", m_folder.c_str(), 1);
    }
    static void Plan(const std::string &strPlan)
    {
        ::setenv("KORVANTEL_IMAGE_RECORDER_PLAN", strPlan.c_str(), 1);
    }
    [[nodiscard]] std::string DeviceId() const { return "image:" + m_folder.string(); }

    // A track file of the given frames; returns its path.
    std::string Track(const std::string &strName, const Bytes &vAudio) const
    {
        const std::string strPath = m_temp.file(strName);
        BurnTestFiles::WriteTrack(strPath, vAudio);
        return strPath;
    }

    void Start(const std::vector<std::string> &vTracks, std::int32_t nSpeed = 0)
    {
        Start(vTracks, nSpeed, DeviceId());
    }
    void Start(const std::vector<std::string> &vTracks, std::int32_t nSpeed,
        const std::string &strDeviceId)
    {
        TRunBurnAudioCdFromTracks::Start(vTracks, nSpeed, true, strDeviceId, m_pStatus);
    }

    // Delivers the messages posted so far, keeping them in m_vMessages.
    void Deliver()
    {
        const Messages vNew = m_window.Take();
        m_vMessages.insert(m_vMessages.end(), vNew.begin(), vNew.end());
    }

    // Waits until the job's thread has let go of the status object, so it is over and freed.
    void WaitUntilThreadGone()
    {
        const auto deadline = std::chrono::steady_clock::now() + JobTimeout;
        while (m_pStatus->RefCount() > 1 && std::chrono::steady_clock::now() < deadline) {
            Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(m_pStatus->RefCount(), 1) << "the burn thread did not end";
        Deliver();
    }

    void Burn(const std::vector<std::string> &vTracks, std::int32_t nSpeed = 0)
    {
        Start(vTracks, nSpeed);
        WaitUntilThreadGone();
    }

    [[nodiscard]] bool WaitForState(std::uint8_t byState)
    {
        const auto deadline = std::chrono::steady_clock::now() + JobTimeout;
        while (m_pStatus->GetState() != byState && std::chrono::steady_clock::now() < deadline) {
            Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return m_pStatus->GetState() == byState;
    }

    Texts PopAll()
    {
        Texts vTexts;
        for (std::string strText = m_pStatus->PopMessage(); !strText.empty();
             strText = m_pStatus->PopMessage())
            vTexts.push_back(strText);
        return vTexts;
    }

    // The job ended once, last of all, at state 0.
    void ExpectJobEnded()
    {
        EXPECT_EQ(std::count(m_vMessages.begin(), m_vMessages.end(), WM_BURN_JOB_ENDED), 1);
        EXPECT_TRUE(!m_vMessages.empty() && m_vMessages.back() == WM_BURN_JOB_ENDED);
        EXPECT_EQ(m_pStatus->GetState(), 0);
    }

    [[nodiscard]] Lines Log() const { return BurnTestFiles::ReadLines(m_folder / "recorder.log"); }
    [[nodiscard]] Bytes Image() const { return BurnTestFiles::Read(m_folder / "disc1.bin"); }
    [[nodiscard]] bool Recorded() const { return std::filesystem::exists(m_folder / "disc1.bin"); }

    TempDir m_temp;
    std::filesystem::path m_folder;
    BurnMessageReceiver m_window;
    TOperationStatusPtr m_pStatus = new TOperationStatus(m_window.handle());
    Messages m_vMessages;
};

TEST_F(BurnJobTest, TwentyWholeBlocksAreOneTrackAddedInOneCall)
{
    // A second add would fail the disc.
    Plan("fail=add-blocks:2");
    const Bytes vAudio = Audio(FramesPerBlock * 20, 1);
    Burn({ Track("01.wav", vAudio) });

    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    EXPECT_TRUE(Contains(Log(), "track 1 blocks 20"));
    EXPECT_TRUE(Image() == vAudio);
    ExpectJobEnded();
}

TEST_F(BurnJobTest, OneFrameMoreIsTwentyOneBlocksAddedInTwoCalls)
{
    const Bytes vAudio = Audio(FramesPerBlock * 20 + 1, 2);
    const std::string strTrack = Track("01.wav", vAudio);

    UseFolder("two-calls");
    Plan("fail=add-blocks:3");
    Burn({ strTrack });
    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    EXPECT_TRUE(Contains(Log(), "track 1 blocks 21"));
    const Bytes vImage = Image();
    ASSERT_EQ(vImage.size(), 21 * BlockSize);
    EXPECT_TRUE(vImage == Padded(vAudio)) << "the last block is the one frame and silence";
    ExpectJobEnded();

    m_vMessages.clear();
    UseFolder("second-call-fails");
    Plan("fail=add-blocks:2");
    Burn({ strTrack });
    EXPECT_EQ(PopAll(), Texts { "Exiting with failure." });
    EXPECT_FALSE(Recorded());
    ExpectJobEnded();
}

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
    EXPECT_FALSE(Contains(vLog, "track 4 blocks 0"));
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
    std::copy_n("RIFX", 4, vNotWave.begin());
    BurnTestFiles::Write(strSecond, vNotWave);
    Burn({ strFirst, strSecond });

    EXPECT_EQ(
        PopAll(), (Texts { "Invalid file format: '" + strSecond + "'", "Exiting with failure." }));
    const Lines vLog = Log();
    const auto itTrack = std::find(vLog.begin(), vLog.end(), "track 1 blocks 2");
    EXPECT_NE(itTrack, vLog.end()) << "the first track was added";
    EXPECT_NE(std::find(itTrack, vLog.end(), "close"), vLog.end()) << "the master was closed";
    EXPECT_EQ(std::count_if(vLog.begin(), vLog.end(),
                  [](const std::string &strLine) { return strLine.starts_with("record"); }),
        0);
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
    EXPECT_TRUE(Contains(Log(), "close"));
    ExpectJobEnded();
}

TEST_F(BurnJobTest, TheWriteSpeedIsTheRequestUnlessThatIsZeroOrAboveTheMaximum)
{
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
        UseFolder("row" + std::to_string(++nRow));
        ::setenv("KORVANTEL_IMAGE_RECORDER_MAX_SPEED", std::to_string(row.nMaximum).c_str(), 1);
        m_vMessages.clear();
        Burn({ strTrack }, row.nRequested);
        EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
        EXPECT_EQ(m_pStatus->GetWriteSpeed(), row.nExpected);
        EXPECT_TRUE(Contains(Log(), "speed " + std::to_string(row.nExpected)));
        ExpectJobEnded();
    }
}

TEST_F(BurnJobTest, EveryWayOutEndsTheJobOnceAtStateZero)
{
    const std::string strTrack = Track("01.wav", Audio(FramesPerBlock * 2, 10));
    const std::string strEmpty = Track("02.wav", Bytes());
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
    Plan("hold=" + hold.string());
    ::setenv("KORVANTEL_IMAGE_RECORDER_MAX_SPEED", "16", 1);
    Start({ Track("01.wav", Audio(FramesPerBlock * 3, 12)) });

    ASSERT_TRUE(WaitForState(StateBurning));
    EXPECT_EQ(m_pStatus->GetWriteSpeed(), 16);
    EXPECT_GT(m_pStatus->RefCount(), 1) << "the thread still runs";
    Deliver();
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
    m_pStatus->SetWindow(pWindow->handle());
    Start({ Track("01.wav", Audio(FramesPerBlock, 13)) });
    ASSERT_TRUE(WaitForState(StateBurning));

    pWindow.reset();
    std::filesystem::remove(hold);
    WaitUntilThreadGone();
    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    EXPECT_EQ(m_pStatus->GetState(), 0);
    EXPECT_TRUE(m_vMessages.empty()) << "nothing reached the fixture's window";
}

} // namespace
