#include "engine/effects/FILTER.h"

#include "tests/engine/effects/BitsDigest.h"
#include "tests/engine/effects/RandomValues.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace {

struct PaddingCase
{
    std::int32_t nCount;
    std::int32_t nPad;
    std::int64_t nExpected;
};

TEST(FILTERTest, PadsToThePowerOfTwoThatHoldsSamplesAndZeros)
{
    const PaddingCase cases[] = {
        { 8192, 2, 16384 },
        { 100, 2, 128 },
        { 2, 2, 4 },
        { 8192, 4410, 16384 },
        { 8192, 0, 8192 },
        { 1, 0, 2 },
        { 100, -2, 128 },
    };
    for (const PaddingCase &row : cases) {
        const std::vector<double> x(row.nCount, 1.0);
        const FILTER filter(row.nCount, x.data(), row.nPad, false);
        EXPECT_TRUE(filter.IsUsable());
        EXPECT_EQ(filter.PaddedLength(), row.nExpected) << row.nCount << " + " << row.nPad;
    }
    EXPECT_FALSE(FILTER(0, nullptr, 2, false).IsUsable());
}

// Signals that the trend removal takes out whole: the low pass gives them back as they were,
// the high pass gives silence.
TEST(FILTERTest, ConstantsAndLinesPassTheLowPassAndVanishInTheHighPass)
{
    struct Row
    {
        const char *name;
        double a;
        double b;
        std::int32_t nCount;
    };
    const Row rows[] = {
        { "constant", 1234.0, 0.0, 100 },
        { "two samples", -5.0, 0.0, 2 },
        { "rising line", -3000.0, 7.25, 1000 },
        { "falling line over a block", 20000.0, -4.5, 8192 },
    };
    for (const Row &row : rows) {
        std::vector<double> x(row.nCount);
        for (std::int32_t i = 0; i < row.nCount; ++i)
            x[i] = row.a + row.b * i;
        FILTER filter(row.nCount, x.data(), 2, false);
        std::vector<double> vLow(row.nCount);
        std::vector<double> vHigh(row.nCount);
        filter.LowPass(0.05, 0.05, vLow.data());
        filter.HighPass(0.05, 0.05, vHigh.data());
        for (std::int32_t i = 0; i < row.nCount; ++i) {
            ASSERT_NEAR(vLow[i], x[i], 1e-9) << row.name << " at " << i;
            ASSERT_NEAR(vHigh[i], 0.0, 1e-9) << row.name << " at " << i;
        }
    }
}

TEST(FILTERTest, LowPassAtHalfTheRateReturnsTheInput)
{
    const std::vector<double> x = RandomValues(5000, 1, 20000.0);
    FILTER filter(5000, x.data(), 2, false);
    std::vector<double> vOut(5000);
    filter.LowPass(0.5, 0.5, vOut.data());
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(vOut[i], x[i], 1e-8) << i;
}

TEST(FILTERTest, HighPassWithCutOffEqualToWidthWeighsTheZeroBinByOneOverE)
{
    // Eight samples and no padding: nothing is detrended, all of the signal is in bin 0.
    const std::vector<double> x(8, 1000.0);
    FILTER filter(8, x.data(), 0, false);
    std::vector<double> vOut(8);
    filter.HighPass(0.125, 0.125, vOut.data());
    for (const double d : vOut)
        EXPECT_NEAR(d, 1000.0 * std::exp(-1.0), 1e-9);
}

TEST(FILTERTest, WeighsEachToneByTheGaussianEdgeAtItsFrequency)
{
    // A block of a power of two and no padding is not detrended, and tones that fit it a whole
    // number of times sit in one bin each: each comes out scaled by its bin's gain.
    constexpr std::int32_t n = 8192;
    const double dLowTone = 82.0 / n;
    const double dHighTone = 2048.0 / n;
    constexpr double dCutOff = 0.1;
    const auto gauss = [&](double f) {
        return std::exp(-((f - dCutOff) / dCutOff) * ((f - dCutOff) / dCutOff));
    };
    std::vector<double> vLowTone(n);
    std::vector<double> vHighTone(n);
    std::vector<double> vMix(n);
    for (std::int32_t i = 0; i < n; ++i) {
        vLowTone[i] = 8000.0 * std::cos(2 * std::numbers::pi * dLowTone * i);
        vHighTone[i] = 8000.0 * std::sin(2 * std::numbers::pi * dHighTone * i + 0.3);
        vMix[i] = vLowTone[i] + vHighTone[i];
    }
    FILTER filter(n, vMix.data(), 0, false);
    std::vector<double> vLow(n);
    std::vector<double> vHigh(n);
    filter.LowPass(dCutOff, dCutOff, vLow.data());
    filter.HighPass(dCutOff, dCutOff, vHigh.data());
    for (std::int32_t i = 0; i < n; ++i) {
        ASSERT_NEAR(vLow[i], vLowTone[i] + gauss(dHighTone) * vHighTone[i], 1e-7) << i;
        ASSERT_NEAR(vHigh[i], gauss(dLowTone) * vLowTone[i] + vHighTone[i], 1e-7) << i;
    }
}

TEST(FILTERTest, MeanRemovalForNegativePadding)
{
    const std::vector<double> x { 1.0, 5.0, 3.0, 7.0, 4.0 };
    FILTER filter(5, x.data(), -3, false);
    std::vector<double> vHigh(5);
    // With a cut-off above every bin's weight loss, the high pass returns the signal less its mean.
    filter.HighPass(1e-9, 1e-9, vHigh.data());
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(vHigh[i], x[i] - 4.0, 1e-9);
}

// A filtered track must keep its bytes when the computation is made faster: the same
// operations in the same order on every value, whichever processor-specific copy of the loops
// runs. The digests are those of the outputs before such work; the counts reach the transform's
// lengths on both sides of its arrangements and end a run of samples inside a group of them.
TEST(FILTERTest, OutputsKeepTheirBits)
{
    struct Row
    {
        std::int32_t nCount;
        std::uint64_t nLow;
        std::uint64_t nHigh;
        std::uint64_t nBand;
    };
    const Row rows[] = {
        { 8192, 0x9b4fae5af3733a8au, 0x05aac867478601e0u, 0x94183ac5200ba30cu },
        { 5000, 0xf530fc826a1ca1bau, 0x346bf3b3e323e692u, 0xcbac794b4194ecc1u },
        { 4999, 0xa7f04d603e4a2da7u, 0x8085a0ec6d80e662u, 0x0bdf29522eb5f4d6u },
        { 37, 0x6b21b78b72344bb1u, 0x8bf278c7d8518d3eu, 0x455b361d81cc89f5u },
        { 5, 0xa9d8dd09317ba218u, 0x21e74eed1806d3d2u, 0x10d533bbca300875u },
    };
    const double dRate = 44100.0;
    for (const Row &row : rows) {
        const std::int32_t n = row.nCount;
        const std::vector<double> x = RandomValues(n, 77, 20000.0);
        std::vector<double> vLow(n);
        std::vector<double> vHigh(n);
        std::vector<double> vBand(n);
        FILTER(n, x.data(), 10, false).LowPass(4410 / dRate, 4410 / dRate, vLow.data());
        FILTER(n, x.data(), 441, false).HighPass(100 / dRate, 100 / dRate, vHigh.data());
        std::vector<double> vBandHigh(n);
        FILTER(n, x.data(), 147, false).HighPass(300 / dRate, 300 / dRate, vBandHigh.data());
        FILTER(n, vBandHigh.data(), 14, false).LowPass(3000 / dRate, 3000 / dRate, vBand.data());
        EXPECT_EQ(BitsDigest(vLow), row.nLow) << n;
        EXPECT_EQ(BitsDigest(vHigh), row.nHigh) << n;
        EXPECT_EQ(BitsDigest(vBand), row.nBand) << n;
    }
}

} // namespace

// An odd count leaves the last sample without a partner in the packed halves: it must still
// come back, with the trend, in its own place.
TEST(FILTERTest, OddCountsKeepTheLastSample)
{
    for (const std::int32_t nCount : { 3, 7, 4097 }) {
        std::vector<double> x = RandomValues(nCount, 40 + nCount, 20000.0);
        x.back() = 31000.0;
        FILTER filter(nCount, x.data(), 2, false);
        std::vector<double> vOut(nCount, 0.0);
        filter.LowPass(0.5, 0.5, vOut.data());
        for (std::int32_t i = 0; i < nCount; ++i)
            ASSERT_NEAR(vOut[i], x[i], 1e-8) << nCount << " samples, at " << i;

        std::vector<double> vLine(nCount);
        for (std::int32_t i = 0; i < nCount; ++i)
            vLine[i] = -700.0 + 3.5 * i;
        FILTER line(nCount, vLine.data(), 2, false);
        line.HighPass(0.05, 0.05, vOut.data());
        for (std::int32_t i = 0; i < nCount; ++i)
            ASSERT_NEAR(vOut[i], 0.0, 1e-9) << nCount << " samples, at " << i;
    }
}

// Building a filter straight from another's high pass must change nothing against taking the
// values out and building one of them: the same transform of the same numbers.
TEST(FILTERTest, FilterOfAHighPassEqualsOneBuiltFromItsOutput)
{
    struct Row
    {
        const char *name;
        std::int32_t nCount;
        std::int32_t nFirstPad;
        std::int32_t nSecondPad;
    };
    const Row rows[] = {
        { "a block, both in one padded length", 8192, 147, 14 },
        { "odd count", 999, 3, 20 },
        { "no padding", 4096, 0, 0 },
        { "a longer padding", 1000, 2, 100 },
        { "mean removal", 1000, 2, -5 },
        { "two samples", 2, 2, 2 },
    };
    const MRFFT shared(8192);
    for (const Row &row : rows) {
        const std::vector<double> x = RandomValues(row.nCount, 60 + row.nCount, 20000.0);
        FILTER first(row.nCount, x.data(), row.nFirstPad, false, &shared);
        const std::vector<double> vHighGains =
            FILTER::HighPassGains(first.PaddedLength(), 0.01, 0.01);
        std::vector<double> vHigh(row.nCount);
        first.HighPass(vHighGains, vHigh.data());
        FILTER expected(row.nCount, vHigh.data(), row.nSecondPad, false, &shared);
        FILTER direct(std::move(first), vHighGains, row.nSecondPad);
        ASSERT_TRUE(direct.IsUsable()) << row.name;
        ASSERT_EQ(direct.PaddedLength(), expected.PaddedLength()) << row.name;
        const std::vector<double> vLowGains =
            FILTER::LowPassGains(expected.PaddedLength(), 0.07, 0.07);
        std::vector<double> vExpected(row.nCount);
        std::vector<double> vDirect(row.nCount);
        expected.LowPass(vLowGains, vExpected.data());
        direct.LowPass(vLowGains, vDirect.data());
        EXPECT_EQ(vDirect, vExpected) << row.name;
    }
}
