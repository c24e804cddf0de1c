#include "platform/linux/LibburnDiscMaster.h"

#include "tests/platform/burn/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The machine that runs the tests has no CD recorder: these cases run libburn for real but can
// only reach the paths that need no drive.
namespace {

TEST(LibburnDiscMaster, ListsOnlyRealDrives)
{
    LibburnDiscMaster master;
    ASSERT_EQ(master.Open(), DiscMasterResult::Ok);
    EXPECT_EQ(master.SetActiveDiscMasterFormat(), DiscMasterResult::Ok);
    EXPECT_EQ(master.GetAudioBlockSize(), 2352);
    const auto recorders = master.EnumDiscRecorders();
    ASSERT_TRUE(recorders.has_value());
    for (const auto &pRecorder : *recorders) {
        EXPECT_FALSE(pRecorder->GetPath().empty());
        EXPECT_FALSE(pRecorder->GetPath().starts_with("stdio:"));
    }
    EXPECT_EQ(master.Close(), DiscMasterResult::Ok);
}

class LibburnDiscMasterRecordTest : public ::testing::TestWithParam<const char *>
{ };

// A pseudo-drive or a drive that is not there is refused, nothing is written, and the sink
// still hears exactly one outcome.
TEST_P(LibburnDiscMasterRecordTest, ARecorderThatIsNoDriveEndsWithOneFailedCompletion)
{
    TempDir folder;
    const std::string strPath = std::string(GetParam()) + folder.file("disc.bin");
    LibburnDiscMaster master;
    ASSERT_EQ(master.Open(), DiscMasterResult::Ok);
    auto pSink = std::make_shared<RecordingSink>();
    ASSERT_EQ(master.ProgressAdvise(pSink), DiscMasterResult::Ok);
    ASSERT_EQ(master.SetActiveDiscMasterFormat(), DiscMasterResult::Ok);
    ASSERT_EQ(master.SetActiveDiscRecorder(
                  std::make_shared<DiscRecorder>(strPath, std::nullopt, std::string(), 24)),
        DiscMasterResult::Ok);
    ASSERT_EQ(master.CreateAudioTrack(1), DiscMasterResult::Ok);
    const std::vector<std::uint8_t> vBlock(2352, 0x11);
    ASSERT_EQ(master.AddAudioTrackBlocks(vBlock), DiscMasterResult::Ok);
    ASSERT_EQ(master.CloseAudioTrack(), DiscMasterResult::Ok);

    const DiscResult nResult = master.RecordDisc(false, true);
    EXPECT_NE(nResult, DiscMasterResult::Ok);
    EXPECT_EQ(pSink->Events("complete"),
        (std::vector<std::string> { "complete " + RecordingSink::Hex(nResult) }));
    EXPECT_TRUE(pSink->Events("block").empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "disc.bin"));
}

INSTANTIATE_TEST_SUITE_P(Addresses, LibburnDiscMasterRecordTest,
    ::testing::Values("stdio:", "/nonexistent-drive"),
    [](const ::testing::TestParamInfo<const char *> &param) {
        return param.index == 0 ? std::string("StdioPseudoDrive") : std::string("MissingDrive");
    });

} // namespace
