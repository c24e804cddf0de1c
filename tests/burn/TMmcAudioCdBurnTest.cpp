#include "burn/TMmcAudioCdBurn.h"

#include "tests/burn/BurnJobFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace BurnJobs;

class MmcBurnTest : public BurnJobFixture
{
protected:
    void SetUp() override
    {
        BurnJobFixture::SetUp();
        m_bUseImapi = false;
    }

    [[nodiscard]] std::ptrdiff_t LogCount(const std::string &strLine) const
    {
        const Lines vLog = Log();
        return std::count(vLog.begin(), vLog.end(), strLine);
    }
    // Every start of the library was paired with a shut-down and every device destroyed.
    void ExpectEverythingReleased() const
    {
        const Lines vLog = Log();
        const auto fnCount = [&](const std::string &strPrefix) {
            return std::count_if(vLog.begin(), vLog.end(),
                [&](const std::string &strLine) { return strLine.starts_with(strPrefix); });
        };
        EXPECT_EQ(fnCount("library start"), fnCount("library shutdown"));
        EXPECT_EQ(fnCount("create device"), fnCount("destroy device"));
    }
};

TEST_F(MmcBurnTest, AJobThatSucceedsWritesEveryTrackClosesTheSessionAndEjects)
{
    const Bytes vFirst = Audio(FramesPerBlock * 80 + 3, 21);
    const Bytes vSecond = Audio(FramesPerBlock * 2, 22);
    Burn({ Track("01.wav", vFirst), Track("02.wav", vSecond) });

    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    EXPECT_EQ(StateChanges(), 5) << "4, 5, 6, 7 and 0";
    const Lines vLog = Log();
    const Lines vExpected { "track 1 blocks 81", "track 2 blocks 2", "close session",
        "image disc1.bin", "eject", "destroy device", "library shutdown" };
    auto it = vLog.begin();
    for (const std::string &strLine : vExpected) {
        it = std::find(it, vLog.end(), strLine);
        EXPECT_NE(it, vLog.end()) << "missing or out of order: " << strLine;
    }
    Bytes vImage = Padded(vFirst);
    vImage.insert(vImage.end(), vSecond.begin(), vSecond.end());
    EXPECT_TRUE(Image() == vImage) << "the tracks' audio, each padded to whole sectors";
    EXPECT_TRUE(std::filesystem::exists(m_folder / "disc1.cue"));
    EXPECT_EQ(m_pStatus->GetPercent(), 100);
    EXPECT_EQ(m_pStatus->GetCurrentTrack(), 1);
    EXPECT_EQ(m_pStatus->GetTrackCount(), 2);
    EXPECT_EQ(m_pStatus->GetWriteSpeed(), 24);
    ExpectEverythingReleased();
    ExpectJobEnded();
}

TEST_F(MmcBurnTest, EveryFailureEndsTheJobWithItsTextsAndOnlyTheStepsThatMayFollow)
{
    const std::string strFirst = Track("01.wav", Audio(FramesPerBlock * 2, 23));
    const std::string strSecond = Track("02.wav", Audio(FramesPerBlock, 24));
    const std::string strMissing = m_temp.file("missing.wav");
    const struct
    {
        const char *pPlan;
        std::vector<std::string> vTracks;
        Texts vTexts;
        std::ptrdiff_t nStateChanges;
        bool bClosed;
        bool bEjected;
    } rows[] = {
        { "fail=write-track:2", { strFirst, strSecond },
            { "Track-At-Once failed.", "Exiting with failure." }, 3, false, false },
        // The probe itself succeeds, so its status word is 0: the job must still fail.
        { "no-tao", { strFirst },
            { "Track-At-Once is not supported on the selected CDR device.",
                "Exiting with failure." },
            3, false, false },
        { "fail=probe", { strFirst },
            { "Failed to probe supported write modes.", "Exiting with failure." }, 3, false,
            false },
        { "fail=unit-ready:2", { strFirst },
            { "Recording device is not ready.", "Exiting with failure." }, 4, false, false },
        { "fail=underrun", { strFirst },
            { "Failed to get Buffer Underrun Protection support.", "Exiting with failure." }, 3,
            false, false },
        { "fail=enable-underrun", { strFirst },
            { "Failed to enable Buffer Underrun Protection.", "Exiting with failure." }, 3, false,
            false },
        { "fail=speeds:1", { strFirst },
            { "Failed to get speed setting.", "Exiting with failure." }, 3, false, false },
        { "fail=speeds:2", { strFirst }, { "Failed to get speed.", "Exiting with failure." }, 4,
            false, false },
        { "fail=track-info", { strFirst },
            { "Failed to get track information.", "Exiting with failure." }, 3, false, false },
        { "fail=disc-info:2", { strFirst },
            { "Failed to get disc information.", "Exiting with failure." }, 4, false, false },
        { "fail=calibration", { strFirst, strSecond },
            { "Failed to set Optimum Power Calibration. Continuing...",
                "Failed to set Optimum Power Calibration. Continuing...", "Exiting with success." },
            5, true, true },
        { "fail=set-speeds", { strFirst },
            { "Failed to set recording speed. Continuing...", "Exiting with success." }, 5, true,
            true },
        { "fail=close-session", { strFirst },
            { "Failed to finalize the disc.", "Exiting with failure." }, 4, false, false },
        { "fail=eject", { strFirst }, { "Eject failed.", "Exiting with failure." }, 5, true,
            false },
        { "fail=start", { strFirst },
            { "Failed to interface with CDR device.", "Exiting with failure." }, 2, false, false },
        { "", { strFirst, strMissing },
            { "Failed to open file '" + strMissing + "'.  status 2", "Exiting with failure." }, 3,
            false, false },
    };
    int nRow = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pPlan);
        UseFolder("row" + std::to_string(++nRow));
        Plan(row.pPlan);
        m_vMessages.clear();
        Burn(row.vTracks);
        EXPECT_EQ(PopAll(), row.vTexts);
        EXPECT_EQ(StateChanges(), row.nStateChanges);
        EXPECT_EQ(LogCount("close session"), row.bClosed ? 1 : 0);
        EXPECT_EQ(LogCount("eject"), row.bEjected ? 1 : 0);
        ExpectEverythingReleased();
        ExpectJobEnded();
    }
}

TEST_F(MmcBurnTest, ADeviceThatIsNotMadeIsAFailureWithTheLibrarysTextFirst)
{
    const std::string strTrack = Track("01.wav", Audio(FramesPerBlock, 25));
    const struct
    {
        const char *pPlan;
        std::string strLibraryText;
    } rows[] = {
        { "fail=create-device", "The image recorder has no device at 9,0,0,0." },
        { "fail=create-device;empty-error", "" },
        // The library answers success but gives no device.
        { "empty-device", "" },
    };
    int nRow = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pPlan);
        UseFolder("row" + std::to_string(++nRow));
        Plan(row.pPlan);
        m_vMessages.clear();
        Burn({ strTrack });
        EXPECT_EQ(PopCount(4),
            (Texts { row.strLibraryText, "Failed to interface with CDR device.",
                "Exiting with failure.", "" }));
        EXPECT_EQ(StateChanges(), 2) << "4 and 0";
        EXPECT_FALSE(Recorded());
        ExpectEverythingReleased();
        ExpectJobEnded();
    }
}

TEST_F(MmcBurnTest, TheDeviceIdNamesTheRecordersAddressInFull)
{
    const std::string strTrack = Track("01.wav", Audio(FramesPerBlock, 26));

    Start({ strTrack }, 0, "1,0,1");
    WaitUntilThreadGone();
    EXPECT_EQ(PopAll(), Texts { "The Selected CDR drive is not ready." });
    EXPECT_EQ(StateChanges(), 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "recorder.log")) << "the library never started";
    ExpectJobEnded();

    m_vMessages.clear();
    UseFolder("wide");
    Plan("address=300,0,1,0");
    Start({ strTrack }, 0, "300,0,1,0");
    WaitUntilThreadGone();
    EXPECT_EQ(PopAll(), Texts { "Exiting with success." }) << "300 is not cut to 44";
    EXPECT_EQ(LogCount("create device 300,0,1,0 tracks 1"), 1);
    ExpectJobEnded();
}

TEST_F(MmcBurnTest, TheWriteSpeedIsTheRecordersAnswerToTheRequestedMultiple)
{
    const std::string strTrack = Track("01.wav", Audio(FramesPerBlock, 27));
    const struct
    {
        std::int32_t nRequested;
        const char *pLogLine;
        std::int32_t nShown;
    } rows[] = {
        { 0, "speeds read 65535 write 65535 set 4234", 24 },
        { 8, "speeds read 65535 write 1400 set 1400", 8 },
        { 5, "speeds read 65535 write 880 set 880", 5 },
        { 32, "speeds read 65535 write 5632 set 4234", 24 },
    };
    int nRow = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.nRequested);
        UseFolder("row" + std::to_string(++nRow));
        m_vMessages.clear();
        Burn({ strTrack }, row.nRequested);
        EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
        EXPECT_TRUE(Contains(Log(), row.pLogLine));
        EXPECT_EQ(m_pStatus->GetWriteSpeed(), row.nShown);
        ExpectJobEnded();
    }
}

TEST(MmcDeviceId, ItemsAreReadLikeLongsAndMustBeFour)
{
    const struct
    {
        const char *pId;
        std::optional<BurnDeviceAddress> address;
    } rows[] = {
        { "1,0,1,0", BurnDeviceAddress { 1, 0, 1, 0 } },
        { "1,0,x,0", BurnDeviceAddress { 1, 0, 0, 0 } },
        { " 2,-1,+3,4z", BurnDeviceAddress { 2, -1, 3, 4 } },
        { ",,,", BurnDeviceAddress { 0, 0, 0, 0 } },
        { "256,1000,70000,5000000000", BurnDeviceAddress { 256, 1000, 70000, 5000000000 } },
        { "1,0,1", std::nullopt },
        { "1,0,1,0,0", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pId);
        EXPECT_EQ(TMmcAudioCdBurn::ParseDeviceId(row.pId), row.address);
    }
}

TEST(MmcProgress, OnlyATracksWritingWithATotalChangesThePercentage)
{
    TOperationStatusPtr pStatus = new TOperationStatus(0);
    pStatus->SetPercent(7);
    TMmcAudioCdBurn::StarBurnProgress(12, pStatus.get(), 0, 100);
    EXPECT_EQ(pStatus->GetPercent(), 7) << "a total of 0";
    TMmcAudioCdBurn::StarBurnProgress(11, pStatus.get(), 600, 150);
    EXPECT_EQ(pStatus->GetPercent(), 7) << "another reason";
    TMmcAudioCdBurn::StarBurnProgress(12, nullptr, 600, 150);
    TMmcAudioCdBurn::StarBurnProgress(12, pStatus.get(), 600, 150);
    EXPECT_EQ(pStatus->GetPercent(), 25);
    TMmcAudioCdBurn::StarBurnProgress(12, pStatus.get(), 600, 599);
    EXPECT_EQ(pStatus->GetPercent(), 99);
    // 64-bit: a whole disc's bytes times 100 does not overflow.
    TMmcAudioCdBurn::StarBurnProgress(12, pStatus.get(), 846720000, 846720000 / 2);
    EXPECT_EQ(pStatus->GetPercent(), 50);
}

} // namespace
