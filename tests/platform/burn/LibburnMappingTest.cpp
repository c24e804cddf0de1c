/*
 * Checks LibburnMapping's conversions one table row at a time, with no drive involved: speed
 * multiples to and from libburn's kB/s, trimming of drive texts, which addresses count as
 * recorders, how grab results, media states and write outcomes become result codes, the fit of
 * audio in a blank's sectors, and drive statuses as recording phases. libburn's header is included
 * only for its status constants. Each check streams its input, so a failing row names itself.
 */
#include "platform/linux/LibburnMapping.h"

#include <gtest/gtest.h>

#include <libburn/libburn.h>

// libburn declares its C interface inside this namespace when compiled as C++.
using namespace burn;

namespace {

using LibburnMapping::Phase;

TEST(LibburnMapping, WriteSpeedNeverAsksForLessThanTheRequestedMultiple)
{
    // 1x = 176.4 kB/s, fractions rounded up (libburn's own example: 4x = 706).
    const struct
    {
        // The multiple asked for; zero and negative values are in the table too.
        std::int32_t nSpeedX;
        // libburn's kB/s for that multiple, e.g. 16x is 16 × 176.4 = 2822.4, rounded up to 2823.
        int nKbps;
    } rows[] = { { 0, 0 }, { -3, 0 }, { 1, 177 }, { 2, 353 }, { 4, 706 }, { 8, 1412 }, { 16, 2823 },
        { 24, 4234 }, { 40, 7056 }, { 48, 8468 }, { 52, 9173 } };
    for (const auto &row : rows) {
        EXPECT_EQ(LibburnMapping::WriteSpeedKbps(row.nSpeedX), row.nKbps) << row.nSpeedX << "x";
        // Only positive multiples are checked against the floor; zero and negative ones map to 0.
        if (row.nSpeedX > 0) {
            // Compared in tenths, so no fraction is needed: 16x gives 2823 × 10 = 28230, which is
            // at least 16 × 1764 = 28224.
            EXPECT_GE(LibburnMapping::WriteSpeedKbps(row.nSpeedX) * 10, row.nSpeedX * 1764);
        }
    }
}

// The rows show each case: 528 (3 × 176) becomes 530 (3 × 176.4 rounded up), 100 is raised to a
// whole 1x of 177, 0xFFFF and 0 give 0, and 5000, which is no multiple of 176, is passed on
// unchanged.
TEST(LibburnMapping, DeviceCommandSpeedsAreNeverBelowTheMultipleTheyStandFor)
{
    // The device commands count a multiple as 176 kB/s (and use a few table values); libburn
    // must still be asked for the whole multiple.
    const struct
    {
        std::uint32_t nAsked;
        int nKbps;
    } rows[] = { { 0xFFFF, 0 }, { 0, 0 }, { 176, 177 }, { 353, 353 }, { 528, 530 }, { 706, 706 },
        { 880, 882 }, { 1400, 1412 }, { 2800, 2823 }, { 4224, 4234 }, { 100, 177 },
        { 5000, 5000 } };
    for (const auto &row : rows)
        EXPECT_EQ(LibburnMapping::DeviceWriteSpeedKbps(row.nAsked), row.nKbps) << row.nAsked;
}

// Rounds to the nearest multiple rather than down: 1411 / 176.4 is just under 8 and still gives 8,
// and 7040 gives 40.
TEST(LibburnMapping, ReportedSpeedsBecomeTheNearestMultiple)
{
    const struct
    {
        int nKbps;
        std::int32_t nSpeedX;
    } rows[] = { { 0, 0 }, { 176, 1 }, { 177, 1 }, { 706, 4 }, { 1411, 8 }, { 1412, 8 },
        { 4234, 24 }, { 7056, 40 }, { 7040, 40 }, { 8467, 48 }, { 9173, 52 } };
    for (const auto &row : rows)
        EXPECT_EQ(LibburnMapping::SpeedX(row.nKbps), row.nSpeedX) << row.nKbps << " kB/s";
}

// Only trailing spaces go; the spaces inside a name stay, and an all-space text becomes empty.
TEST(LibburnMapping, DriveTextsLoseOnlyTheirTrailingPadding)
{
    EXPECT_EQ(LibburnMapping::DriveText("ACME    "), "ACME");
    EXPECT_EQ(LibburnMapping::DriveText("CD Writer 52x   "), "CD Writer 52x");
    EXPECT_EQ(LibburnMapping::DriveText("        "), "");
    EXPECT_EQ(LibburnMapping::DriveText(""), "");
}

// An address with the "stdio:" prefix is refused even when it names a device path, and only the
// second argument 1 is accepted; 2 and 3 are refused.
TEST(LibburnMapping, OnlyRealDrivesAreRecorders)
{
    EXPECT_TRUE(LibburnMapping::IsRealDrive("/dev/sr0", 1));
    EXPECT_FALSE(LibburnMapping::IsRealDrive("stdio:/tmp/disc.iso", 1));
    EXPECT_FALSE(LibburnMapping::IsRealDrive("stdio:/dev/sr0", 1));
    EXPECT_FALSE(LibburnMapping::IsRealDrive("/dev/sr0", 2));
    EXPECT_FALSE(LibburnMapping::IsRealDrive("/tmp/disc.iso", 3));
    EXPECT_FALSE(LibburnMapping::IsRealDrive("", 1));
}

// Only 1 is success; 0 and -1 give two different codes.
TEST(LibburnMapping, GrabFailuresMapToTheRecorderCodes)
{
    EXPECT_EQ(LibburnMapping::GrabResult(1), DiscMasterResult::Ok);
    EXPECT_EQ(LibburnMapping::GrabResult(0), 0x80040213u) << "recorder removed";
    EXPECT_EQ(LibburnMapping::GrabResult(-1), 0x80040217u) << "not reserved";
}

TEST(LibburnMapping, OnlyABlankCdIsWritable)
{
    // The profile numbers of CD-R, CD-RW, CD-ROM and DVD+R as a drive reports them.
    constexpr int CdR = 0x09, CdRw = 0x0a, CdRom = 0x08, DvdPlusR = 0x1b;
    const struct
    {
        int nStatus;
        int nProfile;
        DiscResult nResult;
    } rows[] = {
        { BURN_DISC_BLANK, CdR, DiscMasterResult::Ok },
        { BURN_DISC_BLANK, CdRw, DiscMasterResult::Ok },
        { BURN_DISC_EMPTY, 0, 0x8004020F },
        { BURN_DISC_BLANK, DvdPlusR, 0x80040210 },
        { BURN_DISC_FULL, CdRom, 0x80040210 },
        { BURN_DISC_FULL, CdR, 0x80040210 },
        { BURN_DISC_APPENDABLE, CdR, 0x80040210 },
        { BURN_DISC_UNSUITABLE, CdR, 0x80040210 },
        { BURN_DISC_UNREADY, 0, 0x80040219 },
        { BURN_DISC_UNGRABBED, CdR, 0x80040219 },
    };
    // Only a blank CD-R or CD-RW gives Ok; an empty drive, unsuitable or used media, and a drive
    // that is not ready or not grabbed each give their own code.
    for (const auto &row : rows) {
        EXPECT_EQ(LibburnMapping::MediaResult(row.nStatus, row.nProfile), row.nResult)
            << "status " << row.nStatus << " profile " << row.nProfile;
    }
}

// The first value must reach 2048 bytes for each sector in the second; one byte short is refused,
// and zero fits nothing.
TEST(LibburnMapping, SpaceIsCountedInUserDataSectors)
{
    EXPECT_TRUE(LibburnMapping::FitsOnMedia(2048 * 1000, 1000));
    EXPECT_FALSE(LibburnMapping::FitsOnMedia(2048 * 1000 - 1, 1000));
    EXPECT_FALSE(LibburnMapping::FitsOnMedia(0, 1));
    // 80 minutes of audio on a 700 MB blank.
    EXPECT_TRUE(LibburnMapping::FitsOnMedia(std::int64_t { 360000 } * 2048, 80 * 60 * 75));
}

// A failed write gives one of two codes, chosen by the second flag.
TEST(LibburnMapping, WriteOutcomes)
{
    EXPECT_EQ(LibburnMapping::WriteResult(true, false), DiscMasterResult::Ok);
    EXPECT_EQ(LibburnMapping::WriteResult(false, false), 0x8004020Eu);
    EXPECT_EQ(LibburnMapping::WriteResult(false, true), 0x8004020Du);
}

// Several libburn statuses fold into one phase: lead-in and pregap count as a track start, closing
// a track as writing, and lead-out as closing.
TEST(LibburnMapping, DriveStatusesBecomeRecordingPhases)
{
    const struct
    {
        int nStatus;
        Phase phase;
    } rows[] = {
        { BURN_DRIVE_IDLE, Phase::Idle },
        { BURN_DRIVE_SPAWNING, Phase::Preparing },
        { BURN_DRIVE_GRABBING, Phase::Preparing },
        { BURN_DRIVE_WRITING_LEADIN, Phase::TrackStart },
        { BURN_DRIVE_WRITING_PREGAP, Phase::TrackStart },
        { BURN_DRIVE_WRITING, Phase::Writing },
        { BURN_DRIVE_CLOSING_TRACK, Phase::Writing },
        { BURN_DRIVE_WRITING_LEADOUT, Phase::Closing },
        { BURN_DRIVE_CLOSING_SESSION, Phase::Closing },
    };
    for (const auto &row : rows)
        EXPECT_EQ(LibburnMapping::PhaseOf(row.nStatus), row.phase) << "status " << row.nStatus;
}

} // namespace
