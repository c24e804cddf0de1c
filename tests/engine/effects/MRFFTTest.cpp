/*
 * Checks MRFFT against a reference DFT computed in long double and against its own variants: the
 * complex transform of either sign, the real forward and inverse transforms that pack 2N real
 * samples into N complex slots, the versions that take or leave data in bit-reversed order, the
 * unscaled inverse, and the split steps that weigh a spectrum between a forward and an inverse
 * pass. Each input comes from RandomValues with a fixed seed, so reruns see the same numbers.
 * Exact comparisons and chained bit digests mean a faster arrangement must repeat the same
 * arithmetic in the same order, not merely land near the result.
 */
#include "engine/effects/MRFFT.h"

#include "tests/engine/effects/BitsDigest.h"
#include "tests/engine/effects/RandomValues.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;

// The textbook sum, in long double so that it is the more accurate of the two.
std::vector<Complex> NaiveDft(const std::vector<Complex> &x, int nSign)
{
    // The length is held as long double so the angle is divided in extended precision, like the
    // rest of the sum.
    const auto n = static_cast<long double>(x.size());
    std::vector<Complex> result(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) {
        long double dRe = 0;
        long double dIm = 0;
        for (std::size_t j = 0; j < x.size(); ++j) {
            // Reducing j*k modulo the length keeps the angle within one turn before cos and sin
            // see it; for 16 samples, j = k = 15 gives 225 % 16 = 1, an angle of 2π/16 instead of
            // 225 times that.
            const long double dAngle =
                nSign * 2 * std::numbers::pi_v<long double> * ((j * k) % x.size()) / n;
            // This is the complex product x[j]·exp(i·angle) written out, so nSign = +1 means a
            // positive exponent, the same convention MRFFT::Transform is checked against.
            dRe += x[j].real() * std::cos(dAngle) - x[j].imag() * std::sin(dAngle);
            dIm += x[j].real() * std::sin(dAngle) + x[j].imag() * std::cos(dAngle);
        }
        // The sums are rounded to double only once, at the end, which keeps the reference well
        // inside the 1e-12 tolerance.
        result[k] = Complex(static_cast<double>(dRe), static_cast<double>(dIm));
    }
    return result;
}

TEST(MRFFTTest, TransformMatchesTheDefiningSumForEveryLengthUpTo16)
{
    // Lengths 1 to 16 include powers of two, primes and other composites, and each must report
    // itself usable.
    for (std::int32_t n = 1; n <= 16; ++n) {
        for (const int nSign : { +1, -1 }) {
            // The seeds depend on the length but not on the sign, so both signs transform the same
            // input; the real and imaginary parts use different seeds so they never coincide.
            std::vector<double> vRe = RandomValues(n, 100 + n);
            std::vector<double> vIm = RandomValues(n, 200 + n);
            std::vector<Complex> x(n);
            for (std::int32_t j = 0; j < n; ++j)
                x[j] = Complex(vRe[j], vIm[j]);
            const MRFFT fft(n);
            ASSERT_TRUE(fft.IsUsable());
            // Transform works in place on the two arrays, so the vectors now hold the spectrum.
            fft.Transform(vRe.data(), vIm.data(), nSign);
            const std::vector<Complex> expected = NaiveDft(x, nSign);
            for (std::int32_t k = 0; k < n; ++k) {
                EXPECT_NEAR(vRe[k], expected[k].real(), 1e-12) << "N " << n << " sign " << nSign;
                EXPECT_NEAR(vIm[k], expected[k].imag(), 1e-12) << "N " << n << " sign " << nSign;
            }
        }
    }
}

// ForwardReal takes 2N real samples, even ones in the real array and odd ones in the imaginary
// array, and returns bins 0..N-1 of their length-2N spectrum.
TEST(MRFFTTest, ForwardRealPacksTheSpectrumOfTwiceTheLength)
{
    for (const std::int32_t n : { 1, 2, 3, 4, 5, 8, 12, 16 }) {
        const std::vector<double> x = RandomValues(2 * n, 300 + n);
        std::vector<Complex> complexX(x.begin(), x.end());
        // X[k] = sum x[j] exp(+i pi j k / N): the +1 transform of length 2N.
        const std::vector<Complex> expected = NaiveDft(complexX, +1);
        std::vector<double> vRe(n);
        std::vector<double> vIm(n);
        for (std::int32_t j = 0; j < n; ++j) {
            vRe[j] = x[2 * j];
            vIm[j] = x[2 * j + 1];
        }
        MRFFT(n).ForwardReal(vRe.data(), vIm.data());
        EXPECT_NEAR(vRe[0], expected[0].real(), 1e-12) << "N " << n;
        // For real input bins 0 and N are both real, so their two real parts share slot 0: bin 0
        // in the real array and bin N in the imaginary one.
        EXPECT_NEAR(vIm[0], expected[n].real(), 1e-12) << "the half-rate term, N " << n;
        // Only bins 1..N-1 are checked, since for real input bins N+1..2N-1 are the conjugates of
        // these.
        for (std::int32_t k = 1; k < n; ++k) {
            EXPECT_NEAR(vRe[k], expected[k].real(), 1e-12) << "N " << n << " k " << k;
            EXPECT_NEAR(vIm[k], expected[k].imag(), 1e-12) << "N " << n << " k " << k;
        }
    }
}

TEST(MRFFTTest, InverseRealUndoesForwardRealForEveryLengthUsed)
{
    // Lengths run through every power of two from 1 to 8192, and the round trip must return the
    // input without any scaling by the caller, so InverseReal includes the division.
    for (std::int32_t n = 1; n <= 8192; n *= 2) {
        const std::vector<double> vOriginalRe = RandomValues(n, 400 + n);
        const std::vector<double> vOriginalIm = RandomValues(n, 500 + n);
        std::vector<double> vRe = vOriginalRe;
        std::vector<double> vIm = vOriginalIm;
        const MRFFT fft(n);
        fft.ForwardReal(vRe.data(), vIm.data());
        fft.InverseReal(vRe.data(), vIm.data());
        double dWorst = 0;
        for (std::int32_t j = 0; j < n; ++j) {
            dWorst = std::max(dWorst, std::abs(vRe[j] - vOriginalRe[j]));
            dWorst = std::max(dWorst, std::abs(vIm[j] - vOriginalIm[j]));
        }
        EXPECT_LT(dWorst, 1e-12) << "N " << n;
    }
}

// The permuted forward transform takes its samples in bit-reversed order and must give the
// spectrum in natural order exactly equal to ForwardReal's, bit for bit.
TEST(MRFFTTest, PermutedOrderGivesTheSameSpectrumAndSamples)
{
    for (const std::int32_t n : { 1, 2, 6, 8, 4096 }) {
        std::vector<double> vRe = RandomValues(n, 800 + n);
        std::vector<double> vIm = RandomValues(n, 900 + n);
        std::vector<double> vPermutedRe(n);
        std::vector<double> vPermutedIm(n);
        const MRFFT fft(n);
        for (std::int32_t j = 0; j < n; ++j) {
            // BitReversed(j) gives the slot a natural-order sample j takes in the permuted layout,
            // so this scatter builds the permuted input.
            vPermutedRe[fft.BitReversed(j)] = vRe[j];
            vPermutedIm[fft.BitReversed(j)] = vIm[j];
        }
        fft.ForwardReal(vRe.data(), vIm.data());
        fft.ForwardRealPermuted(vPermutedRe.data(), vPermutedIm.data());
        EXPECT_EQ(vPermutedRe, vRe) << "N " << n;
        EXPECT_EQ(vPermutedIm, vIm) << "N " << n;

        // And back, the samples left in the permuted order.
        fft.InverseRealPermuted(vPermutedRe.data(), vPermutedIm.data());
        fft.InverseReal(vRe.data(), vIm.data());
        for (std::int32_t j = 0; j < n; ++j) {
            EXPECT_NEAR(vPermutedRe[fft.BitReversed(j)], vRe[j], 1e-12) << "N " << n;
            EXPECT_NEAR(vPermutedIm[fft.BitReversed(j)], vIm[j], 1e-12) << "N " << n;
        }
    }
}

TEST(MRFFTTest, ComplexRoundTripScalesByTheLength)
{
    // Transform scales neither way, so the +1 then -1 pass multiplies every value by the length;
    // lengths 6 and 7 check this off the powers of two.
    for (const std::int32_t n : { 6, 7, 4096, 8192 }) {
        const std::vector<double> vOriginalRe = RandomValues(n, 600 + n);
        const std::vector<double> vOriginalIm = RandomValues(n, 700 + n);
        std::vector<double> vRe = vOriginalRe;
        std::vector<double> vIm = vOriginalIm;
        const MRFFT fft(n);
        fft.Transform(vRe.data(), vIm.data(), +1);
        fft.Transform(vRe.data(), vIm.data(), -1);
        for (std::int32_t j = 0; j < n; ++j) {
            ASSERT_NEAR(vRe[j] / n, vOriginalRe[j], 1e-12) << "N " << n;
            ASSERT_NEAR(vIm[j] / n, vOriginalIm[j], 1e-12) << "N " << n;
        }
    }
}

TEST(MRFFTTest, LengthOneLeavesTheDataAndNonPositiveLengthsAreUnusable)
{
    // A length of one is usable and leaves its single value as it was; zero and negative lengths
    // report themselves unusable.
    const MRFFT one(1);
    EXPECT_TRUE(one.IsUsable());
    double dRe = 3.5;
    double dIm = -2.0;
    one.Transform(&dRe, &dIm, +1);
    EXPECT_EQ(dRe, 3.5);
    EXPECT_EQ(dIm, -2.0);
    EXPECT_FALSE(MRFFT(0).IsUsable());
    EXPECT_FALSE(MRFFT(-4).IsUsable());
}

TEST(MRFFTTest, UnscaledInverseLeavesOnlyTheScaling)
{
    // The scaled inverse must equal the unscaled one multiplied by 1/n, exactly: a division by n
    // could round differently, so the scaled result has to be produced by that same
    // multiplication.
    for (const std::int32_t n : { 1, 2, 8, 4096 }) {
        const MRFFT fft(n);
        std::vector<double> vRe = RandomValues(n, 1000 + n);
        std::vector<double> vIm = RandomValues(n, 1100 + n);
        std::vector<double> vUnscaledRe = vRe;
        std::vector<double> vUnscaledIm = vIm;
        fft.InverseRealPermuted(vRe.data(), vIm.data());
        fft.InverseRealPermutedUnscaled(vUnscaledRe.data(), vUnscaledIm.data());
        const double dScale = 1.0 / n;
        for (std::int32_t j = 0; j < n; ++j) {
            EXPECT_EQ(vUnscaledRe[j] * dScale, vRe[j]) << "N " << n << " at " << j;
            EXPECT_EQ(vUnscaledIm[j] * dScale, vIm[j]) << "N " << n << " at " << j;
        }
    }
}

// The filters weigh a spectrum through the split steps: every bit must be what the whole real
// transforms with a weighting between them give.
TEST(MRFFTTest, SplitStepsWeighExactlyAsTheWholeTransforms)
{
    // Lengths include non-powers of two and the 4096 and 8192 lengths, since the spectrum is
    // weighed with random gains at each.
    for (const std::int32_t n : { 1, 2, 3, 4, 6, 8, 16, 4096, 8192 }) {
        const MRFFT fft(n);
        const std::vector<double> vRe = RandomValues(n, 1200 + n, 3000.0);
        const std::vector<double> vIm = RandomValues(n, 1300 + n, 3000.0);
        // One gain per bin plus one more: gains[0..n-1] for the bins in the real slots and the
        // imaginary slots 1..n-1, and gains[n] for the half-rate term.
        std::vector<double> vGains = RandomValues(n + 1, 1400 + n);

        std::vector<double> vWholeRe = vRe;
        std::vector<double> vWholeIm = vIm;
        // The reference path: a whole permuted real forward transform, the weighting, then a whole
        // unscaled permuted inverse.
        fft.ForwardRealPermuted(vWholeRe.data(), vWholeIm.data());
        // The imaginary slot of bin 0 holds the half-rate term, which has a gain of its own.
        for (std::int32_t k = 0; k < n; ++k) {
            vWholeRe[k] *= vGains[k];
            vWholeIm[k] *= vGains[k == 0 ? n : k];
        }
        fft.InverseRealPermutedUnscaled(vWholeRe.data(), vWholeIm.data());

        std::vector<double> vSplitRe = vRe;
        std::vector<double> vSplitIm = vIm;
        // The split path: the complex pass alone, then WeighSpectrum, which reads that spectrum
        // and writes the weighted one into separate arrays, then the inverse complex pass.
        fft.TransformPermuted(vSplitRe.data(), vSplitIm.data());
        const std::vector<double> vTransformRe = vSplitRe;
        const std::vector<double> vTransformIm = vSplitIm;
        std::vector<double> vOutRe(n);
        std::vector<double> vOutIm(n);
        // The half-rate gain is passed on its own, as the reference applies it to the imaginary
        // part of slot 0.
        fft.WeighSpectrum(vSplitRe.data(), vSplitIm.data(), vGains.data(), vGains[n], vOutRe.data(),
            vOutIm.data());
        // WeighSpectrum must leave its input arrays untouched, so a caller can weigh one spectrum
        // with several gain sets.
        EXPECT_EQ(vSplitRe, vTransformRe) << "N " << n << ": the spectrum was changed";
        EXPECT_EQ(vSplitIm, vTransformIm) << "N " << n << ": the spectrum was changed";
        fft.InverseTransformPermuted(vOutRe.data(), vOutIm.data());
        // Exact equality: the split steps must perform the same operations as the whole real
        // transforms with the weighting between them.
        EXPECT_EQ(vOutRe, vWholeRe) << "N " << n;
        EXPECT_EQ(vOutIm, vWholeIm) << "N " << n;
    }
}

// The passes in time and in frequency, either sign, as the plain radix-2 loops gave them: a
// faster arrangement of the same arithmetic must keep every bit, at every power of two that
// the filters reach.
TEST(MRFFTTest, TransformsKeepTheirBits)
{
    struct Row
    {
        std::int32_t n;
        std::uint64_t nDigest;
    };
    // Lengths run over every power of two from 2 to 16384; the digests are fixed values the
    // outputs must keep.
    const Row rows[] = {
        { 2, 0x86ae1eb22bd73fa5u },
        { 4, 0xd3838a4ef1d7ae12u },
        { 8, 0x883e58c5d5d4e87du },
        { 16, 0x5bfdfb5f7813a48au },
        { 32, 0x5dcd76c60a9d94b1u },
        { 64, 0x6a0316a203ddbdc1u },
        { 128, 0x445532980299b78cu },
        { 256, 0x22a9ae2823e1f8e1u },
        { 512, 0xcdd26de79918a14bu },
        { 1024, 0x8641e621c1069268u },
        { 2048, 0x9256bca981168b01u },
        { 4096, 0x8f970312102eff53u },
        { 8192, 0x49eea9c3ce7e1cf2u },
        { 16384, 0x48747adbe7ef3564u },
    };
    for (const Row &row : rows) {
        const std::int32_t n = row.n;
        const MRFFT fft(n);
        const std::vector<double> vRe = RandomValues(n, 1500 + n, 20000.0);
        const std::vector<double> vIm = RandomValues(n, 1600 + n, 20000.0);
        // The digest starts from a fixed value and is carried through all four transforms, so one
        // wrong bit in any of them changes the final number.
        std::uint64_t nDigest = 14695981039346656037u;
        // Ways 0 and 1 are Transform with sign +1 and -1, way 2 the permuted forward pass and way
        // 3 the permuted inverse; each starts from a fresh copy of the same input.
        for (int nWay = 0; nWay < 4; ++nWay) {
            std::vector<double> vOutRe = vRe;
            std::vector<double> vOutIm = vIm;
            if (nWay < 2)
                fft.Transform(vOutRe.data(), vOutIm.data(), nWay == 0 ? +1 : -1);
            else if (nWay == 2)
                fft.TransformPermuted(vOutRe.data(), vOutIm.data());
            else
                fft.InverseTransformPermuted(vOutRe.data(), vOutIm.data());
            // The real outputs are folded in first and the imaginary ones after, continuing the
            // running digest.
            nDigest = BitsDigest(vOutIm, BitsDigest(vOutRe, nDigest));
        }
        EXPECT_EQ(nDigest, row.nDigest) << "N " << n;
    }
}

} // namespace
