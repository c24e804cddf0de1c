#include "platform/linux/LibburnDriveSpeeds.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// 10x read, 16x write, asked for 8x: what a drive tells while it holds a blank CD-R.
constexpr int s_nReadMaximum = 1764;
constexpr int s_nWriteMaximum = 2823;
constexpr int s_nAsked = 1412;

void ExpectSpeeds(const std::optional<BurnDeviceSpeeds> &speeds, std::uint32_t nRead,
    std::uint32_t nWrite, std::uint32_t nWriteMaximum)
{
    ASSERT_TRUE(speeds.has_value());
    EXPECT_EQ(speeds->nReadCurrent, nRead);
    EXPECT_EQ(speeds->nReadMaximum, nRead);
    EXPECT_EQ(speeds->nWriteCurrent, nWrite);
    EXPECT_EQ(speeds->nWriteMaximum, nWriteMaximum);
}

TEST(LibburnDriveSpeeds, AskedWriteSpeedIsCappedAtTheDrivesFastest)
{
    LibburnDriveSpeeds speeds;
    ExpectSpeeds(speeds.Answer(s_nReadMaximum, s_nWriteMaximum, s_nAsked, false), 1764, 1412, 2823);
    ExpectSpeeds(speeds.Answer(s_nReadMaximum, s_nWriteMaximum, 0, false), 1764, 2823, 2823);
    ExpectSpeeds(speeds.Answer(s_nReadMaximum, s_nWriteMaximum, 9173, false), 1764, 2823, 2823);
    ExpectSpeeds(speeds.Answer(-1, s_nWriteMaximum, s_nAsked, false), 0, 1412, 2823);
}

// The disc that a good run filled and closed has no write speed left; the session close and
// eject that follow read the speeds and must not fail on it.
TEST(LibburnDriveSpeeds, FullDiscAfterAGoodRunKeepsTheSpeedsToldBeforeIt)
{
    LibburnDriveSpeeds speeds;
    ExpectSpeeds(speeds.Answer(s_nReadMaximum, s_nWriteMaximum, s_nAsked, false), 1764, 1412, 2823);
    ExpectSpeeds(speeds.Answer(s_nReadMaximum, 0, s_nAsked, true), 1764, 1412, 2823);
    ExpectSpeeds(speeds.Answer(0, -1, 0, true), 1764, 1412, 2823);
}

TEST(LibburnDriveSpeeds, NoWriteSpeedIsAFailureUnlessAGoodRunExplainsIt)
{
    const struct
    {
        const char *pName;
        bool bToldBefore;
        bool bAfterGoodRun;
    } rows[] = {
        // No run yet, or one that failed or was refused: the disc is still writable.
        { "no good run", true, false },
        { "good run, but no speed ever told", false, true },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pName);
        LibburnDriveSpeeds speeds;
        if (row.bToldBefore) {
            ASSERT_TRUE(speeds.Answer(s_nReadMaximum, s_nWriteMaximum, s_nAsked, false));
        }
        EXPECT_FALSE(speeds.Answer(s_nReadMaximum, 0, s_nAsked, row.bAfterGoodRun));
    }
}

} // namespace
