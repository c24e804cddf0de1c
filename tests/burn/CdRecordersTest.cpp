/*
 * Checks the recorder look-ups of CdRecorders against the image recorder, which the tests steer
 * through four environment variables: a folder, a display name, a maximum speed and a plan of
 * drives and failures. Each fixture test points the recorder at a fresh folder and clears all four
 * variables before and after, so no setting leaks between tests. Besides the returned lists and
 * speeds, the tests count the recorder's log lines, so that each library start, device creation
 * and open is matched by its shutdown, destruction or close, failing paths included.
 */
#include "burn/CdRecorders.h"

#include "tests/burn/BurnTestFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<TRecorderList::Line>;

const char *const ImageVariables[] = { "KORVANTEL_IMAGE_RECORDER", "KORVANTEL_IMAGE_RECORDER_NAME",
    "KORVANTEL_IMAGE_RECORDER_MAX_SPEED", "KORVANTEL_IMAGE_RECORDER_PLAN" };

// Recorder look-ups on the image recorder that the environment selects.
class CdRecordersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing first drops any setting left over from the surrounding environment before the
        // folder is set.
        ClearVariables();
        ::setenv("KORVANTEL_IMAGE_RECORDER", Folder().c_str(), 1);
    }
    void TearDown() override { ClearVariables(); }

    static void ClearVariables()
    {
        for (const char *pName : ImageVariables)
            ::unsetenv(pName);
    }
    static void Plan(const std::string &strPlan)
    {
        ::setenv("KORVANTEL_IMAGE_RECORDER_PLAN", strPlan.c_str(), 1);
    }
    [[nodiscard]] std::string Folder() const { return (m_temp.path() / "discs").string(); }
    [[nodiscard]] std::vector<std::string> Log() const
    {
        return BurnTestFiles::ReadLines(std::filesystem::path(Folder()) / "recorder.log");
    }
    // Matches by prefix, so a line counts whatever follows its opening words.
    [[nodiscard]] std::ptrdiff_t LogLinesStartingWith(const std::string &strPrefix) const
    {
        const std::vector<std::string> vLog = Log();
        return std::count_if(vLog.begin(), vLog.end(),
            [&](const std::string &strLine) { return strLine.starts_with(strPrefix); });
    }

    TempDir m_temp;
};

TEST(CdRecorderSpeeds, KilobytesPerSecondAndMultiplesConvertByTheTableElseBy176)
{
    // Values off the table fall to division by 176 with truncation: 2822 / 176 = 16.03 gives 16
    // and 100 gives 0. Both 0xFFFF and 0 give 0.
    const struct
    {
        std::uint32_t nKbps;
        std::int32_t nX;
    } toX[] = { { 353, 2 }, { 352, 2 }, { 4234, 24 }, { 100, 0 }, { 0xFFFF, 0 }, { 176, 1 },
        { 2800, 16 }, { 2822, 16 }, { 0, 0 } };
    for (const auto &row : toX)
        EXPECT_EQ(CdRecorders::SpeedKbToX(row.nKbps), row.nX) << row.nKbps;

    // The other way multiplies by 176 (3 × 176 = 528, 24 × 176 = 4224) except where the table
    // rules: 8x gives 1400 rather than 1408, and 16x gives 2800 rather than 2816. Zero and
    // negatives give 0xFFFF.
    const struct
    {
        std::int32_t nX;
        std::uint32_t nKbps;
    } toKb[] = { { 0, 0xFFFF }, { 8, 1400 }, { 5, 880 }, { 24, 4224 }, { 1, 176 }, { 3, 528 },
        { 16, 2800 }, { -2, 0xFFFF } };
    for (const auto &row : toKb)
        EXPECT_EQ(CdRecorders::SpeedXToKb(row.nX), row.nKbps) << row.nX;
}

TEST_F(CdRecordersTest, TheMmcListHoldsRecordersByDeviceNodeAndVendorAndProductRunTogether)
{
    const struct
    {
        // In the expected names the first word fills eight columns before the rest follows, so
        // "Image" gains three spaces and the eight-letter first word gains none. A drive node from
        // the plan comes first in parentheses. Plans that fail or have no recorder give an empty
        // list.
        const char *pPlan;
        const char *pName;
        Lines vLines;
    } rows[] = {
        { "drive=/dev/sr0;reader", "Image Recorder",
            { { "(/dev/sr0) Image   Recorder", "9,0,0,0" } } },
        { "address=1,2,3,4", "KORVANTL CD-R 52x", { { "KORVANTLCD-R 52x", "1,2,3,4" } } },
        // Dots and backslashes are the system's decoration, not the drive's name.
        { "drive=\\\\.\\sr1", "Image Recorder", { { "(sr1) Image   Recorder", "9,0,0,0" } } },
        { "no-recorder;reader", "Image Recorder", {} },
        { "fail=start", "Image Recorder", {} },
        { "fail=create-device", "Image Recorder", {} },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pPlan);
        Plan(row.pPlan);
        ::setenv("KORVANTEL_IMAGE_RECORDER_NAME", row.pName, 1);
        TRecorderList list;
        // The stale line shows that enumeration empties the list before filling it.
        list.Add("stale", "1,1,1,1");
        // Starts true, and every row expects false afterwards, so the MMC listing writes the flag
        // itself.
        bool bImapiAvailable = true;
        CdRecorders::EnumerateCdRecorders(list, false, bImapiAvailable);
        EXPECT_EQ(list.Lines(), row.vLines);
        EXPECT_FALSE(bImapiAvailable);
        // Failing plans must also leave every library start and device creation undone again.
        EXPECT_EQ(LogLinesStartingWith("library start"), LogLinesStartingWith("library shutdown"));
        EXPECT_EQ(LogLinesStartingWith("create device"), LogLinesStartingWith("destroy device"));
    }
}

TEST_F(CdRecordersTest, TheImapiListNamesTheRecorderByItsDisplayNamesWithItsPathAsId)
{
    // A recorder that fails to format is dropped while IMAPI stays available; with no disc master,
    // or when the open fails, IMAPI is unavailable.
    const struct
    {
        const char *pPlan;
        bool bAvailable;
        Lines vLines;
    } rows[] = {
        { "", true, { { "Image Recorder", "image:" + Folder() } } },
        { "no-recorder", true, {} },
        { "fail=format", true, {} },
        { "no-master", false, {} },
        { "fail=open", false, {} },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pPlan);
        Plan(row.pPlan);
        TRecorderList list;
        // Set to the opposite of the expectation, so the check proves the call wrote the flag
        // either way.
        bool bImapiAvailable = !row.bAvailable;
        CdRecorders::EnumerateCdRecorders(list, true, bImapiAvailable);
        EXPECT_EQ(list.Lines(), row.vLines);
        EXPECT_EQ(bImapiAvailable, row.bAvailable);
    }
}

TEST_F(CdRecordersTest, TheMaximumWriteSpeedIsTheRecordersOrMinusOne)
{
    // The IMAPI id is "image:" plus the recorder folder; any other path, even one below it, finds
    // no recorder.
    const std::string strImapiId = "image:" + Folder();
    const struct
    {
        const char *pName;
        const char *pPlan;
        const char *pMaxSpeed;
        std::string strDeviceId;
        bool bUseImapi;
        std::int32_t nSpeed;
    } rows[] = {
        { "mmc 24x", "", "24", "9,0,0,0", false, 24 },
        { "mmc 16x", "", "16", "9,0,0,0", false, 16 },
        { "mmc 1x", "", "1", "9,0,0,0", false, 1 },
        { "mmc three items", "", "24", "9,0,0", false, -1 },
        { "mmc no device there", "", "24", "1,0,0,0", false, -1 },
        { "mmc speeds unreadable", "fail=speeds", "24", "9,0,0,0", false, -1 },
        { "mmc empty device", "empty-device", "24", "9,0,0,0", false, -1 },
        { "imapi 24x", "", "24", strImapiId, true, 24 },
        { "imapi 5x", "", "5", strImapiId, true, 5 },
        { "imapi other path", "", "24", strImapiId + "/other", true, -1 },
        { "imapi no properties", "fail=properties", "24", strImapiId, true, -1 },
        { "imapi no master", "no-master", "24", strImapiId, true, -1 },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pName);
        Plan(row.pPlan);
        ::setenv("KORVANTEL_IMAGE_RECORDER_MAX_SPEED", row.pMaxSpeed, 1);
        // Removing the log on each row keeps the balance counts to this row's calls.
        std::filesystem::remove(std::filesystem::path(Folder()) / "recorder.log");
        EXPECT_EQ(CdRecorders::GetMaxWriteSpeed(row.strDeviceId, row.bUseImapi), row.nSpeed);
        EXPECT_EQ(LogLinesStartingWith("library start"), LogLinesStartingWith("library shutdown"));
        EXPECT_EQ(LogLinesStartingWith("create device"), LogLinesStartingWith("destroy device"));
        EXPECT_EQ(LogLinesStartingWith("open"), LogLinesStartingWith("close"));
    }
    Plan("");
    std::filesystem::remove(std::filesystem::path(Folder()) / "recorder.log");
    // An id of three items is refused before the library is started, as the zero count shows.
    EXPECT_EQ(CdRecorders::GetMaxWriteSpeed("1,0,1", false), -1);
    EXPECT_EQ(LogLinesStartingWith("library start"), 0) << "the library is not started";
}

TEST(TRecorderListTest, SetValueReplacesTheFirstLineOfTheNameAndAddKeepsDuplicates)
{
    TRecorderList list;
    list.SetValue("A", "1");
    list.SetValue("B", "2");
    // Setting an existing name replaces its value in place, so A keeps its first position.
    list.SetValue("A", "3");
    EXPECT_EQ(list.Lines(), (Lines { { "A", "3" }, { "B", "2" } }));
    // Add appends even for a name already present, and Value still returns the first B.
    list.Add("B", "4");
    EXPECT_EQ(list.Lines().size(), 3U);
    EXPECT_EQ(list.Value("B"), "2");
    // A missing name reads as empty.
    EXPECT_EQ(list.Value("C"), "");
    list.Clear();
    EXPECT_TRUE(list.Lines().empty());
}

} // namespace
