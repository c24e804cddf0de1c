/*
 * Runs whole audio CD jobs of TMmcAudioCdBurn against the recorder library provided by
 * BurnJobFixture, steering the library with plan strings that make chosen calls fail or report odd
 * values. Each job's queued texts, number of state messages, library log lines and written disc
 * image are then checked. Table tests run one job per row in a fresh folder through BurnRow. Every
 * job must pair each library start with a shutdown and each created device with a destroy, and
 * must announce its end. Device id parsing and the progress callback are tested directly as static
 * functions.
 */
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
    // Runs the base set-up first, then sets m_bUseImapi to false, so that is the value each job in
    // these tests sees.
    void SetUp() override
    {
        BurnJobFixture::SetUp();
        m_bUseImapi = false;
    }

    // One row of a table: a job of its own on a fresh recorder folder with the row's plan.
    void BurnRow(const std::string &strPlan, const std::vector<std::string> &vTracks)
    {
        // A new folder per row keeps each row's log and image apart, and clearing m_vMessages
        // keeps the previous row's messages out of this row's counts.
        UseFolder("row" + std::to_string(++m_nRow));
        Plan(strPlan);
        m_vMessages.clear();
        Burn(vTracks);
    }

    // Numbers the row folders row1, row2 and so on within one test.
    int m_nRow = 0;

    // Counts exact whole-line matches only, so a longer line that starts with the same words is
    // not counted.
    [[nodiscard]] std::ptrdiff_t LogCount(const std::string &strLine) const
    {
        const Lines vLog = Log();
        return std::count(vLog.begin(), vLog.end(), strLine);
    }
    // Every start of the library was paired with a shut-down and every device destroyed.
    void ExpectEverythingReleased() const
    {
        const Lines vLog = Log();
        // Prefix matching, because log lines such as "create device 300,0,1,0 tracks 1" carry
        // details after the name.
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
    // 80 blocks plus 3 frames need 81 blocks, as the log line below expects; the second track
    // fills exactly 2.
    const Bytes vFirst = Audio(FramesPerBlock * 80 + 3, 21);
    const Bytes vSecond = Audio(FramesPerBlock * 2, 22);
    Burn({ Track("01.wav", vFirst), Track("02.wav", vSecond) });

    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    EXPECT_EQ(StateChanges(), 5) << "4, 5, 6, 7 and 0";
    const Lines vLog = Log();
    const Lines vExpected { "track 1 blocks 81", "track 2 blocks 2", "close session",
        "image disc1.bin", "eject", "destroy device", "library shutdown" };
    // Each expected line is searched from where the previous one was found, so the lines must
    // appear in this order, with any other lines allowed between them; once one is missing, every
    // later search starts at the end and fails too.
    auto it = vLog.begin();
    for (const std::string &strLine : vExpected) {
        it = std::find(it, vLog.end(), strLine);
        EXPECT_NE(it, vLog.end()) << "missing or out of order: " << strLine;
    }
    // Only the first track needs padding, because the second already ends on a block boundary.
    Bytes vImage = Padded(vFirst);
    vImage.insert(vImage.end(), vSecond.begin(), vSecond.end());
    EXPECT_TRUE(Image() == vImage) << "the tracks' audio, each padded to whole sectors";
    EXPECT_TRUE(std::filesystem::exists(m_folder / "disc1.cue"));
    EXPECT_EQ(m_pStatus->GetPercent(), 100);
    EXPECT_EQ(m_pStatus->GetCurrentTrack(), 1);
    EXPECT_EQ(m_pStatus->GetTrackCount(), 2);
    // This is the same 24 that the write-speed table below shows for a request of 0.
    EXPECT_EQ(m_pStatus->GetWriteSpeed(), 24);
    ExpectEverythingReleased();
    ExpectJobEnded();
}

TEST_F(MmcBurnTest, EveryFailureEndsTheJobWithItsTextsAndOnlyTheStepsThatMayFollow)
{
    const std::string strFirst = Track("01.wav", Audio(FramesPerBlock * 2, 23));
    const std::string strSecond = Track("02.wav", Audio(FramesPerBlock, 24));
    // Each row gives the plan, the tracks, the texts expected in order, how many state messages
    // the job posts, and whether the session was closed and the disc ejected.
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
    };
    // Rows whose texts end in "Continuing..." are failures the job goes past: it still closes,
    // ejects and succeeds with 5 state messages, and with two tracks the calibration row queues
    // two such texts. A failed eject leaves the session closed, and a failed start stops at 2
    // state messages.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pPlan);
        BurnRow(row.pPlan, row.vTracks);
        EXPECT_EQ(PopAll(), row.vTexts);
        EXPECT_EQ(StateChanges(), row.nStateChanges);
        EXPECT_EQ(LogCount("close session"), row.bClosed ? 1 : 0);
        EXPECT_EQ(LogCount("eject"), row.bEjected ? 1 : 0);
        // Release is checked on the failure paths as well, not only after success.
        ExpectEverythingReleased();
        ExpectJobEnded();
    }
}

// A track file as another program may leave it: the data chunk's size field says
// nDeclaredBytes, and vTrailer follows the audio.
std::string OddTrack(const std::filesystem::path &path, const Bytes &vAudio,
    std::uint32_t nDeclaredBytes, const Bytes &vTrailer)
{
    // Writes a normal track first, then rewrites its size field and appends the trailer.
    BurnTestFiles::WriteTrack(path, vAudio);
    Bytes vFile = BurnTestFiles::Read(path);
    // Stores nDeclaredBytes little-endian in bytes 40 to 43, lowest byte first.
    for (int n = 0; n < 4; ++n)
        vFile[40 + n] = static_cast<std::uint8_t>(nDeclaredBytes >> (8 * n));
    vFile.insert(vFile.end(), vTrailer.begin(), vTrailer.end());
    BurnTestFiles::Write(path, vFile);
    return path.string();
}

TEST_F(MmcBurnTest, EachTrackBurnsTheAudioEveryOtherReaderSeesInIt)
{
    // A chunk after the data, with the pad byte of its odd size.
    const Bytes vList { 'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'x', 0 };
    // FramesPerBlock + 10 frames need 2 blocks, and the LIST chunk after the data must not reach
    // the disc.
    const Bytes vTagged = Audio(FramesPerBlock + 10, 31);
    const Bytes vUnfinished = Audio(FramesPerBlock * 2 + 1, 32);
    // The declared size 0x7FFFFFF0 is far beyond the file, yet the FramesPerBlock - 3 frames
    // actually present fill only 1 block.
    const Bytes vOverstated = Audio(FramesPerBlock - 3, 33);
    const std::vector<std::string> vTracks {
        OddTrack(
            m_temp.file("tagged.wav"), vTagged, static_cast<std::uint32_t>(vTagged.size()), vList),
        // A recording whose header was never finished says 0: it burns whole.
        OddTrack(m_temp.file("unfinished.wav"), vUnfinished, 0, {}),
        OddTrack(m_temp.file("overstated.wav"), vOverstated, 0x7FFFFFF0, {}),
    };
    Burn(vTracks);

    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    // Block counts follow the audio that is present: 2, then 3 (2 blocks plus 1 frame), then 1.
    EXPECT_TRUE(Contains(Log(), "track 1 blocks 2"));
    EXPECT_TRUE(Contains(Log(), "track 2 blocks 3"));
    EXPECT_TRUE(Contains(Log(), "track 3 blocks 1"));
    Bytes vImage = Padded(vTagged);
    for (const Bytes &vAudio : { vUnfinished, vOverstated }) {
        const Bytes vPadded = Padded(vAudio);
        vImage.insert(vImage.end(), vPadded.begin(), vPadded.end());
    }
    EXPECT_TRUE(Image() == vImage) << "the audio alone, each track padded to whole sectors";
    ExpectJobEnded();
}

// Every track file is read before the recorder is touched, so a later track that cannot be read
// leaves the disc blank and no track is reported as written.
TEST_F(MmcBurnTest, ATrackFileThatCannotBeReadEndsTheJobBeforeTheRecorderIsTouched)
{
    const std::string strFirst = Track("01.wav", Audio(FramesPerBlock * 2, 34));
    // This file is never created, so opening it fails.
    const std::string strMissing = m_temp.file("missing.wav");
    const std::string strNoWave = m_temp.file("nowave.wav");
    // 100 bytes with no wave header.
    BurnTestFiles::Write(strNoWave, Bytes(100, 'x'));
    const struct
    {
        std::string strSecond;
        std::string strText;
    } rows[] = {
        { strMissing, "Failed to open file '" + strMissing + "'.  status 2" },
        { strNoWave, "Invalid file format: '" + strNoWave + "'" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.strSecond);
        BurnRow("", { strFirst, row.strSecond });
        EXPECT_EQ(PopAll(), (Texts { row.strText, "Exiting with failure." }));
        EXPECT_EQ(StateChanges(), 2) << "4 and 0";
        EXPECT_TRUE(Log().empty()) << "the library was never started";
        EXPECT_FALSE(Recorded());
        ExpectJobEnded();
    }
}

TEST_F(MmcBurnTest, AJobLargerThanTheDiscsFreeSectorsIsRefusedBeforeTheFirstWrite)
{
    // The second track is 1 block plus 1 frame, so it needs 2 blocks; with the first track's 2
    // that makes 4 sectors.
    const std::vector<std::string> vTracks { Track("01.wav", Audio(FramesPerBlock * 2, 35)),
        Track("02.wav", Audio(FramesPerBlock + 1, 36)) };
    const struct
    {
        const char *pPlan;
        Texts vTexts;
    } rows[] = {
        { "disc-blocks=3",
            { "The tracks need 4 sectors, but the disc has only 3 free.",
                "Exiting with failure." } },
        { "disc-blocks=0",
            { "The tracks need 4 sectors, but the disc has only 0 free.",
                "Exiting with failure." } },
        { "disc-blocks=4", { "Exiting with success." } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pPlan);
        BurnRow(row.pPlan, vTracks);
        EXPECT_EQ(PopAll(), row.vTexts);
        // Only the row that fits has a single text, the success text.
        const bool bFits = row.vTexts.size() == 1;
        // A refused job writes nothing, not even its first track.
        EXPECT_EQ(Recorded(), bFits);
        EXPECT_EQ(LogCount("track 1 blocks 2"), bFits ? 1 : 0);
        EXPECT_EQ(StateChanges(), bFits ? 5 : 3) << "4, 5, 6, 7 and 0, or 4, 7 and 0";
        ExpectEverythingReleased();
        ExpectJobEnded();
    }
}

// A drive tells no write speed for the disc a good burn has just filled; the burn still
// succeeds and the speed it was written at stays shown.
TEST_F(MmcBurnTest, ADiscFilledByTheBurnThatTellsNoWriteSpeedIsNoFailure)
{
    // Two tracks of exactly 2 blocks fill the 4 free blocks, which is the case described in the
    // comment above.
    Plan("disc-blocks=4;full-speed-0");
    const Bytes vFirst = Audio(FramesPerBlock * 2, 37);
    const Bytes vSecond = Audio(FramesPerBlock * 2, 38);
    Burn({ Track("01.wav", vFirst), Track("02.wav", vSecond) });

    EXPECT_EQ(PopAll(), Texts { "Exiting with success." });
    EXPECT_EQ(LogCount("close session"), 1);
    EXPECT_EQ(LogCount("eject"), 1);
    // Unpadded, because both tracks already end on block boundaries.
    Bytes vImage = vFirst;
    vImage.insert(vImage.end(), vSecond.begin(), vSecond.end());
    EXPECT_TRUE(Image() == vImage);
    // The speed shown before the disc filled is kept, not replaced by 0.
    EXPECT_EQ(m_pStatus->GetWriteSpeed(), 24);
    ExpectJobEnded();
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
    // Create-device fails with a text, fails with an empty text, or answers success without a
    // device, and all three rows must end the same way.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pPlan);
        BurnRow(row.pPlan, { strTrack });
        // Four pops in order: the library's text, which may be empty, then the job's two texts,
        // then an empty fourth showing nothing else was queued.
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

    // Three items are not a device id, so the job ends with one text, no state message and no
    // library start.
    Start({ strTrack }, 0, "1,0,1");
    WaitUntilThreadGone();
    EXPECT_EQ(PopAll(), Texts { "The Selected CDR drive is not ready." });
    EXPECT_EQ(StateChanges(), 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "recorder.log")) << "the library never started";
    ExpectJobEnded();

    // The second job starts with no leftover messages, in a folder of its own.
    m_vMessages.clear();
    UseFolder("wide");
    Plan("address=300,0,1,0");
    Start({ strTrack }, 0, "300,0,1,0");
    WaitUntilThreadGone();
    EXPECT_EQ(PopAll(), Texts { "Exiting with success." }) << "300 is not cut to 44";
    // 300 would read as 44 if kept in one byte; here the full value reaches create device.
    EXPECT_EQ(LogCount("create device 300,0,1,0 tracks 1"), 1);
    ExpectJobEnded();
}

TEST_F(MmcBurnTest, TheWriteSpeedIsTheRecordersAnswerToTheRequestedMultiple)
{
    const std::string strTrack = Track("01.wav", Audio(FramesPerBlock, 27));
    // Each row gives the requested multiple, the speeds line the library logs, and the multiple
    // the status then shows.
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
        // Requests of 0 and 32 both end with the recorder setting 4234, so both show 24: the shown
        // value follows what was set, not what was asked.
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
    // Leading spaces, signs and trailing junk are accepted, an unreadable or empty item reads as
    // 0, and 5000000000 is kept whole. Any count other than four items, including the empty
    // string, gives no address.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pId);
        EXPECT_EQ(TMmcAudioCdBurn::ParseDeviceId(row.pId), row.address);
    }
}

TEST(MmcProgress, OnlyATracksWritingWithATotalChangesThePercentage)
{
    // Handle 0 means no window, so nothing is posted.
    TOperationStatusPtr pStatus = new TOperationStatus(0);
    pStatus->SetPercent(7);
    // Arguments are reason, status, total and done; with reason 12 but a total of 0 the percentage
    // stays 7.
    TMmcAudioCdBurn::StarBurnProgress(12, pStatus.get(), 0, 100);
    EXPECT_EQ(pStatus->GetPercent(), 7) << "a total of 0";
    TMmcAudioCdBurn::StarBurnProgress(11, pStatus.get(), 600, 150);
    EXPECT_EQ(pStatus->GetPercent(), 7) << "another reason";
    // A null status is accepted and ignored.
    TMmcAudioCdBurn::StarBurnProgress(12, nullptr, 600, 150);
    TMmcAudioCdBurn::StarBurnProgress(12, pStatus.get(), 600, 150);
    EXPECT_EQ(pStatus->GetPercent(), 25);
    TMmcAudioCdBurn::StarBurnProgress(12, pStatus.get(), 600, 599);
    // 599 x 100 / 600 is truncated to 99.
    EXPECT_EQ(pStatus->GetPercent(), 99);
    // 64-bit: a whole disc's bytes times 100 does not overflow.
    TMmcAudioCdBurn::StarBurnProgress(12, pStatus.get(), 846720000, 846720000 / 2);
    EXPECT_EQ(pStatus->GetPercent(), 50);
}

} // namespace
