/*
 * Drives ImageDiscMaster through the call order of a burn (Open, ProgressAdvise, format, recorder,
 * tracks, RecordDisc) and checks what it leaves in its folder: the discN.bin image, the discN.cue
 * sheet and recorder.log, together with the lines a RecordingSink hears. A plan string given to
 * ImageRecorderConfig steers it, failing named steps, holding a recording, forcing a completion
 * code, dropping the recorder or changing the block size. A fixture builds a two-track disc for
 * the recording checks, and a parameterised suite covers recordings that are refused. One test
 * reads the cue sheet back through libburn.
 */
#include "platform/image/ImageDiscMaster.h"

#include "tests/platform/burn/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <libburn/libburn.h>

// libburn declares its C interface inside this namespace when compiled as C++.
using namespace burn;

namespace {

// The block size the image recorder reports when no plan changes it.
constexpr std::int32_t BlockSize = 2352;
using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// Sound-like bytes that differ from block to block and from track to track.
Bytes Audio(std::size_t nBytes, std::uint8_t bySeed)
{
    Bytes vBytes(nBytes);
    // Mixes the byte index, the block index and the seed, so a byte, block or track that moves or
    // repeats changes the bytes compared.
    for (std::size_t n = 0; n < nBytes; ++n)
        vBytes[n] = static_cast<std::uint8_t>(n * 7 + n / BlockSize + bySeed);
    return vBytes;
}

Bytes ReadFile(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Lines ReadLines(const std::filesystem::path &path)
{
    std::ifstream file(path);
    Lines vLines;
    for (std::string strLine; std::getline(file, strLine);)
        vLines.push_back(strLine);
    return vLines;
}

class ImageDiscMasterTest : public ::testing::Test
{
public:
    [[nodiscard]] std::filesystem::path Folder() const { return m_temp.path() / "discs"; }

    // An empty plan is accepted; a plan that is refused fails the test, but a master is still
    // returned.
    std::unique_ptr<ImageDiscMaster> Master(std::string_view plan = "")
    {
        ImageRecorderConfig config;
        config.folder = Folder();
        EXPECT_TRUE(config.ApplyPlan(plan));
        return std::make_unique<ImageDiscMaster>(std::move(config));
    }

    // Open, sink, Red Book format and the one recorder, as the burn routine does.
    std::shared_ptr<DiscRecorder> Prepare(ImageDiscMaster &master)
    {
        EXPECT_EQ(master.Open(), DiscMasterResult::Ok);
        EXPECT_EQ(master.ProgressAdvise(m_pSink), DiscMasterResult::Ok);
        EXPECT_EQ(master.SetActiveDiscMasterFormat(), DiscMasterResult::Ok);
        const auto recorders = master.EnumDiscRecorders();
        // Exactly one recorder is expected; with the "no-recorder" plan the list is empty, so
        // Prepare cannot be used there.
        if (!recorders || recorders->size() != 1) {
            ADD_FAILURE() << "one recorder expected";
            return nullptr;
        }
        EXPECT_EQ(master.SetActiveDiscRecorder(recorders->front()), DiscMasterResult::Ok);
        return recorders->front();
    }

    // Creates, fills and closes a track in one add call.
    static void AddTrack(ImageDiscMaster &master, std::int32_t nBlocks, const Bytes &vAudio)
    {
        EXPECT_EQ(master.CreateAudioTrack(nBlocks), DiscMasterResult::Ok);
        EXPECT_EQ(master.AddAudioTrackBlocks(vAudio), DiscMasterResult::Ok);
        EXPECT_EQ(master.CloseAudioTrack(), DiscMasterResult::Ok);
    }

    // One line per step of the recorder, read from its folder.
    [[nodiscard]] Lines Log() const { return ReadLines(Folder() / "recorder.log"); }

    TempDir m_temp;
    std::shared_ptr<RecordingSink> m_pSink = std::make_shared<RecordingSink>();
};

// Track 1: two whole blocks and 100 bytes of a third, added in two calls; track 2: one block.
class TwoTrackDiscTest : public ImageDiscMasterTest
{
protected:
    void SetUp() override
    {
        m_pMaster = Master();
        m_pRecorder = Prepare(*m_pMaster);
        ASSERT_TRUE(m_pRecorder);
        // Three blocks are declared, but 2 × 2352 + 100 = 4804 bytes are given: one whole block
        // first, then the remaining 2452 bytes in a second call.
        ASSERT_EQ(m_pMaster->CreateAudioTrack(3), DiscMasterResult::Ok);
        ASSERT_EQ(m_pMaster->AddAudioTrackBlocks(std::span(m_vFirst).first(BlockSize)),
            DiscMasterResult::Ok);
        ASSERT_EQ(m_pMaster->AddAudioTrackBlocks(std::span(m_vFirst).subspan(BlockSize)),
            DiscMasterResult::Ok);
        ASSERT_EQ(m_pMaster->CloseAudioTrack(), DiscMasterResult::Ok);
        AddTrack(*m_pMaster, 1, m_vSecond);
    }

    const Bytes m_vFirst = Audio(2 * BlockSize + 100, 1);
    const Bytes m_vSecond = Audio(BlockSize, 50);
    std::unique_ptr<ImageDiscMaster> m_pMaster;
    std::shared_ptr<DiscRecorder> m_pRecorder;
};

TEST_F(TwoTrackDiscTest, TheImageHoldsTheAddedAudioPaddedToWholeBlocks)
{
    ASSERT_EQ(m_pMaster->RecordDisc(false, true), DiscMasterResult::Ok);
    Bytes vExpected = m_vFirst;
    // Track 1 is padded with 2252 zeros to 3 blocks and track 2 follows at once: 4 × 2352 = 9408
    // bytes in all.
    vExpected.resize(3 * BlockSize, 0);
    vExpected.insert(vExpected.end(), m_vSecond.begin(), m_vSecond.end());
    const Bytes vImage = ReadFile(Folder() / "disc1.bin");
    ASSERT_EQ(vImage.size(), vExpected.size());
    EXPECT_TRUE(vImage == vExpected);
}

TEST_F(TwoTrackDiscTest, LibburnReadsTheCueSheetAsTwoAudioTracksOfTheirBlocks)
{
    ASSERT_EQ(m_pMaster->RecordDisc(false, true), DiscMasterResult::Ok);
    // libburn looks for the cue sheet's FILE in the working folder.
    const std::filesystem::path oldFolder = std::filesystem::current_path();
    // The cue sheet names only disc1.bin, so libburn has to parse it from the image folder.
    std::filesystem::current_path(Folder());
    ASSERT_NE(burn_initialize(), 0);
    const std::unique_ptr<burn_session, void (*)(burn_session *)> pSession(
        burn_session_create(), burn_session_free);
    std::string strCue = "disc1.cue";
    unsigned char *pTextPacks = nullptr;
    int nPacks = 0;
    const int nParsed = burn_session_by_cue_file(
        pSession.get(), strCue.data(), 0, nullptr, &pTextPacks, &nPacks, 0);
    // The old folder is restored before the parse result is checked, so a failed parse does not
    // leave later tests in the image folder.
    std::filesystem::current_path(oldFolder);
    ASSERT_GT(nParsed, 0);
    int nTracks = 0;
    burn_track **ppTracks = burn_session_get_tracks(pSession.get(), &nTracks);
    ASSERT_EQ(nTracks, 2);
    // 3 and 1 sectors: the cue sheet counts the padded blocks, not the bytes added.
    EXPECT_EQ(burn_track_get_sectors(ppTracks[0]), 3);
    EXPECT_EQ(burn_track_get_sectors(ppTracks[1]), 1);
    EXPECT_TRUE(burn_track_get_mode(ppTracks[0]) & BURN_AUDIO);
    EXPECT_TRUE(burn_track_get_mode(ppTracks[1]) & BURN_AUDIO);
    EXPECT_EQ(nPacks, 0) << "no CD-TEXT";
}

TEST_F(TwoTrackDiscTest, TheLogAndTheSinkFollowTheRecording)
{
    auto properties = m_pRecorder->GetRecorderProperties();
    ASSERT_TRUE(properties);
    // Changing the speed before recording adds "speed 8" to the log between the tracks and the
    // recording.
    properties->WriteInt("WriteSpeed", 8);
    ASSERT_EQ(m_pRecorder->SetRecorderProperties(*properties), DiscMasterResult::Ok);
    ASSERT_EQ(m_pMaster->RecordDisc(false, true), DiscMasterResult::Ok);
    ASSERT_EQ(m_pMaster->Close(), DiscMasterResult::Ok);

    // Tracks are logged with their declared blocks; the record line carries the simulate and eject
    // flags, and "eject" follows the result because eject was asked for.
    EXPECT_EQ(Log(),
        (Lines { "open", "track 1 blocks 3", "track 2 blocks 1", "speed 8",
            "record simulate 0 eject 1", "image disc1.bin", "result 0x00000000", "eject",
            "close" }));
    // "add 1/3" comes after one block and "add 3/3" after the 2452-byte call, so a partly filled
    // block counts as added. Blocks count over the whole disc (0 to 4), and "track n/2" marks
    // track n as done.
    EXPECT_EQ(m_pSink->Events(),
        (Lines { "add 1/3", "add 3/3", "add 1/1", "preparing", "track 0/2", "block 0/4",
            "block 3/4", "track 1/2", "block 4/4", "track 2/2", "closing",
            "complete 0x00000000" }));
}

TEST_F(TwoTrackDiscTest, EachRecordingWritesANewImage)
{
    // Each recording takes the next number, and the staged tracks are still there for the second
    // one, so both images hold the same bytes.
    ASSERT_EQ(m_pMaster->RecordDisc(false, false), DiscMasterResult::Ok);
    ASSERT_EQ(m_pMaster->RecordDisc(false, false), DiscMasterResult::Ok);
    EXPECT_TRUE(ReadFile(Folder() / "disc1.bin") == ReadFile(Folder() / "disc2.bin"));
    EXPECT_TRUE(std::filesystem::exists(Folder() / "disc2.cue"));
    EXPECT_EQ(m_pSink->Events("complete").size(), 2u);
}

TEST_F(TwoTrackDiscTest, ASimulationWritesNothing)
{
    // A simulation writes no image and no cue sheet, yet its progress still runs to the last block
    // and the log records it.
    ASSERT_EQ(m_pMaster->RecordDisc(true, false), DiscMasterResult::Ok);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "disc1.bin"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "disc1.cue"));
    const Lines vLog = Log();
    EXPECT_EQ(Lines(vLog.end() - 2, vLog.end()),
        (Lines { "record simulate 1 eject 0", "result 0x00000000" }));
    EXPECT_EQ(m_pSink->Events("block").back(), "block 4/4");
    EXPECT_EQ(m_pSink->Events("complete"), (Lines { "complete 0x00000000" }));
}

TEST_F(TwoTrackDiscTest, ACancelledRecordingLeavesNoImage)
{
    // A cancel asked for before the recording starts ends it with this code and no files.
    m_pSink->bCancel = true;
    EXPECT_EQ(m_pMaster->RecordDisc(false, true), 0x8004020Du);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "disc1.bin"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "disc1.cue"));
    EXPECT_EQ(m_pSink->Events("complete"), (Lines { "complete 0x8004020D" }));
    // Eject was asked for, so the log still ends with it after a cancel.
    EXPECT_EQ(Log().back(), "eject");
}

TEST_F(ImageDiscMasterTest, ARunningRecordingCanBeWatchedWhileItIsHeld)
{
    const std::filesystem::path hold = m_temp.path() / "hold";
    // While this file exists the recording waits, so the test can look at it halfway through.
    std::ofstream(hold).put('1');
    auto pMaster = Master("hold=" + hold.string());
    ASSERT_TRUE(Prepare(*pMaster));
    AddTrack(*pMaster, 2, Audio(2 * BlockSize, 3));

    // Starts as Failed, so a recording that never stored its result cannot pass.
    DiscResult nResult = DiscMasterResult::Failed;
    std::thread burner([&] { nResult = pMaster->RecordDisc(false, true); });
    // Blocks until the burner thread has started the only track.
    m_pSink->WaitFor("track 0/1");
    EXPECT_TRUE(m_pSink->Events("complete").empty()) << "still writing";
    // Removing the file releases the recording; nResult is read only after join.
    std::filesystem::remove(hold);
    burner.join();
    EXPECT_EQ(nResult, DiscMasterResult::Ok);
    EXPECT_EQ(m_pSink->Events("complete"), (Lines { "complete 0x00000000" }));
    EXPECT_EQ(ReadFile(Folder() / "disc1.bin").size(), 2u * BlockSize);
}

// One refused recording: its plan, the steps before RecordDisc, and the code it must end with.
struct RefusedRecording
{
    const char *pName;
    const char *pPlan;
    std::function<void(ImageDiscMasterTest &, ImageDiscMaster &)> fnSetUp;
    DiscResult nResult;
};

// Lets gtest print a row by its name instead of its raw bytes.
void PrintTo(const RefusedRecording &row, std::ostream *pStream)
{
    *pStream << row.pName;
}

class RefusedRecordingTest : public ImageDiscMasterTest,
                             public ::testing::WithParamInterface<RefusedRecording>
{ };

// Whatever stops a recording, the sink hears one outcome and no image is left behind.
TEST_P(RefusedRecordingTest, EndsWithOneCompletionAndNoImage)
{
    auto pMaster = Master(GetParam().pPlan);
    GetParam().fnSetUp(*this, *pMaster);
    EXPECT_EQ(pMaster->RecordDisc(false, true), GetParam().nResult);
    EXPECT_EQ(m_pSink->Events("complete"),
        (Lines { "complete " + RecordingSink::Hex(GetParam().nResult) }));
    EXPECT_TRUE(m_pSink->Events("block").empty());
    EXPECT_FALSE(std::filesystem::exists(Folder() / "disc1.bin"));
}

// One whole block of audio shared by the rows and the tests below.
const Bytes OneBlock = Audio(BlockSize, 9);

INSTANTIATE_TEST_SUITE_P(Causes, RefusedRecordingTest,
    ::testing::Values(RefusedRecording { "NoFormat", "",
                          [](ImageDiscMasterTest &test, ImageDiscMaster &master) {
                              // The sink is advised so the completion is still heard, but no
                              // format is chosen.
                              ASSERT_EQ(master.Open(), DiscMasterResult::Ok);
                              // The format was never chosen.
                              ASSERT_EQ(master.ProgressAdvise(test.m_pSink), DiscMasterResult::Ok);
                          },
                          0x8004021F },
        RefusedRecording { "NoRecorder", "",
            [](ImageDiscMasterTest &test, ImageDiscMaster &master) {
                ASSERT_EQ(master.Open(), DiscMasterResult::Ok);
                ASSERT_EQ(master.ProgressAdvise(test.m_pSink), DiscMasterResult::Ok);
                ASSERT_EQ(master.SetActiveDiscMasterFormat(), DiscMasterResult::Ok);
                // Tracks can be added without a recorder; only the recording is refused.
                test.AddTrack(master, 1, OneBlock);
            },
            0x80040220 },
        RefusedRecording { "TrackStillOpen", "",
            [](ImageDiscMasterTest &test, ImageDiscMaster &master) {
                test.Prepare(master);
                // The track is created but never closed.
                ASSERT_EQ(master.CreateAudioTrack(1), DiscMasterResult::Ok);
            },
            0x8004021B },
        RefusedRecording { "NothingStaged", "",
            [](ImageDiscMasterTest &test, ImageDiscMaster &master) { test.Prepare(master); },
            0x8004021E },
        RefusedRecording { "MoreBytesThanBlocks", "",
            [](ImageDiscMasterTest &test, ImageDiscMaster &master) {
                test.Prepare(master);
                ASSERT_EQ(master.CreateAudioTrack(1), DiscMasterResult::Ok);
                const Bytes vTooMany = Audio(BlockSize + 1, 2);
                // One byte past the single declared block is refused, and RecordDisc later ends
                // with this same code, so the refusal is kept until recording.
                EXPECT_EQ(master.AddAudioTrackBlocks(vTooMany), 0x80070057u);
                EXPECT_EQ(master.CloseAudioTrack(), DiscMasterResult::Ok);
            },
            0x80070057 },
        RefusedRecording { "AddBlocksFailed", "fail=add-blocks:2",
            [](ImageDiscMasterTest &test, ImageDiscMaster &master) {
                test.Prepare(master);
                ASSERT_EQ(master.CreateAudioTrack(2), DiscMasterResult::Ok);
                EXPECT_EQ(master.AddAudioTrackBlocks(OneBlock), DiscMasterResult::Ok);
                // "add-blocks:2" fails only the second add call; the track still closes, but the
                // disc cannot be recorded.
                EXPECT_EQ(master.AddAudioTrackBlocks(OneBlock), DiscMasterResult::Failed);
                EXPECT_EQ(master.CloseAudioTrack(), DiscMasterResult::Ok);
            },
            DiscMasterResult::Failed },
        RefusedRecording { "SecondTrackNotCreated", "fail=create-track:2",
            [](ImageDiscMasterTest &test, ImageDiscMaster &master) {
                test.Prepare(master);
                test.AddTrack(master, 1, OneBlock);
                // "create-track:2" fails the second creation, and the add and close that follow
                // get a different code because no track is open.
                EXPECT_EQ(master.CreateAudioTrack(1), DiscMasterResult::Failed);
                EXPECT_EQ(master.AddAudioTrackBlocks(OneBlock), 0x8004021Au);
                EXPECT_EQ(master.CloseAudioTrack(), 0x8004021Au);
            },
            DiscMasterResult::Failed },
        RefusedRecording { "CompletionCode", "complete=0x8004020F",
            [](ImageDiscMasterTest &test, ImageDiscMaster &master) {
                // A complete disc; the plan's "complete=" forces the completion code the recording
                // ends with.
                test.Prepare(master);
                test.AddTrack(master, 1, OneBlock);
            },
            0x8004020F }),
    [](const ::testing::TestParamInfo<RefusedRecording> &param) { return param.param.pName; });

TEST_F(ImageDiscMasterTest, ClearingTheContentAllowsARecordingAgain)
{
    auto pMaster = Master("fail=add-blocks:1");
    ASSERT_TRUE(Prepare(*pMaster));
    ASSERT_EQ(pMaster->CreateAudioTrack(1), DiscMasterResult::Ok);
    EXPECT_EQ(pMaster->AddAudioTrackBlocks(OneBlock), DiscMasterResult::Failed);
    ASSERT_EQ(pMaster->CloseAudioTrack(), DiscMasterResult::Ok);
    // Clearing drops the failed track, so the disc that follows holds only the new one.
    ASSERT_EQ(pMaster->ClearFormatContent(), DiscMasterResult::Ok);
    AddTrack(*pMaster, 1, OneBlock);
    EXPECT_EQ(pMaster->RecordDisc(false, false), DiscMasterResult::Ok);
    // The image is exactly one block: nothing of the cleared track is left.
    EXPECT_TRUE(ReadFile(Folder() / "disc1.bin") == OneBlock);
}

TEST_F(ImageDiscMasterTest, ADiscHoldsNinetyNineTracksAtMost)
{
    auto pMaster = Master();
    ASSERT_TRUE(Prepare(*pMaster));
    for (int n = 0; n < 99; ++n)
        AddTrack(*pMaster, 1, OneBlock);
    // The hundredth track is refused, and the recording refuses the disc with the same code,
    // leaving no image.
    EXPECT_EQ(pMaster->CreateAudioTrack(1), 0x8004021Cu) << "the disc cannot hold any more";
    EXPECT_EQ(pMaster->RecordDisc(false, false), 0x8004021Cu);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "disc1.bin"));
}

TEST_F(ImageDiscMasterTest, ABlockSizeThatHoldsNoWholeFrameIsNone)
{
    const struct
    {
        const char *pPlan;
        std::int32_t nBlockSize;
    } rows[] = { { "block-size=0", 0 }, { "block-size=1", 0 }, { "block-size=3", 0 },
        { "block-size=-4", 0 }, { "block-size=4", 4 }, { "", 2352 } };
    for (const auto &row : rows) {
        auto pMaster = Master(row.pPlan);
        ASSERT_EQ(pMaster->Open(), DiscMasterResult::Ok);
        // Before a format is chosen the block size reads 0 whatever the plan.
        EXPECT_EQ(pMaster->GetAudioBlockSize(), 0) << "no format chosen yet";
        ASSERT_EQ(pMaster->SetActiveDiscMasterFormat(), DiscMasterResult::Ok);
        EXPECT_EQ(pMaster->GetAudioBlockSize(), row.nBlockSize) << row.pPlan;
    }
}

TEST_F(ImageDiscMasterTest, TheFaultPlanFailsTheStepsItNames)
{
    {
        // When Open fails, the listing gives nothing and Close reports the master as never opened.
        auto pMaster = Master("fail=open");
        EXPECT_EQ(pMaster->Open(), DiscMasterResult::Failed);
        EXPECT_FALSE(pMaster->EnumDiscRecorders());
        EXPECT_EQ(pMaster->Close(), DiscMasterResult::NotOpened);
    }
    {
        // Steps are separated by ';', and ":1" fails only the first call of that step.
        auto pMaster = Master("fail=format;fail=recorders:1");
        ASSERT_EQ(pMaster->Open(), DiscMasterResult::Ok);
        EXPECT_EQ(pMaster->SetActiveDiscMasterFormat(), DiscMasterResult::Failed);
        EXPECT_FALSE(pMaster->EnumDiscRecorders());
        EXPECT_TRUE(pMaster->EnumDiscRecorders()) << "only the first listing fails";
    }
    {
        auto pMaster = Master("no-recorder");
        ASSERT_EQ(pMaster->Open(), DiscMasterResult::Ok);
        const auto recorders = pMaster->EnumDiscRecorders();
        ASSERT_TRUE(recorders);
        EXPECT_TRUE(recorders->empty());
    }
    {
        auto pMaster = Master("fail=properties:1;fail=set-properties");
        ASSERT_EQ(pMaster->Open(), DiscMasterResult::Ok);
        const auto pRecorder = pMaster->EnumDiscRecorders()->front();
        // "properties:1" fails only the first read of the properties.
        EXPECT_FALSE(pRecorder->GetRecorderProperties());
        auto properties = pRecorder->GetRecorderProperties();
        ASSERT_TRUE(properties);
        properties->WriteInt("WriteSpeed", 4);
        EXPECT_EQ(pRecorder->SetRecorderProperties(*properties), DiscMasterResult::Failed);
        // The failed set leaves the speed at 24.
        EXPECT_EQ(pRecorder->GetRecorderProperties()->ReadInt("WriteSpeed"), 24);
    }
    // No failed or refused step wrote a speed to the log.
    for (const std::string &strLine : Log())
        EXPECT_FALSE(strLine.starts_with("speed")) << strLine;
}

TEST_F(ImageDiscMasterTest, TheWriteSpeedIsSetAndMaxWriteSpeedIsReadOnly)
{
    auto pMaster = Master();
    const auto pRecorder = Prepare(*pMaster);
    ASSERT_TRUE(pRecorder);
    auto properties = pRecorder->GetRecorderProperties();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->ReadInt("MaxWriteSpeed"), 24);
    EXPECT_EQ(properties->ReadInt("WriteSpeed"), 24);
    // A property the recorder does not know reads as empty.
    EXPECT_FALSE(properties->ReadInt("BufferSize"));
    properties->WriteInt("WriteSpeed", 8);
    // Writing the read-only maximum and an unknown key does not make the set fail; both are
    // ignored, as the reads after it show.
    properties->WriteInt("MaxWriteSpeed", 99);
    properties->WriteInt("NeverHeardOf", 1);
    ASSERT_EQ(pRecorder->SetRecorderProperties(*properties), DiscMasterResult::Ok);
    const auto after = pRecorder->GetRecorderProperties();
    EXPECT_EQ(after->ReadInt("WriteSpeed"), 8);
    EXPECT_EQ(after->ReadInt("MaxWriteSpeed"), 24);
    // Only the speed change is logged.
    EXPECT_EQ(Log().back(), "speed 8");
}

} // namespace
