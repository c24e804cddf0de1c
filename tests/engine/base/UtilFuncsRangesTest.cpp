/*
 * Checks UtilFuncs::RangesOverlap on frame ranges that include both ends, so 0..10 and 10..20
 * share frame 10 and overlap while 0..9 does not; the last row needs ends past 32 bits, and a
 * failing row prints both ranges.
 */
#include "engine/base/UtilFuncsRanges.h"

#include <gtest/gtest.h>

namespace {

TEST(UtilFuncsRanges, RangesOverlapWhenTheyShareAFrame)
{
    struct Row
    {
        std::int64_t a1, a2, b1, b2;
        bool bOverlap;
    };
    const Row rows[] = {
        { 0, 9, 10, 20, false },
        { 0, 10, 10, 20, true },
        { 12, 15, 10, 20, true },
        { 20, 30, 10, 20, true },
        { 21, 30, 10, 20, false },
        { 0, 100, 10, 20, true },
        { 15, 15, 10, 20, true },
        { 5000000000LL, 6000000000LL, 5999999999LL, 7000000000LL, true },
    };
    for (const Row &row : rows)
        EXPECT_EQ(UtilFuncs::RangesOverlap(row.a1, row.a2, row.b1, row.b2), row.bOverlap)
            << row.a1 << ".." << row.a2 << " and " << row.b1 << ".." << row.b2;
}

} // namespace
