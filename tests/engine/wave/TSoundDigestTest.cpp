/*
 * Tests the digest base class through SyntheticDigest, a subclass that computes every frame from a
 * formula, records each GetSample call and counts closes. BeginDigest settles a frame range and
 * returns how many columns it accepts. DigestSome then hands out the columns in slices and returns
 * the total done so far, which DigestAll gathers until the request is complete. Expected finds
 * each column's extremes by reading every frame, to compare with what the class computes.
 */
#include "engine/wave/TSoundDigest.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Column = TSoundDigest::SampleDigest;

// A source with no file behind it: frame f holds a left sample that rises and falls over
// 997-frame periods and a right sample that is its negative, so every range has known extremes.
class SyntheticDigest : public TSoundDigest
{
public:
    explicit SyntheticDigest(std::int64_t nFrames, bool bOpenable = true)
        : m_nFrames(nFrames)
        , m_bOpenable(bOpenable)
    { }

    // A triangle over 997-frame periods: phases 0..499 rise from -15000 to 14940, and 500..996
    // fall from 14820 back down, all inside 16 bits.
    static std::int16_t Left(std::int64_t nFrame)
    {
        const auto nPhase = static_cast<std::int32_t>(nFrame % 997);
        return static_cast<std::int16_t>((nPhase < 500 ? nPhase : 997 - nPhase) * 60 - 15000);
    }
    static std::int16_t Right(std::int64_t nFrame)
    {
        // Left never drops below -15000, so its negative always fits in 16 bits.
        return static_cast<std::int16_t>(-Left(nFrame));
    }

    bool Open() override
    {
        // The base class learns the length through m_nFrameCount, which is set only when the open
        // succeeds.
        if (m_bOpenable)
            m_nFrameCount = m_nFrames;
        return m_bOpenable;
    }
    void Close() override { ++nCloses; }
    std::uint32_t GetSample(std::int64_t nFrame) override
    {
        // Every call is recorded, those out of range included, so tests can count and check the
        // frames read.
        vCalls.push_back(nFrame);
        if (nFrame < 0 || nFrame >= m_nFrames)
            return 0;
        // Left goes in the low 16 bits and right in the high; frames outside the sound read as 0,
        // which is why columns past the end come out zero.
        return static_cast<std::uint16_t>(Left(nFrame))
            | (std::uint32_t(static_cast<std::uint16_t>(Right(nFrame))) << 16);
    }

    std::vector<std::int64_t> vCalls;
    int nCloses = 0;

private:
    std::int64_t m_nFrames;
    bool m_bOpenable;
};

// Every column of the request, however many slices it takes.
std::vector<Column> DigestAll(TSoundDigest &digest, std::uint32_t nColumns)
{
    std::vector<Column> vAll;
    for (;;) {
        std::vector<Column> vSome;
        // The return value is a running total, so it must match everything gathered so far.
        const std::uint32_t nDone = digest.DigestSome(vSome);
        vAll.insert(vAll.end(), vSome.begin(), vSome.end());
        EXPECT_EQ(nDone, vAll.size());
        // An empty slice before the end also stops the loop, so a stalled digest fails the size
        // checks instead of hanging.
        if (nDone >= nColumns || vSome.empty())
            return vAll;
    }
}

// The extremes of frames nFirst..nLast read one by one.
Column Expected(std::int64_t nFirst, std::int64_t nLast, std::int64_t nColumnLast)
{
    // The extremes start at the opposite ends of the range, so the first frame replaces them.
    // nColumnLast is the m_nLast the column reports, which may be smaller than the last frame
    // read: column 0 reads frames 0..551 but reports 550.
    Column column { nFirst, nColumnLast, -32768, 32767, -32768, 32767 };
    for (std::int64_t f = nFirst; f <= nLast; ++f) {
        column.m_nMaxLeft = std::max(column.m_nMaxLeft, SyntheticDigest::Left(f));
        column.m_nMinLeft = std::min(column.m_nMinLeft, SyntheticDigest::Left(f));
        column.m_nMaxRight = std::max(column.m_nMaxRight, SyntheticDigest::Right(f));
        column.m_nMinRight = std::min(column.m_nMinRight, SyntheticDigest::Right(f));
    }
    return column;
}

// nLast of -1 means the end of the sound; nAccepted is what BeginDigest must return, and a settled
// range of -1..-1 marks a refused request.
struct BeginCase
{
    const char *pszName;
    std::int64_t nFrames;
    std::int64_t nFirst;
    std::int64_t nLast;
    std::uint32_t nColumns;
    std::uint32_t nAccepted;
    std::int64_t nSettledFirst;
    std::int64_t nSettledLast;
};

void PrintTo(const BeginCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class BeginDigest : public ::testing::TestWithParam<BeginCase>
{ };

TEST_P(BeginDigest, SettlesTheRange)
{
    const BeginCase &row = GetParam();
    SyntheticDigest digest(row.nFrames);
    EXPECT_EQ(digest.BeginDigest(row.nFirst, row.nLast, row.nColumns), row.nAccepted);
    EXPECT_EQ(digest.GetFirstFrame(), row.nSettledFirst);
    EXPECT_EQ(digest.GetLastFrame(), row.nSettledLast);
    EXPECT_EQ(digest.GetFrameCount(), row.nFrames);
}

// A range narrower than its columns widens to one frame a column, so 5..5 becomes 5..804; a short
// sound keeps its end at 299. No columns, an empty range or an empty sound is refused.
INSTANTIATE_TEST_SUITE_P(TSoundDigest, BeginDigest,
    ::testing::Values(BeginCase { "WholeTrackIn800", 441000, 0, -1, 800, 800, 0, 440999 },
        BeginCase { "ShortSoundWidensToOneFrameAColumn", 300, 0, -1, 800, 800, 0, 299 },
        BeginCase { "OneFrameRange", 1000, 5, 5, 800, 800, 5, 804 },
        BeginCase { "OneFrameSound", 1, 0, -1, 800, 800, 0, 0 },
        BeginCase { "NoColumns", 441000, 0, -1, 0, 0, -1, -1 },
        BeginCase { "ZeroWidthRange", 1000, 500, 499, 800, 0, -1, -1 },
        BeginCase { "FirstBeyondLast", 1000, 600, 100, 10, 0, -1, -1 },
        BeginCase { "EmptySound", 0, 0, -1, 800, 0, -1, -1 }),
    [](const ::testing::TestParamInfo<BeginCase> &row) { return row.param.pszName; });

TEST(TSoundDigest, SourceThatCannotOpenRefusesEveryRequest)
{
    SyntheticDigest digest(1000, false);
    EXPECT_EQ(digest.BeginDigest(0, -1, 10), 0u);
    std::vector<Column> vColumns(3);
    // A refused request still clears the vector, which held three columns.
    EXPECT_EQ(digest.DigestSome(vColumns), 0u);
    EXPECT_TRUE(vColumns.empty());
}

TEST(TSoundDigest, TrackOf441000FramesIn800Columns)
{
    SyntheticDigest digest(441000);
    ASSERT_EQ(digest.BeginDigest(0, -1, 800), 800u);
    const std::vector<Column> vColumns = DigestAll(digest, 800);
    ASSERT_EQ(vColumns.size(), 800u);
    // 551.25 frames a column, every frame read.
    EXPECT_EQ(vColumns[0], Expected(0, 551, 550));
    // Column c starts at floor(c * 551.25): 551 for column 1, 1102 for column 2.
    EXPECT_EQ(vColumns[1], Expected(551, 1102, 1101));
    // 4 x 551.25 = 2205 exactly; the columns ascend without overlapping.
    EXPECT_EQ(vColumns[4].m_nFirst, 2205);
    // Each column starts after the previous one ends, so no frame is counted twice.
    for (std::size_t c = 1; c < vColumns.size(); ++c)
        EXPECT_GT(vColumns[c].m_nFirst, vColumns[c - 1].m_nLast) << "column " << c;
    EXPECT_LE(vColumns.back().m_nLast, 440999);
    EXPECT_EQ(digest.nCloses, 1) << "the source is closed once the request is done";
}

TEST(TSoundDigest, TenMillionFramesIn1000ColumnsReadEveryHundredthFrame)
{
    SyntheticDigest digest(10000000);
    ASSERT_EQ(digest.BeginDigest(0, -1, 1000), 1000u);
    const std::vector<Column> vColumns = DigestAll(digest, 1000);
    ASSERT_EQ(vColumns.size(), 1000u);
    // Each column spans 10000 frames, but only every hundredth frame is read: 100 reads a column,
    // 100000 in all.
    EXPECT_EQ(digest.vCalls.size(), 100000u) << "100 samples a column";
    EXPECT_TRUE(std::all_of(
        digest.vCalls.begin(), digest.vCalls.end(), [](std::int64_t f) { return f % 100 == 0; }));
    for (std::int64_t c : { 0, 1, 517, 999 }) {
        EXPECT_EQ(vColumns[std::size_t(c)].m_nFirst, c * 10000);
        EXPECT_EQ(vColumns[std::size_t(c)].m_nLast, c * 10000 + 9999);
    }
}

TEST(TSoundDigest, ColumnsBeyondAShortSoundAreZero)
{
    SyntheticDigest digest(300);
    ASSERT_EQ(digest.BeginDigest(0, -1, 800), 800u);
    const std::vector<Column> vColumns = DigestAll(digest, 800);
    ASSERT_EQ(vColumns.size(), 800u);
    for (std::int64_t c = 0; c < 300; ++c)
        EXPECT_EQ(vColumns[std::size_t(c)], Expected(c, c, c));
    // The 500 columns past a 300-frame sound keep their own start, report 299 as their last frame,
    // and carry zero extremes.
    for (std::int64_t c = 300; c < 800; ++c)
        EXPECT_EQ(vColumns[std::size_t(c)], (Column { c, 299, 0, 0, 0, 0 })) << "column " << c;
}

TEST(TSoundDigest, OneFrameSoundGivesOneColumnOfIt)
{
    SyntheticDigest digest(1);
    ASSERT_EQ(digest.BeginDigest(0, -1, 4), 4u);
    const std::vector<Column> vColumns = DigestAll(digest, 4);
    ASSERT_EQ(vColumns.size(), 4u);
    EXPECT_EQ(vColumns[0], Expected(0, 0, 0));
    // The last column lies past the one frame, so it reports last frame 0 and zero extremes.
    EXPECT_EQ(vColumns[3], (Column { 3, 0, 0, 0, 0, 0 }));
}

TEST(TSoundDigest, RangeFarBeyondTheSoundEnds)
{
    // So wide a column would need a sampling step beyond 32 bits.
    SyntheticDigest digest(1000);
    // With two columns, half of this range would need a sampling step too wide for 32 bits; the
    // first column takes all 1000 frames and the second, past the end, is zero.
    const std::int64_t nLast = std::numeric_limits<std::int64_t>::max() - 1;
    ASSERT_EQ(digest.BeginDigest(0, nLast, 2), 2u);
    const std::vector<Column> vColumns = DigestAll(digest, 2);
    ASSERT_EQ(vColumns.size(), 2u);
    EXPECT_EQ(vColumns[0].m_nFirst, 0);
    EXPECT_EQ(vColumns[0].m_nLast, 999);
    EXPECT_EQ(vColumns[1].m_nLast, 999);
    EXPECT_EQ(vColumns[1].m_nMaxLeft, 0);
}

TEST(TSoundDigest, RefusedRequestReportsNoColumnsOfTheOneBefore)
{
    SyntheticDigest digest(1000);
    ASSERT_EQ(digest.BeginDigest(0, -1, 10), 10u);
    ASSERT_EQ(DigestAll(digest, 10).size(), 10u);
    // After a completed request, a refused one must not leave the old columns for DigestSome to
    // report.
    EXPECT_EQ(digest.BeginDigest(600, 100, 10), 0u);
    std::vector<Column> vColumns;
    EXPECT_EQ(digest.DigestSome(vColumns), 0u);
    EXPECT_TRUE(vColumns.empty());
}

TEST(TSoundDigest, GetSamplesStopsAtTheEnd)
{
    SyntheticDigest digest(3000);
    WaveFileUtils::t_vecSamples vSamples(7);
    // The end is exclusive and clipped to the sound, so 1000..5000 on 3000 frames gives 2000
    // samples; the seven that were there are replaced.
    digest.GetSamples(vSamples, 1000, 5000);
    ASSERT_EQ(vSamples.size(), 2000u);
    EXPECT_EQ(vSamples[0],
        (WaveFileUtils::Sample { SyntheticDigest::Left(1000), SyntheticDigest::Right(1000) }));
    EXPECT_EQ(vSamples[1999],
        (WaveFileUtils::Sample { SyntheticDigest::Left(2999), SyntheticDigest::Right(2999) }));

    // Starting at the frame count gives an empty vector.
    digest.GetSamples(vSamples, 3000, 5000);
    EXPECT_TRUE(vSamples.empty());

    SyntheticDigest closed(3000, false);
    WaveFileUtils::t_vecSamples vKept(7);
    // When the source cannot open, GetSamples returns without touching the vector.
    closed.GetSamples(vKept, 0, 10);
    EXPECT_EQ(vKept.size(), 7u) << "the vector stays as it was when the source cannot open";
}

} // namespace
