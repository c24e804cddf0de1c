/*
 * Tests the streaming rate converter. A resample_struct set up by SetRates keeps the read position
 * and a history of past frames, and each Resample call appends the frames its block yields. So a
 * stream cut into any blocks must come out as if it had been fed whole. Checks cover pass-through,
 * exact output counts, constant and sine inputs at several rate pairs, clipping and refused rates.
 * They also check that output, position and history agree after every block with the per-channel
 * reference in ResampleByChannel, on both the widest and the portable sums. Gcd and BlackmanSinc
 * are tested on their own.
 */
#include "engine/wave/WaveFileUtilsResample.h"

#include "ResampleByChannel.h"

#include "engine/wave/UtilFuncsResample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <string>

namespace {

using WaveFileUtils::Sample;
using WaveFileUtils::t_vecSamples;

t_vecSamples Noise(std::size_t nCount)
{
    // Fixed seed: the same frames every run, so a failure repeats.
    std::mt19937 generator(12345);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    t_vecSamples frames(nCount);
    for (Sample &frame : frames)
        frame = { std::int16_t(sample(generator)), std::int16_t(sample(generator)) };
    return frames;
}

t_vecSamples Constant(std::size_t nCount, std::int16_t nValue)
{
    return t_vecSamples(nCount, Sample { nValue, nValue });
}

// A sine of nHz at nRate frames a second; the right channel is the negated left.
t_vecSamples Sine(std::size_t nCount, double dHz, std::int32_t nRate)
{
    t_vecSamples frames(nCount);
    for (std::size_t i = 0; i < nCount; ++i) {
        const auto nValue = std::int16_t(10000 * std::sin(2 * std::numbers::pi * dHz * i / nRate));
        // Negating the right channel makes the channels differ, so any mix-up between them shows.
        frames[i] = { nValue, std::int16_t(-nValue) };
    }
    return frames;
}

t_vecSamples Convert(
    std::int32_t nIn, std::int32_t nOut, const t_vecSamples &input, std::size_t nBlock)
{
    WaveFileUtils::resample_struct state;
    // EXPECT rather than ASSERT, because this helper returns a value and gtest's ASSERT works only
    // in void functions.
    EXPECT_TRUE(state.SetRates(nIn, nOut));
    t_vecSamples out;
    // The last block is whatever is left: 3,000 frames in blocks of 7 end with a block of 4.
    for (std::size_t nAt = 0; nAt < input.size(); nAt += nBlock)
        WaveFileUtils::Resample(
            state, input.data() + nAt, std::min(nBlock, input.size() - nAt), out);
    return out;
}

TEST(Resample, EqualRatesPassFramesThroughBitForBit)
{
    const t_vecSamples input = Noise(5000);
    // The test expects both 44,100 and 44,101 to pass through unchanged.
    for (std::int32_t nIn : { 44100, 44101 }) {
        SCOPED_TRACE(nIn);
        WaveFileUtils::resample_struct state;
        ASSERT_TRUE(state.SetRates(nIn, 44100));
        // Starting with one frame already in the vector shows that output is appended.
        t_vecSamples out = { Sample { 1, 2 } };
        WaveFileUtils::Resample(state, input.data(), input.size(), out);
        ASSERT_EQ(out.size(), 5001u) << "appended, not replaced";
        EXPECT_EQ(out.front(), (Sample { 1, 2 }));
        EXPECT_TRUE(std::equal(input.begin(), input.end(), out.begin() + 1));
    }
}

// Under floor(k / 2) + 16 < 1000, the largest k is 1,967, giving 1,968 frames.
TEST(Resample, DoublingTheRateOfAFirstBlockOf1000Frames)
{
    // Output k exists while floor(k / 2) + 16 < 1000.
    EXPECT_EQ(Convert(22050, 44100, Noise(1000), 1000).size(), 1968u);
}

TEST(Resample, BlocksJoinWithoutASeam)
{
    const t_vecSamples input = Noise(3000);
    const t_vecSamples whole = Convert(22050, 44100, input, input.size());
    EXPECT_EQ(Convert(22050, 44100, input, 5), whole);
    EXPECT_EQ(Convert(22050, 44100, input, 1), whole);
    EXPECT_EQ(Convert(44100, 22050, input, 7), Convert(44100, 22050, input, input.size()));
}

TEST(Resample, MillionsOfFramesFromOneCallJoinExactly)
{
    // One frame a second up to 65,536 (an exact ratio): one call makes more frames than one
    // pass of the filter holds. Output k exists while k / 65,536 rounded + 16 < 33.
    const t_vecSamples input = Noise(33);
    const t_vecSamples whole = Convert(1, 65536, input, input.size());
    // k / 65,536 rounded stays at 16 or below while k < 16.5 × 65,536 = 1,081,344, the expected
    // count.
    EXPECT_EQ(whole.size(), 1081344u);
    // Feeding one frame per call must give the identical million frames.
    EXPECT_EQ(Convert(1, 65536, input, 1), whole);
}

struct RatePair
{
    std::int32_t nIn;
    std::int32_t nOut;
};

void PrintTo(const RatePair &rates, std::ostream *pStream)
{
    *pStream << rates.nIn << " to " << rates.nOut;
}

// The first output whose taps all read inputs of the stream rather than the zero history.
std::size_t FirstFilledOutput(const RatePair &rates)
{
    // For 22,050 to 44,100 this is ceil(32) + 1 = 33, and for 8,000 to 44,100 it is ceil(88.2) + 1
    // = 90. When lowering the rate, the floor of 32 applies.
    return std::max<std::size_t>(32, std::size_t(std::ceil(16.0 * rates.nOut / rates.nIn)) + 1);
}

class ResampleRates : public ::testing::TestWithParam<RatePair>
{ };

TEST_P(ResampleRates, ConstantStaysConstantOnceTheHistoryIsFilled)
{
    const RatePair rates = GetParam();
    const t_vecSamples out = Convert(rates.nIn, rates.nOut, Constant(4000, 10000), 1000);
    ASSERT_GT(out.size(), 1000u);
    for (std::size_t k = FirstFilledOutput(rates); k < out.size(); ++k) {
        ASSERT_NEAR(out[k].m_nLeft, 10000, 1) << "frame " << k;
        ASSERT_NEAR(out[k].m_nRight, 10000, 1) << "frame " << k;
    }
}

TEST_P(ResampleRates, SineKeepsItsShapeAndTime)
{
    // The first output sits on the first input, so output k is the sine at k / output rate.
    const RatePair rates = GetParam();
    const t_vecSamples out = Convert(rates.nIn, rates.nOut, Sine(8000, 1000, rates.nIn), 2048);
    // The stream loses 16 input frames, then yields out / in frames for each further input: 22,050
    // to 44,100 expects (8,000 − 16) × 2 = 15,968 frames, give or take 2.
    const double dExpectedCount = (8000 - 16) * double(rates.nOut) / rates.nIn;
    EXPECT_NEAR(double(out.size()), dExpectedCount, 2.0);
    for (std::size_t k = FirstFilledOutput(rates); k < out.size(); ++k) {
        const double dIdeal =
            10000 * std::sin(2 * std::numbers::pi * 1000 * double(k) / rates.nOut);
        // A tolerance of 30 against an amplitude of 10,000 allows for the filter's error.
        ASSERT_NEAR(out[k].m_nLeft, dIdeal, 30) << "frame " << k;
        ASSERT_NEAR(out[k].m_nRight, -dIdeal, 30) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(All, ResampleRates,
    ::testing::Values(RatePair { 22050, 44100 }, RatePair { 32000, 44100 },
        RatePair { 44100, 48000 }, RatePair { 48000, 44100 }, RatePair { 8000, 44100 },
        RatePair { 44100, 22050 }, RatePair { 44101, 22050 }, RatePair { 88200, 44100 }),
    [](const auto &row) {
        return std::to_string(row.param.nIn) + "to" + std::to_string(row.param.nOut);
    });

// Full-scale noise in runs that alternate between equal channels (a widened mono source) and
// two different channels, so that every way through the converter is taken and left again.
t_vecSamples MixedNoise(std::size_t nCount, bool bMonoRuns, bool bStereoRuns)
{
    std::mt19937 generator(777);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::uniform_int_distribution<std::size_t> run(1, 700);
    t_vecSamples frames;
    bool bMono = bMonoRuns;
    while (frames.size() < nCount) {
        // Runs of 1 to 700 frames, with the last run cut to fit nCount.
        const std::size_t nRun = std::min(run(generator), nCount - frames.size());
        for (std::size_t i = 0; i < nRun; ++i) {
            const auto nLeft = std::int16_t(sample(generator));
            frames.push_back({ nLeft, bMono ? nLeft : std::int16_t(sample(generator)) });
        }
        // With both flags, mono and stereo runs alternate; with mono only, every run stays mono;
        // with stereo only, every run stays stereo.
        bMono = bMonoRuns && (!bStereoRuns || !bMono);
    }
    return frames;
}

struct Stream
{
    // One converter's state and the output it has appended so far.
    WaveFileUtils::resample_struct state;
    t_vecSamples out;
};

// Feeds both converters the same blocks; after each block their frames and states must match.
void ExpectSameAsByChannel(const RatePair &rates, const t_vecSamples &input,
    const std::function<std::size_t()> &nextBlock, bool bDriftApart, bool bPortableOnly)
{
    Stream fast;
    Stream reference;
    // Only the fast converter can be forced onto the portable sums; the reference is the same
    // either way.
    fast.state.m_bPortableOnly = bPortableOnly;
    ASSERT_TRUE(fast.state.SetRates(rates.nIn, rates.nOut));
    ASSERT_TRUE(reference.state.SetRates(rates.nIn, rates.nOut));
    std::size_t nBlocks = 0;
    for (std::size_t nAt = 0; nAt < input.size(); ++nBlocks) {
        // The size comes from nextBlock but never runs past the end of the input.
        const std::size_t nBlock = std::min(nextBlock(), input.size() - nAt);
        WaveFileUtils::Resample(fast.state, input.data() + nAt, nBlock, fast.out);
        ResampleByChannel::Resample(reference.state, input.data() + nAt, nBlock, reference.out);
        nAt += nBlock;
        // A failed ASSERT ends only this helper call, and the caller moves on to its next input.
        ASSERT_EQ(fast.out, reference.out) << "after the block that ends at frame " << nAt;
        // Positions are compared exactly, per channel, along with the history, so a block boundary
        // cannot hide a diverging state.
        ASSERT_EQ(fast.state.m_dPosition, reference.state.m_dPosition) << "at frame " << nAt;
        ASSERT_EQ(fast.state.m_vHistory, reference.state.m_vHistory) << "at frame " << nAt;
        // After the first block, both streams move channel 1's position on by 0.375, so the rest
        // of the stream is checked with channels whose positions no longer agree.
        if (bDriftApart && nBlocks == 0)
            for (Stream *pStream : { &fast, &reference })
                pStream->state.m_dPosition[1] += 0.375;
    }
}

class ResampleLikeByChannel : public ::testing::TestWithParam<RatePair>
{ };

TEST_P(ResampleLikeByChannel, GivesTheSameFramesForAnyInputAndBlocks)
{
    const RatePair rates = GetParam();
    struct Input
    {
        const char *pszName;
        t_vecSamples frames;
    };
    const Input inputs[] = { { "mono", MixedNoise(3000, true, false) },
        { "stereo", MixedNoise(3000, false, true) }, { "mixed", MixedNoise(3000, true, true) } };
    std::mt19937 generator(99);
    std::uniform_int_distribution<std::size_t> anySize(1, 1500);
    struct Blocks
    {
        const char *pszName;
        std::function<std::size_t()> next;
    };
    // Fixed sizes of 13 and 1,024, plus random sizes of 1 to 1,500 drawn from one generator shared
    // by every use of the random row.
    const Blocks blocks[] = { { "13", [] { return 13; } }, { "1024", [] { return 1024; } },
        { "random", [&] { return anySize(generator); } } };
    // The processor's widest sums where it has them, and the portable ones everywhere.
    for (const bool bPortableOnly : { false, true }) {
        SCOPED_TRACE(bPortableOnly ? "portable sums" : "widest sums");
        for (const Input &input : inputs)
            for (const Blocks &block : blocks) {
                SCOPED_TRACE(std::string(input.pszName) + " in blocks of " + block.pszName);
                ExpectSameAsByChannel(rates, input.frames, block.next, false, bPortableOnly);
            }
        SCOPED_TRACE("channels whose positions drift apart");
        // The drift check uses the mixed input with random blocks.
        ExpectSameAsByChannel(rates, inputs[2].frames, blocks[2].next, true, bPortableOnly);
    }
}

INSTANTIATE_TEST_SUITE_P(All, ResampleLikeByChannel,
    ::testing::Values(RatePair { 22050, 44100 }, RatePair { 11025, 44100 },
        RatePair { 32000, 44100 }, RatePair { 44100, 48000 }, RatePair { 48000, 44100 },
        RatePair { 96000, 44100 }, RatePair { 44100, 22050 }, RatePair { 44101, 22050 },
        RatePair { 88200, 44100 }, RatePair { 8000, 44100 }),
    [](const auto &row) {
        return std::to_string(row.param.nIn) + "to" + std::to_string(row.param.nOut);
    });

TEST(Resample, OvershootIsClippedNotWrapped)
{
    // Runs of 10 frames at full scale: halving the rate overshoots by about a tenth.
    t_vecSamples square(4000);
    for (std::size_t i = 0; i < square.size(); ++i) {
        // Alternates 10 frames at 32,767 with 10 at -32,768, a period of 20 inputs.
        const std::int16_t nValue = (i / 10) % 2 ? -32768 : 32767;
        square[i] = { nValue, nValue };
    }
    const t_vecSamples out = Convert(44100, 22050, square, square.size());
    std::int16_t nMax = 0, nMin = 0;
    // The first 32 outputs are skipped, since they still read the zero history.
    for (std::size_t k = 32; k < out.size(); ++k) {
        nMax = std::max(nMax, out[k].m_nLeft);
        nMin = std::min(nMin, out[k].m_nLeft);
        // Output k lies on input 2k; inside a run it keeps the run's sign.
        const std::size_t nInRun = 2 * k % 20;
        if (nInRun >= 3 && nInRun <= 6) {
            ASSERT_GT(out[k].m_nLeft, 30000) << "frame " << k;
        }
        if (nInRun >= 13 && nInRun <= 16) {
            ASSERT_LT(out[k].m_nLeft, -30000) << "frame " << k;
        }
    }
    // The overshoot must reach the 16-bit limits and stop there.
    EXPECT_EQ(nMax, 32767);
    EXPECT_EQ(nMin, -32768);
}

struct RefusedCase
{
    const char *pszName;
    std::int32_t nIn;
    std::int32_t nOut;
};

void PrintTo(const RefusedCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class ResampleRefusedRates : public ::testing::TestWithParam<RefusedCase>
{ };

TEST_P(ResampleRefusedRates, AreRefusedAndChangeNothing)
{
    const RefusedCase &row = GetParam();
    WaveFileUtils::resample_struct state;
    EXPECT_FALSE(state.SetRates(row.nIn, row.nOut));
    const t_vecSamples input = Noise(100);
    t_vecSamples out;
    WaveFileUtils::Resample(state, input.data(), input.size(), out);
    EXPECT_EQ(out, input) << "the state still converts 44,100 to 44,100";
}

// 3,000,000,000 does not fit in std::int32_t and converts to a negative rate. 1 to 2,097,152 is
// refused, while 1 to 65,536 above is accepted.
INSTANTIATE_TEST_SUITE_P(All, ResampleRefusedRates,
    ::testing::Values(RefusedCase { "InputZero", 0, 44100 },
        RefusedCase { "InputNegative", -22050, 44100 }, RefusedCase { "OutputZero", 44100, 0 },
        RefusedCase { "OutputNegative", 44100, -1 },
        RefusedCase { "HeaderRateAbove2To31", static_cast<std::int32_t>(3000000000u), 44100 },
        RefusedCase { "MillionsOfFramesPerInputFrame", 1, 2097152 }),
    [](const auto &row) { return std::string(row.param.pszName); });

TEST(Resample, LargestRateDownToOneFrameASecond)
{
    // 40 frames at the largest int32 rate last far less than a second, so one output frame is
    // expected.
    EXPECT_EQ(Convert(2147483647, 1, Noise(40), 40).size(), 1u);
}

TEST(UtilFuncs, Gcd)
{
    EXPECT_EQ(UtilFuncs::Gcd(44100, 22050), 22050);
    EXPECT_EQ(UtilFuncs::Gcd(48000, 44100), 300);
    EXPECT_EQ(UtilFuncs::Gcd(44100, 32000), 100);
    EXPECT_EQ(UtilFuncs::Gcd(22050, 44101), 1);
    // A zero second argument gives the first.
    EXPECT_EQ(UtilFuncs::Gcd(7, 0), 7);
}

TEST(UtilFuncs, BlackmanSincIsALowPassKernelCentredOnItsMiddle)
{
    // The centre index is half the length: 16 of 32.
    EXPECT_FLOAT_EQ(UtilFuncs::BlackmanSinc(16, 0.5f, 32), 0.5f) << "the centre is the cutoff";
    // The window 0.42 − 0.5 + 0.08 is 0 wherever both cosines are 1, which happens at index 0 and
    // at index equal to the length, so 31 of 31 is also 0.
    EXPECT_NEAR(UtilFuncs::BlackmanSinc(0, 1.0f, 31), 0.0f, 1e-6) << "the window ends at 0";
    EXPECT_NEAR(UtilFuncs::BlackmanSinc(31, 1.0f, 31), 0.0f, 1e-6);
    // sin(pi * 0.5 * 2) / (pi * 2) = 0 two samples from the centre at half band.
    EXPECT_NEAR(UtilFuncs::BlackmanSinc(18, 0.5f, 32), 0.0f, 1e-6);
    // One sample from the centre at half band: sin(pi / 2) / pi under the window.
    const double dWindow = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * 17 / 32)
        + 0.08 * std::cos(4 * std::numbers::pi * 17 / 32);
    EXPECT_NEAR(UtilFuncs::BlackmanSinc(17, 0.5f, 32), dWindow / std::numbers::pi, 1e-6);
}

} // namespace
