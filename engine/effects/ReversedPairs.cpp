#include "engine/effects/ReversedPairs.h"

#include "engine/effects/VectorClones.h"
#include "engine/effects/VectorLanes.h"

namespace {

using VectorLanes::Load;
using VectorLanes::Quad;
using VectorLanes::Store;

// The arrays are walked in tiles of four pairs from each of four rows, the rows a quarter of
// the arrays apart: pair j = h nRow + m + l (h, l < 4, m a multiple of 4) stands at position
// BitReversed(m) + R(l) nRow + R(h), R reversing two bits. So a tile reads four runs of
// consecutive samples and writes four runs of consecutive positions, turned by a transposition,
// instead of one scattered position per pair.
constexpr int s_nReversed2[4] = { 0, 2, 1, 3 };

// Rows become columns.
INLINE_IN_CLONES void Transpose(Quad (&x)[4])
{
    const Quad t0 = __builtin_shufflevector(x[0], x[1], 0, 4, 2, 6);
    const Quad t1 = __builtin_shufflevector(x[0], x[1], 1, 5, 3, 7);
    const Quad t2 = __builtin_shufflevector(x[2], x[3], 0, 4, 2, 6);
    const Quad t3 = __builtin_shufflevector(x[2], x[3], 1, 5, 3, 7);
    x[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    x[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    x[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    x[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Sample i less the line, for a double or four of them.
template <typename T> INLINE_IN_CLONES T Detrended(T x, T i, double dOffset, double dSlope)
{
    return (x - dOffset) - i * dSlope;
}

// A value of the transform's output back as sample i.
template <bool bAddTrend, typename T>
INLINE_IN_CLONES T Restored(T x, T i, double dScale, double dOffset, double dSlope)
{
    const T d = x * dScale;
    if constexpr (bAddTrend)
        return d + dOffset + i * dSlope;
    else
        return d;
}

// Pair j detrended, one sample at a time: for pairs at the end of the samples.
INLINE_IN_CLONES void PackPair(const double *pSamples, std::int32_t nCount, std::int32_t j,
    double dOffset, double dSlope, double &dRe, double &dIm)
{
    const std::int32_t i = 2 * j;
    dRe = i < nCount ? Detrended<double>(pSamples[i], i, dOffset, dSlope) : 0.0;
    dIm = i + 1 < nCount ? Detrended<double>(pSamples[i + 1], i + 1, dOffset, dSlope) : 0.0;
}

template <bool bAddTrend>
INLINE_IN_CLONES void ReadOutPair(double dRe, double dIm, std::int32_t nCount, std::int32_t j,
    double dScale, double dOffset, double dSlope, double *pOut)
{
    const std::int32_t i = 2 * j;
    if (i < nCount)
        pOut[i] = Restored<bAddTrend, double>(dRe, i, dScale, dOffset, dSlope);
    if (i + 1 < nCount)
        pOut[i + 1] = Restored<bAddTrend, double>(dIm, i + 1, dScale, dOffset, dSlope);
}

// Pairs j .. j + 3 detrended, real parts in re, imaginary ones in im.
INLINE_IN_CLONES void PackFour(const double *__restrict pSamples, std::int32_t nCount,
    std::int32_t j, double dOffset, double dSlope, Quad &re, Quad &im)
{
    const std::int32_t i = 2 * j;
    if (i + 8 <= nCount) {
        const auto a = Load<Quad>(pSamples + i);
        const auto b = Load<Quad>(pSamples + i + 4);
        const Quad index = Quad { 0.0, 2.0, 4.0, 6.0 } + static_cast<double>(i);
        re = Detrended(__builtin_shufflevector(a, b, 0, 2, 4, 6), index, dOffset, dSlope);
        im = Detrended(__builtin_shufflevector(a, b, 1, 3, 5, 7), index + 1.0, dOffset, dSlope);
    } else if (i >= nCount) {
        re = Quad {};
        im = Quad {};
    } else {
        double dRe[4];
        double dIm[4];
        for (int l = 0; l < 4; ++l)
            PackPair(pSamples, nCount, j + l, dOffset, dSlope, dRe[l], dIm[l]);
        re = Load<Quad>(dRe);
        im = Load<Quad>(dIm);
    }
}

// One pair at a time, for short runs and processors without 256-bit vectors.
template <bool bAddTrend>
void ReadOutPlain(const double *pRe, const double *pIm, const std::int32_t *pReversed,
    std::int32_t nCount, double dScale, double dOffset, double dSlope, double *pOut)
{
    for (std::int32_t j = 0; 2 * j < nCount; ++j)
        ReadOutPair<bAddTrend>(
            pRe[pReversed[j]], pIm[pReversed[j]], nCount, j, dScale, dOffset, dSlope, pOut);
}

#if VECTOR_BUILDS
VECTORS_256 void PackInTiles(const double *__restrict pSamples, std::int32_t nCount,
    const std::int32_t *__restrict pReversed, std::int32_t nHalf, double dOffset, double dSlope,
    double *__restrict pRe, double *__restrict pIm)
{
    const std::int32_t nRow = nHalf / 4;
    // Tile by tile in the order of the positions written: scattered reads cost less than
    // scattered writes of parts of cache lines.
    for (std::int32_t q = 0; q < nRow; q += 4) {
        const std::int32_t m = pReversed[q];
        Quad re[4];
        Quad im[4];
        // Row t is that of h = R(t), so that a column's lane t belongs at R(h) = t.
#pragma GCC unroll 4
        for (int t = 0; t < 4; ++t)
            PackFour(pSamples, nCount, s_nReversed2[t] * nRow + m, dOffset, dSlope, re[t], im[t]);
        Transpose(re);
        Transpose(im);
#pragma GCC unroll 4
        for (int l = 0; l < 4; ++l) {
            const std::int32_t p = q + s_nReversed2[l] * nRow;
            Store(pRe + p, re[l]);
            Store(pIm + p, im[l]);
        }
    }
}

template <bool bAddTrend>
INLINE_IN_CLONES void ReadOutWithTrend(const double *__restrict pRe, const double *__restrict pIm,
    const std::int32_t *__restrict pReversed, std::int32_t nHalf, std::int32_t nCount,
    double dScale, double dOffset, double dSlope, double *__restrict pOut)
{
    const std::int32_t nRow = nHalf / 4;
    const Quad evens = { 0.0, 2.0, 4.0, 6.0 };
    for (std::int32_t m = 0; m < nRow && 2 * m < nCount; m += 4) {
        Quad re[4];
        Quad im[4];
#pragma GCC unroll 4
        for (int l = 0; l < 4; ++l) {
            const std::int32_t p = pReversed[m] + s_nReversed2[l] * nRow;
            re[l] = Load<Quad>(pRe + p);
            im[l] = Load<Quad>(pIm + p);
        }
        Transpose(re);
        Transpose(im);
#pragma GCC unroll 4
        for (int t = 0; t < 4; ++t) {
            const std::int32_t j = s_nReversed2[t] * nRow + m;
            const std::int32_t i = 2 * j;
            if (i + 8 <= nCount) {
                const Quad index = evens + static_cast<double>(i);
                const Quad x = Restored<bAddTrend>(re[t], index, dScale, dOffset, dSlope);
                const Quad y = Restored<bAddTrend>(im[t], index + 1.0, dScale, dOffset, dSlope);
                Store(pOut + i, __builtin_shufflevector(x, y, 0, 4, 1, 5));
                Store(pOut + i + 4, __builtin_shufflevector(x, y, 2, 6, 3, 7));
            } else if (i < nCount) {
                for (int l = 0; l < 4; ++l)
                    ReadOutPair<bAddTrend>(
                        re[t][l], im[t][l], nCount, j + l, dScale, dOffset, dSlope, pOut);
            }
        }
    }
}

VECTORS_256 void ReadOutInTiles(const double *__restrict pRe, const double *__restrict pIm,
    const std::int32_t *__restrict pReversed, std::int32_t nHalf, std::int32_t nCount,
    double dScale, bool bAddTrend, double dOffset, double dSlope, double *__restrict pOut)
{
    if (bAddTrend)
        ReadOutWithTrend<true>(pRe, pIm, pReversed, nHalf, nCount, dScale, dOffset, dSlope, pOut);
    else
        ReadOutWithTrend<false>(pRe, pIm, pReversed, nHalf, nCount, dScale, 0.0, 0.0, pOut);
}
#endif

} // namespace

namespace ReversedPairs {

void Pack(const double *pSamples, std::int32_t nCount, const std::int32_t *pReversed,
    std::int32_t nHalf, double dOffset, double dSlope, double *pRe, double *pIm)
{
#if VECTOR_BUILDS
    if (nHalf >= 16 && Vectors256Available())
        return PackInTiles(pSamples, nCount, pReversed, nHalf, dOffset, dSlope, pRe, pIm);
#endif
    // Position by position: scattered writes would cost more than scattered reads.
    for (std::int32_t p = 0; p < nHalf; ++p)
        PackPair(pSamples, nCount, pReversed[p], dOffset, dSlope, pRe[p], pIm[p]);
}

void ReadOut(const double *pRe, const double *pIm, const std::int32_t *pReversed,
    [[maybe_unused]] std::int32_t nHalf, std::int32_t nCount, double dScale, bool bAddTrend,
    double dOffset, double dSlope, double *pOut)
{
#if VECTOR_BUILDS
    if (nHalf >= 16 && Vectors256Available())
        return ReadOutInTiles(
            pRe, pIm, pReversed, nHalf, nCount, dScale, bAddTrend, dOffset, dSlope, pOut);
#endif
    if (bAddTrend)
        ReadOutPlain<true>(pRe, pIm, pReversed, nCount, dScale, dOffset, dSlope, pOut);
    else
        ReadOutPlain<false>(pRe, pIm, pReversed, nCount, dScale, 0.0, 0.0, pOut);
}

} // namespace ReversedPairs
