#include "platform/linux/LibburnBurnDevice.h"

#include "platform/linux/LibburnDrive.h"
#include "platform/linux/LibburnSession.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The machine that runs the tests has no CD recorder. libburn's "stdio:" pseudo-drive stands in
// for a grabbed drive: it takes no audio, so these cases reach only the refusals of a write run,
// which must come before anything is written.
namespace {

std::string WriteFile(const TempDir &folder, const std::string &strName, std::size_t nBytes)
{
    const std::string strPath = folder.file(strName);
    std::ofstream(strPath, std::ios::binary) << std::string(nBytes, '\x11');
    return strPath;
}

TEST(LibburnBurnDevice, ARunRefusedBeforeItWroteReportsEveryTrackAsNotWritten)
{
    const LibburnSession session;
    ASSERT_TRUE(session.IsReady());
    TempDir folder;
    const std::string strGood = WriteFile(folder, "good.wav", 44 + 2352);
    const BurnJobTrack good { strGood, 44, 2352 };
    const BurnJobTrack missing { folder.file("missing.wav"), 44, 2352 };
    const struct
    {
        const char *pName;
        std::vector<BurnJobTrack> vTracks;
        const char *pText;
    } rows[] = {
        // The later track's file is gone: the earlier track must not pass for written.
        { "later track unreadable", { good, missing }, "A track file cannot be read." },
        { "no CD in the drive", { good, good }, "The drive holds no blank CD-R or CD-RW." },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pName);
        const std::filesystem::path target = folder.path() / (std::string(row.pName) + ".bin");
        auto pDrive = std::make_unique<LibburnDrive>(
            "stdio:" + target.string(), false, LibburnDrive::Tray::Keep);
        ASSERT_GT(pDrive->Result(), 0);
        LibburnBurnDevice device(std::move(pDrive), {}, row.vTracks);
        for (const BurnJobTrack &track : row.vTracks) {
            BurnCommandReport report;
            EXPECT_NE(device.WriteTrackAtOnceFromWavFile(report, track.strPath), 0);
            EXPECT_EQ(report.strError, row.pText);
            EXPECT_NE(report.nStatus, 0u);
        }
        BurnCommandReport closeReport;
        EXPECT_NE(device.CloseSession(closeReport), 0);
        EXPECT_FALSE(std::filesystem::exists(target) && std::filesystem::file_size(target) > 0);
    }
}

} // namespace
