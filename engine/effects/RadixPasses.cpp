#include "engine/effects/RadixPasses.h"

#include "engine/effects/GroupPasses.h"
#include "engine/effects/RadixButterflies.h"
#include "engine/effects/VectorClones.h"

#include <algorithm>
#include <type_traits>

namespace {

using namespace RadixKernels;

// Plain code, without vectors to shuffle in: no spans of 32 in registers.
struct NoGroups
{ };

// Passes whose spans fit in a chunk of this many values run chunk by chunk, each chunk staying
// in the first-level cache through all of them; only the wider ones go over the whole array.
// Every butterfly still sees the same inputs: only independent ones change their order.
constexpr std::int32_t s_nChunk = 2048;

std::int32_t PassCount(std::int32_t n)
{
    std::int32_t nPasses = 0;
    while ((std::int32_t(1) << nPasses) < n)
        ++nPasses;
    return nPasses;
}

// The radix-2 pass of half-span 1, whose only rotation is 1.
INLINE_IN_CLONES void PlainPass(double *pRe, double *pIm, std::int32_t n)
{
    for (std::int32_t i = 0; i + 1 < n; i += 2) {
        const double dRe = pRe[i + 1];
        const double dIm = pIm[i + 1];
        pRe[i + 1] = pRe[i] - dRe;
        pIm[i + 1] = pIm[i] - dIm;
        pRe[i] += dRe;
        pIm[i] += dIm;
    }
}

// The first three passes in time (half-spans 1, 2 and 4), or the last three in frequency, on
// each group of eight of n values, as PlainPass and a pair of half-span 2 make them; written as
// a loop over the groups, which do not fill a vector one by one.
template <bool bInFrequency>
INLINE_IN_CLONES void ThreePassesAcrossGroups(double *__restrict pRe, double *__restrict pIm,
    const double *__restrict pCos, const double *__restrict pSin, double dSign, std::int32_t n)
{
    double w1r[2], w1i[2], w2r[2], w2i[2];
    for (int j = 0; j < 2; ++j) {
        w1r[j] = pCos[2 + j];
        w1i[j] = dSign * pSin[2 + j];
        w2r[j] = pCos[4 + j];
        w2i[j] = dSign * pSin[4 + j];
    }
    for (std::int32_t g = 0; g < n; g += 8) {
        double xr[8];
        double xi[8];
        for (int k = 0; k < 8; ++k) {
            xr[k] = pRe[g + k];
            xi[k] = pIm[g + k];
        }
        const auto plainPass = [&] {
            for (int k = 0; k < 8; k += 2) {
                SumAndDifference(xr[k], xr[k + 1], xr[k], xr[k + 1]);
                SumAndDifference(xi[k], xi[k + 1], xi[k], xi[k + 1]);
            }
        };
        if constexpr (!bInFrequency)
            plainPass();
        for (int j = 0; j < 2; ++j) {
            if constexpr (bInFrequency)
                TwoButterfliesInFrequency(xr[j], xi[j], xr[2 + j], xi[2 + j], xr[4 + j], xi[4 + j],
                    xr[6 + j], xi[6 + j], w1r[j], w1i[j], w2r[j], w2i[j], dSign);
            else
                TwoButterflies(xr[j], xi[j], xr[2 + j], xi[2 + j], xr[4 + j], xi[4 + j], xr[6 + j],
                    xi[6 + j], w1r[j], w1i[j], w2r[j], w2i[j], dSign);
        }
        if constexpr (bInFrequency)
            plainPass();
        for (int k = 0; k < 8; ++k) {
            pRe[g + k] = xr[k];
            pIm[g + k] = xi[k];
        }
    }
}

// The passes of half-spans h and 2h over one span of 4h values, quarters at pA .. pD. Apart so
// that the compiler knows that the quarters do not overlap, and runs the loop on vectors.
template <bool bInFrequency>
INLINE_IN_CLONES void SpanOfTwoPasses(double *__restrict pAr, double *__restrict pAi,
    double *__restrict pBr, double *__restrict pBi, double *__restrict pCr, double *__restrict pCi,
    double *__restrict pDr, double *__restrict pDi, const double *__restrict pCos1,
    const double *__restrict pSin1, const double *__restrict pCos2, const double *__restrict pSin2,
    double dSign, std::int32_t h)
{
    for (std::int32_t j = 0; j < h; ++j) {
        if constexpr (bInFrequency)
            TwoButterfliesInFrequency(pAr[j], pAi[j], pBr[j], pBi[j], pCr[j], pCi[j], pDr[j],
                pDi[j], pCos1[j], dSign * pSin1[j], pCos2[j], dSign * pSin2[j], dSign);
        else
            TwoButterflies(pAr[j], pAi[j], pBr[j], pBi[j], pCr[j], pCi[j], pDr[j], pDi[j], pCos1[j],
                dSign * pSin1[j], pCos2[j], dSign * pSin2[j], dSign);
    }
}

// Those passes over every span of 4h of the n values.
template <bool bInFrequency>
INLINE_IN_CLONES void PairOfPasses(double *pRe, double *pIm, const double *pPassCos,
    const double *pPassSin, std::int32_t n, std::int32_t h, double dSign)
{
    for (std::int32_t i = 0; i < n; i += 4 * h)
        SpanOfTwoPasses<bInFrequency>(pRe + i, pIm + i, pRe + i + h, pIm + i + h, pRe + i + 2 * h,
            pIm + i + 2 * h, pRe + i + 3 * h, pIm + i + 3 * h, pPassCos + h, pPassSin + h,
            pPassCos + 2 * h, pPassSin + 2 * h, dSign, h);
}

// The passes on input in bit-reversed order, for n >= 2. Two at a time halve the trips through
// memory; an odd count starts with the first five span by span in registers (or the first three
// of eight values, or the one pass without rotations).
template <typename V>
INLINE_IN_CLONES void PassesInTime(double *pRe, double *pIm, const double *pPassCos,
    const double *pPassSin, std::int32_t n, double dSign)
{
    const bool bOdd = PassCount(n) % 2 == 1;
    const std::int32_t nChunk = std::min(n, s_nChunk);
    std::int32_t h = 1;
    for (std::int32_t c = 0; c < n; c += nChunk) {
        double *pChunkRe = pRe + c;
        double *pChunkIm = pIm + c;
        h = 1;
        if constexpr (!std::is_same_v<V, NoGroups>) {
            if (bOdd && n >= 32) {
                FivePasses<V, false>(pChunkRe, pChunkIm, pPassCos, pPassSin, dSign, nChunk);
                h = 32;
            }
        }
        if (bOdd && h == 1 && n >= 8) {
            ThreePassesAcrossGroups<false>(pChunkRe, pChunkIm, pPassCos, pPassSin, dSign, nChunk);
            h = 8;
        } else if (bOdd && h == 1) {
            PlainPass(pChunkRe, pChunkIm, nChunk);
            h = 2;
        }
        for (; 4 * h <= nChunk; h *= 4)
            PairOfPasses<false>(pChunkRe, pChunkIm, pPassCos, pPassSin, nChunk, h, dSign);
    }
    for (; 4 * h <= n; h *= 4)
        PairOfPasses<false>(pRe, pIm, pPassCos, pPassSin, n, h, dSign);
}

// The passes from natural order to bit-reversed order: pairs from the widest span down, an odd
// count ending as PassesInTime starts.
template <typename V>
INLINE_IN_CLONES void PassesInFrequency(double *pRe, double *pIm, const double *pPassCos,
    const double *pPassSin, std::int32_t n, double dSign)
{
    const bool bOdd = PassCount(n) % 2 == 1;
    constexpr bool bGroups = !std::is_same_v<V, NoGroups>;
    const std::int32_t nLowest = !bOdd ? 1 : bGroups && n >= 32 ? 32 : n >= 8 ? 8 : 2;
    const std::int32_t nChunk = std::min(n, s_nChunk);
    std::int32_t h = n / 4;
    for (; h >= nLowest && 4 * h > nChunk; h /= 4)
        PairOfPasses<true>(pRe, pIm, pPassCos, pPassSin, n, h, dSign);
    for (std::int32_t c = 0; c < n; c += nChunk) {
        double *pChunkRe = pRe + c;
        double *pChunkIm = pIm + c;
        for (std::int32_t hChunk = h; hChunk >= nLowest; hChunk /= 4)
            PairOfPasses<true>(pChunkRe, pChunkIm, pPassCos, pPassSin, nChunk, hChunk, dSign);
        if constexpr (bGroups) {
            if (bOdd && nLowest == 32)
                FivePasses<V, true>(pChunkRe, pChunkIm, pPassCos, pPassSin, dSign, nChunk);
        }
        if (bOdd && nLowest == 8)
            ThreePassesAcrossGroups<true>(pChunkRe, pChunkIm, pPassCos, pPassSin, dSign, nChunk);
        else if (bOdd && nLowest == 2)
            PlainPass(pChunkRe, pChunkIm, nChunk);
    }
}

// Either way with the sign known to the compiler, which then drops the (exact) multiplications
// by it from the inner loops.
template <typename V>
INLINE_IN_CLONES void PassesOf(double *pRe, double *pIm, const double *pPassCos,
    const double *pPassSin, std::int32_t n, double dSign, bool bInFrequency)
{
    if (bInFrequency && dSign > 0)
        PassesInFrequency<V>(pRe, pIm, pPassCos, pPassSin, n, 1.0);
    else if (bInFrequency)
        PassesInFrequency<V>(pRe, pIm, pPassCos, pPassSin, n, -1.0);
    else if (dSign > 0)
        PassesInTime<V>(pRe, pIm, pPassCos, pPassSin, n, 1.0);
    else
        PassesInTime<V>(pRe, pIm, pPassCos, pPassSin, n, -1.0);
}

void PlainPasses(double *pRe, double *pIm, const double *pPassCos, const double *pPassSin,
    std::int32_t n, double dSign, bool bInFrequency)
{
    PassesOf<NoGroups>(pRe, pIm, pPassCos, pPassSin, n, dSign, bInFrequency);
}

#if VECTOR_BUILDS
VECTORS_256 void Passes256(double *pRe, double *pIm, const double *pPassCos, const double *pPassSin,
    std::int32_t n, double dSign, bool bInFrequency)
{
    PassesOf<Quad>(pRe, pIm, pPassCos, pPassSin, n, dSign, bInFrequency);
}

VECTORS_512 void Passes512(double *pRe, double *pIm, const double *pPassCos, const double *pPassSin,
    std::int32_t n, double dSign, bool bInFrequency)
{
    PassesOf<Group>(pRe, pIm, pPassCos, pPassSin, n, dSign, bInFrequency);
}
#endif

} // namespace

void RadixPasses(double *pRe, double *pIm, const double *pPassCos, const double *pPassSin,
    std::int32_t n, double dSign, bool bInFrequency)
{
#if VECTOR_BUILDS
    if (Vectors512Available())
        return Passes512(pRe, pIm, pPassCos, pPassSin, n, dSign, bInFrequency);
    if (Vectors256Available())
        return Passes256(pRe, pIm, pPassCos, pPassSin, n, dSign, bInFrequency);
#endif
    PlainPasses(pRe, pIm, pPassCos, pPassSin, n, dSign, bInFrequency);
}
