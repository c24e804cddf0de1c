#include "engine/effects/MRFFT.h"

#include "engine/effects/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <numeric>
#include <utility>

namespace {

// Twiddles come from a recurrence that restarts from exact values every so many steps: nearly
// the accuracy of a cos and sin call per entry for a fraction of the cost.
constexpr std::int32_t s_nExactEvery = 32;

void FillTwiddles(
    std::vector<double> &vCos, std::vector<double> &vSin, std::int32_t nLength, std::int32_t nCount)
{
    vCos.resize(static_cast<std::size_t>(nCount));
    vSin.resize(static_cast<std::size_t>(nCount));
    const double dStep = 2.0 * std::numbers::pi / nLength;
    const double dStepCos = std::cos(dStep);
    const double dStepSin = std::sin(dStep);
    for (std::int32_t m = 0; m < nCount; ++m) {
        if (m % s_nExactEvery == 0) {
            vCos[m] = std::cos(dStep * m);
            vSin[m] = std::sin(dStep * m);
        } else {
            vCos[m] = vCos[m - 1] * dStepCos - vSin[m - 1] * dStepSin;
            vSin[m] = vSin[m - 1] * dStepCos + vCos[m - 1] * dStepSin;
        }
    }
}

// cos and sin of k pi / N for the real wrappers' untangling, k < (N + 1) / 2, made by the
// trigonometric recurrence that those wrappers are defined with, so that the values are the
// same to the last bit as when the loop advanced them itself; a table keeps that chain of
// dependent multiplications out of every transform.
void FillUntangleTwiddles(std::vector<double> &vCos, std::vector<double> &vSin, std::int32_t n)
{
    const std::int32_t nCount = std::max<std::int32_t>((n + 1) / 2, 1);
    vCos.assign(static_cast<std::size_t>(nCount), 1.0);
    vSin.assign(static_cast<std::size_t>(nCount), 0.0);
    const double dTheta = std::numbers::pi / n;
    const double dHalfSin = std::sin(0.5 * dTheta);
    const double dWpr = -2.0 * dHalfSin * dHalfSin;
    const double dWpi = std::sin(dTheta);
    double dWr = 1.0 + dWpr;
    double dWi = dWpi;
    for (std::int32_t k = 1; k < nCount; ++k) {
        vCos[k] = dWr;
        vSin[k] = dWi;
        const double dTemp = dWr;
        dWr = dWr * dWpr - dWi * dWpi + dWr;
        dWi = dWi * dWpr + dTemp * dWpi + dWi;
    }
}

// The real wrappers' untangling loop over bins k = 1 .. nMiddle - 1 and their mirrors, read
// backwards from pEndRe and pEndIm (one past the last bin); dSignW is -1 for the inverse.
VECTOR_CLONES void UntangleHalves(double *__restrict pRe, double *__restrict pIm,
    double *__restrict pEndRe, double *__restrict pEndIm, const double *__restrict pWr,
    const double *__restrict pWi, double dSignW, std::int32_t nMiddle)
{
    const double dSign2 = 0.5 * dSignW;
    for (std::int32_t k = 1; k < nMiddle; ++k) {
        const double dWr = pWr[k];
        const double dWi = dSignW * pWi[k];
        const double dMRe = pEndRe[-k];
        const double dMIm = pEndIm[-k];
        const double dH1r = 0.5 * (pRe[k] + dMRe);
        const double dH1i = 0.5 * (pIm[k] - dMIm);
        const double dH2r = dSign2 * (pIm[k] + dMIm);
        const double dH2i = -dSign2 * (pRe[k] - dMRe);
        pRe[k] = dH1r + dWr * dH2r - dWi * dH2i;
        pIm[k] = dH1i + dWr * dH2i + dWi * dH2r;
        pEndRe[-k] = dH1r - dWr * dH2r + dWi * dH2i;
        pEndIm[-k] = -dH1i + dWr * dH2i + dWi * dH2r;
    }
}

// ForwardReal's untangling of bins k and N - k, their weighting by their gains and
// InverseReal's untangling of the two, in one trip: the same operations on each value as the
// three loops, so the same results. pIn* and pOut* are the first bins of the input and output,
// pInEnd* and pOutEnd* one past their last.
VECTOR_CLONES void WeighHalves(const double *__restrict pInRe, const double *__restrict pInIm,
    const double *__restrict pInEndRe, const double *__restrict pInEndIm, double *__restrict pOutRe,
    double *__restrict pOutIm, double *__restrict pOutEndRe, double *__restrict pOutEndIm,
    const double *__restrict pGains, const double *__restrict pGainsEnd,
    const double *__restrict pWr, const double *__restrict pWi, std::int32_t nMiddle)
{
    for (std::int32_t k = 1; k < nMiddle; ++k) {
        const double dWr = pWr[k];
        const double dWi = pWi[k];
        const double dMRe = pInEndRe[-k];
        const double dMIm = pInEndIm[-k];
        const double dH1r = 0.5 * (pInRe[k] + dMRe);
        const double dH1i = 0.5 * (pInIm[k] - dMIm);
        const double dH2r = 0.5 * (pInIm[k] + dMIm);
        const double dH2i = -0.5 * (pInRe[k] - dMRe);
        const double dGk = pGains[k];
        const double dGm = pGainsEnd[-k];
        const double dXkRe = (dH1r + dWr * dH2r - dWi * dH2i) * dGk;
        const double dXkIm = (dH1i + dWr * dH2i + dWi * dH2r) * dGk;
        const double dXmRe = (dH1r - dWr * dH2r + dWi * dH2i) * dGm;
        const double dXmIm = (-dH1i + dWr * dH2i + dWi * dH2r) * dGm;
        const double dInvWi = -1.0 * dWi;
        const double dG1r = 0.5 * (dXkRe + dXmRe);
        const double dG1i = 0.5 * (dXkIm - dXmIm);
        const double dG2r = -0.5 * (dXkIm + dXmIm);
        const double dG2i = 0.5 * (dXkRe - dXmRe);
        pOutRe[k] = dG1r + dWr * dG2r - dInvWi * dG2i;
        pOutIm[k] = dG1i + dWr * dG2i + dInvWi * dG2r;
        pOutEndRe[-k] = dG1r - dWr * dG2r + dInvWi * dG2i;
        pOutEndIm[-k] = -dG1i + dWr * dG2i + dInvWi * dG2r;
    }
}

// The radix-2 passes of half-spans h and 2h over one span of 4h values, as one: the quarters a,
// b, c, d of the span go a, b <- a +- w1 b; c, d <- c +- w1 d; then a, c <- a +- w2 c and
// b, d <- b +- (sign i) w2 d, with w1 = W(2h)^j and w2 = W(4h)^j.
INLINE_IN_CLONES void TwoPasses(double *__restrict pAr, double *__restrict pAi,
    double *__restrict pBr, double *__restrict pBi, double *__restrict pCr, double *__restrict pCi,
    double *__restrict pDr, double *__restrict pDi, const double *__restrict pCos1,
    const double *__restrict pSin1, const double *__restrict pCos2, const double *__restrict pSin2,
    double dSign, std::int32_t h)
{
    for (std::int32_t j = 0; j < h; ++j) {
        const double w1r = pCos1[j];
        const double w1i = dSign * pSin1[j];
        const double w2r = pCos2[j];
        const double w2i = dSign * pSin2[j];
        const double tbr = pBr[j] * w1r - pBi[j] * w1i;
        const double tbi = pBr[j] * w1i + pBi[j] * w1r;
        const double tdr = pDr[j] * w1r - pDi[j] * w1i;
        const double tdi = pDr[j] * w1i + pDi[j] * w1r;
        const double ar = pAr[j] + tbr;
        const double ai = pAi[j] + tbi;
        const double br = pAr[j] - tbr;
        const double bi = pAi[j] - tbi;
        const double cr = pCr[j] + tdr;
        const double ci = pCi[j] + tdi;
        const double dr = pCr[j] - tdr;
        const double di = pCi[j] - tdi;
        const double ucr = cr * w2r - ci * w2i;
        const double uci = cr * w2i + ci * w2r;
        // (sign i) w2 d
        const double vdr = -dSign * (dr * w2i + di * w2r);
        const double vdi = dSign * (dr * w2r - di * w2i);
        pAr[j] = ar + ucr;
        pAi[j] = ai + uci;
        pCr[j] = ar - ucr;
        pCi[j] = ai - uci;
        pBr[j] = br + vdr;
        pBi[j] = bi + vdi;
        pDr[j] = br - vdr;
        pDi[j] = bi - vdi;
    }
}

// The same two passes in the other direction (natural order in, bit-reversed order out): a, c
// <- a + c, (a - c) w2; b, d <- b + d, (b - d) (sign i) w2; then a, b <- a + b, (a - b) w1 and
// c, d <- c + d, (c - d) w1.
INLINE_IN_CLONES void TwoPassesInFrequency(double *__restrict pAr, double *__restrict pAi,
    double *__restrict pBr, double *__restrict pBi, double *__restrict pCr, double *__restrict pCi,
    double *__restrict pDr, double *__restrict pDi, const double *__restrict pCos1,
    const double *__restrict pSin1, const double *__restrict pCos2, const double *__restrict pSin2,
    double dSign, std::int32_t h)
{
    for (std::int32_t j = 0; j < h; ++j) {
        const double w1r = pCos1[j];
        const double w1i = dSign * pSin1[j];
        const double w2r = pCos2[j];
        const double w2i = dSign * pSin2[j];
        const double ar = pAr[j] + pCr[j];
        const double ai = pAi[j] + pCi[j];
        const double er = pAr[j] - pCr[j];
        const double ei = pAi[j] - pCi[j];
        const double cr = er * w2r - ei * w2i;
        const double ci = er * w2i + ei * w2r;
        const double br = pBr[j] + pDr[j];
        const double bi = pBi[j] + pDi[j];
        const double fr = pBr[j] - pDr[j];
        const double fi = pBi[j] - pDi[j];
        // (sign i) w2 f
        const double dr = -dSign * (fr * w2i + fi * w2r);
        const double di = dSign * (fr * w2r - fi * w2i);
        const double gr = ar - br;
        const double gi = ai - bi;
        const double hr = cr - dr;
        const double hi = ci - di;
        pAr[j] = ar + br;
        pAi[j] = ai + bi;
        pBr[j] = gr * w1r - gi * w1i;
        pBi[j] = gr * w1i + gi * w1r;
        pCr[j] = cr + dr;
        pCi[j] = ci + di;
        pDr[j] = hr * w1r - hi * w1i;
        pDi[j] = hr * w1i + hi * w1r;
    }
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

// The rotations of the passes of half-spans 2 and 4 (W(4)^j at 2 + j and W(8)^j at 4 + j of
// the pass tables), j < 2, the sign applied.
struct GroupRotations
{
    double w1r[2];
    double w1i[2];
    double w2r[2];
    double w2i[2];

    INLINE_IN_CLONES GroupRotations(const double *pCos, const double *pSin, double dSign)
    {
        for (std::int32_t j = 0; j < 2; ++j) {
            w1r[j] = pCos[2 + j];
            w1i[j] = dSign * pSin[2 + j];
            w2r[j] = pCos[4 + j];
            w2i[j] = dSign * pSin[4 + j];
        }
    }
};

// The first three radix-2 passes (half-spans 1, 2 and 4) over groups of eight values, as
// PlainPass and TwoPasses of half-span 2 make them on each group, written out so that the loop
// runs over the groups: a group would not fill a vector, several side by side do.
INLINE_IN_CLONES void FirstThreePasses(double *__restrict pRe, double *__restrict pIm,
    const double *__restrict pCos, const double *__restrict pSin, double dSign, std::int32_t n)
{
    const GroupRotations w(pCos, pSin, dSign);
    for (std::int32_t g = 0; g < n; g += 8) {
        double xr[8];
        double xi[8];
        for (std::int32_t k = 0; k < 8; k += 2) {
            xr[k] = pRe[g + k] + pRe[g + k + 1];
            xi[k] = pIm[g + k] + pIm[g + k + 1];
            xr[k + 1] = pRe[g + k] - pRe[g + k + 1];
            xi[k + 1] = pIm[g + k] - pIm[g + k + 1];
        }
        for (std::int32_t j = 0; j < 2; ++j) {
            const double tbr = xr[2 + j] * w.w1r[j] - xi[2 + j] * w.w1i[j];
            const double tbi = xr[2 + j] * w.w1i[j] + xi[2 + j] * w.w1r[j];
            const double tdr = xr[6 + j] * w.w1r[j] - xi[6 + j] * w.w1i[j];
            const double tdi = xr[6 + j] * w.w1i[j] + xi[6 + j] * w.w1r[j];
            const double ar = xr[j] + tbr;
            const double ai = xi[j] + tbi;
            const double br = xr[j] - tbr;
            const double bi = xi[j] - tbi;
            const double cr = xr[4 + j] + tdr;
            const double ci = xi[4 + j] + tdi;
            const double dr = xr[4 + j] - tdr;
            const double di = xi[4 + j] - tdi;
            const double ucr = cr * w.w2r[j] - ci * w.w2i[j];
            const double uci = cr * w.w2i[j] + ci * w.w2r[j];
            const double vdr = -dSign * (dr * w.w2i[j] + di * w.w2r[j]);
            const double vdi = dSign * (dr * w.w2r[j] - di * w.w2i[j]);
            pRe[g + j] = ar + ucr;
            pIm[g + j] = ai + uci;
            pRe[g + 4 + j] = ar - ucr;
            pIm[g + 4 + j] = ai - uci;
            pRe[g + 2 + j] = br + vdr;
            pIm[g + 2 + j] = bi + vdi;
            pRe[g + 6 + j] = br - vdr;
            pIm[g + 6 + j] = bi - vdi;
        }
    }
}

// The last three passes from natural order to bit-reversed order (half-spans 4, 2 and 1), as
// TwoPassesInFrequency of half-span 2 and PlainPass make them on each group of eight; written
// out as FirstThreePasses is.
INLINE_IN_CLONES void LastThreePassesInFrequency(double *__restrict pRe, double *__restrict pIm,
    const double *__restrict pCos, const double *__restrict pSin, double dSign, std::int32_t n)
{
    const GroupRotations w(pCos, pSin, dSign);
    for (std::int32_t g = 0; g < n; g += 8) {
        double xr[8];
        double xi[8];
        for (std::int32_t j = 0; j < 2; ++j) {
            const double ar = pRe[g + j] + pRe[g + 4 + j];
            const double ai = pIm[g + j] + pIm[g + 4 + j];
            const double er = pRe[g + j] - pRe[g + 4 + j];
            const double ei = pIm[g + j] - pIm[g + 4 + j];
            const double cr = er * w.w2r[j] - ei * w.w2i[j];
            const double ci = er * w.w2i[j] + ei * w.w2r[j];
            const double br = pRe[g + 2 + j] + pRe[g + 6 + j];
            const double bi = pIm[g + 2 + j] + pIm[g + 6 + j];
            const double fr = pRe[g + 2 + j] - pRe[g + 6 + j];
            const double fi = pIm[g + 2 + j] - pIm[g + 6 + j];
            const double dr = -dSign * (fr * w.w2i[j] + fi * w.w2r[j]);
            const double di = dSign * (fr * w.w2r[j] - fi * w.w2i[j]);
            const double gr = ar - br;
            const double gi = ai - bi;
            const double hr = cr - dr;
            const double hi = ci - di;
            xr[j] = ar + br;
            xi[j] = ai + bi;
            xr[2 + j] = gr * w.w1r[j] - gi * w.w1i[j];
            xi[2 + j] = gr * w.w1i[j] + gi * w.w1r[j];
            xr[4 + j] = cr + dr;
            xi[4 + j] = ci + di;
            xr[6 + j] = hr * w.w1r[j] - hi * w.w1i[j];
            xi[6 + j] = hr * w.w1i[j] + hi * w.w1r[j];
        }
        for (std::int32_t k = 0; k < 8; k += 2) {
            pRe[g + k] = xr[k] + xr[k + 1];
            pIm[g + k] = xi[k] + xi[k + 1];
            pRe[g + k + 1] = xr[k] - xr[k + 1];
            pIm[g + k + 1] = xi[k] - xi[k + 1];
        }
    }
}

// The radix-2 passes on input in bit-reversed order, for a power of two n >= 2; the rotations
// of the pass with half-span h at h .. 2h - 1 of pPassCos and pPassSin.
INLINE_IN_CLONES void RadixPassesWithSign(double *pRe, double *pIm, const double *pPassCos,
    const double *pPassSin, std::int32_t n, double dSign)
{
    // Two radix-2 passes at a time halve the trips through memory; an odd count of passes
    // starts with the one that needs no multiplications.
    std::int32_t nPasses = 0;
    while ((std::int32_t(1) << nPasses) < n)
        ++nPasses;
    std::int32_t nHalf = 1;
    if (nPasses % 2 == 1 && n >= 8) {
        // That pass and the next two group of eight by group of eight, each group staying in
        // registers: spans this short would not fill a vector anyway.
        FirstThreePasses(pRe, pIm, pPassCos, pPassSin, dSign, n);
        nHalf = 8;
    } else if (nPasses % 2 == 1) {
        PlainPass(pRe, pIm, n);
        nHalf = 2;
    }
    for (; 4 * nHalf <= n; nHalf *= 4) {
        const double *pCos1 = pPassCos + nHalf;
        const double *pSin1 = pPassSin + nHalf;
        const double *pCos2 = pPassCos + 2 * nHalf;
        const double *pSin2 = pPassSin + 2 * nHalf;
        for (std::int32_t i = 0; i < n; i += 4 * nHalf)
            TwoPasses(pRe + i, pIm + i, pRe + i + nHalf, pIm + i + nHalf, pRe + i + 2 * nHalf,
                pIm + i + 2 * nHalf, pRe + i + 3 * nHalf, pIm + i + 3 * nHalf, pCos1, pSin1, pCos2,
                pSin2, dSign, nHalf);
    }
}

// The radix-2 passes from natural order to bit-reversed order.
INLINE_IN_CLONES void RadixPassesInFrequencyWithSign(double *pRe, double *pIm,
    const double *pPassCos, const double *pPassSin, std::int32_t n, double dSign)
{
    std::int32_t nPasses = 0;
    while ((std::int32_t(1) << nPasses) < n)
        ++nPasses;
    // Pairs of passes from the widest span down; an odd count ends with the pass that needs no
    // multiplications.
    // As in RadixPassesWithSign, the last three passes go group of eight by group of eight.
    const bool bLastInGroups = nPasses % 2 == 1 && n >= 8;
    std::int32_t nHalf = n / 4;
    for (; nHalf >= (nPasses % 2 == 1 ? (bLastInGroups ? 8 : 2) : 1); nHalf /= 4) {
        const double *pCos1 = pPassCos + nHalf;
        const double *pSin1 = pPassSin + nHalf;
        const double *pCos2 = pPassCos + 2 * nHalf;
        const double *pSin2 = pPassSin + 2 * nHalf;
        for (std::int32_t i = 0; i < n; i += 4 * nHalf)
            TwoPassesInFrequency(pRe + i, pIm + i, pRe + i + nHalf, pIm + i + nHalf,
                pRe + i + 2 * nHalf, pIm + i + 2 * nHalf, pRe + i + 3 * nHalf, pIm + i + 3 * nHalf,
                pCos1, pSin1, pCos2, pSin2, dSign, nHalf);
    }
    if (bLastInGroups)
        LastThreePassesInFrequency(pRe, pIm, pPassCos, pPassSin, dSign, n);
    else if (nPasses % 2 == 1)
        PlainPass(pRe, pIm, n);
}

// The passes either way, with the sign known to the compiler, which then drops the (exact)
// multiplications by it from the inner loops.
VECTOR_CLONES void RadixPasses(double *pRe, double *pIm, const double *pPassCos,
    const double *pPassSin, std::int32_t n, double dSign, bool bInFrequency)
{
    if (bInFrequency && dSign > 0)
        RadixPassesInFrequencyWithSign(pRe, pIm, pPassCos, pPassSin, n, 1.0);
    else if (bInFrequency)
        RadixPassesInFrequencyWithSign(pRe, pIm, pPassCos, pPassSin, n, -1.0);
    else if (dSign > 0)
        RadixPassesWithSign(pRe, pIm, pPassCos, pPassSin, n, 1.0);
    else
        RadixPassesWithSign(pRe, pIm, pPassCos, pPassSin, n, -1.0);
}

} // namespace

MRFFT::MRFFT(std::int32_t nLength, std::int32_t nSpanFactor, std::int32_t nTotalFactor)
    : m_nLength(nLength)
{
    // Several transforms side by side in one array are never asked for here.
    if (nLength <= 0 || nSpanFactor != 1 || nTotalFactor != 1)
        return;
    m_bPowerOfTwo = (nLength & (nLength - 1)) == 0;
    try {
        FillUntangleTwiddles(m_vUntangleCos, m_vUntangleSin, nLength);
        // The identity, unless a radix-2 transform reorders its input.
        m_vReversed.resize(static_cast<std::size_t>(nLength));
        std::iota(m_vReversed.begin(), m_vReversed.end(), 0);
        if (nLength == 1)
            ; // the transform of one value is that value
        else if (m_bPowerOfTwo) {
            FillTwiddles(m_vCos, m_vSin, nLength, nLength / 2);
            // Pass by pass: the rotations of the pass with half-span h at h .. 2h - 1.
            m_vPassCos.resize(static_cast<std::size_t>(nLength));
            m_vPassSin.resize(static_cast<std::size_t>(nLength));
            for (std::int32_t nHalf = 1; nHalf < nLength; nHalf *= 2) {
                const std::int32_t nStride = nLength / (2 * nHalf);
                for (std::int32_t j = 0; j < nHalf; ++j) {
                    m_vPassCos[nHalf + j] = m_vCos[static_cast<std::size_t>(j) * nStride];
                    m_vPassSin[nHalf + j] = m_vSin[static_cast<std::size_t>(j) * nStride];
                }
            }
            m_vCos = {};
            m_vSin = {};
            m_vReversed.assign(static_cast<std::size_t>(nLength), 0);
            for (std::int32_t i = 1, j = 0; i < nLength; ++i) {
                std::int32_t nBit = nLength >> 1;
                for (; j & nBit; nBit >>= 1)
                    j ^= nBit;
                j ^= nBit;
                m_vReversed[static_cast<std::size_t>(i)] = j;
                if (i < j)
                    m_vSwaps.emplace_back(i, j);
            }
        } else
            FillTwiddles(m_vCos, m_vSin, nLength, nLength);
    } catch (const std::bad_alloc &) {
        return;
    }
    m_bUsable = true;
}

void MRFFT::Transform(double *pRe, double *pIm, int nSign) const
{
    if (!m_bUsable || m_nLength == 1)
        return;
    if (m_bPowerOfTwo)
        TransformRadix2(pRe, pIm, nSign);
    else
        TransformDirect(pRe, pIm, nSign);
}

void MRFFT::TransformRadix2(double *pRe, double *pIm, int nSign) const
{
    // One array at a time: each stays in the cache while its values change places.
    for (double *pValues : { pRe, pIm })
        for (const auto &[i, j] : m_vSwaps)
            std::swap(pValues[i], pValues[j]);
    Passes(pRe, pIm, nSign);
}

void MRFFT::Passes(double *pRe, double *pIm, int nSign) const
{
    RadixPasses(
        pRe, pIm, m_vPassCos.data(), m_vPassSin.data(), m_nLength, nSign < 0 ? -1.0 : 1.0, false);
}

void MRFFT::PassesInFrequency(double *pRe, double *pIm, int nSign) const
{
    RadixPasses(
        pRe, pIm, m_vPassCos.data(), m_vPassSin.data(), m_nLength, nSign < 0 ? -1.0 : 1.0, true);
}

void MRFFT::TransformDirect(double *pRe, double *pIm, int nSign) const
{
    const std::int64_t n = m_nLength;
    const double dSign = nSign < 0 ? -1.0 : 1.0;
    std::vector<double> vRe(pRe, pRe + n);
    std::vector<double> vIm(pIm, pIm + n);
    for (std::int64_t k = 0; k < n; ++k) {
        double dRe = 0.0;
        double dIm = 0.0;
        for (std::int64_t j = 0; j < n; ++j) {
            const auto m = static_cast<std::size_t>((j * k) % n);
            const double dWr = m_vCos[m];
            const double dWi = dSign * m_vSin[m];
            dRe += vRe[j] * dWr - vIm[j] * dWi;
            dIm += vRe[j] * dWi + vIm[j] * dWr;
        }
        pRe[k] = dRe;
        pIm[k] = dIm;
    }
}

void MRFFT::Untangle(double *pRe, double *pIm, bool bInverse) const
{
    const std::int32_t n = m_nLength;
    if (n < 3)
        return;
    // Bin k and its mirror n - k are always on either side of the middle, so the two halves
    // never overlap: told so, the compiler can vectorise the loop.
    const std::int32_t nMiddle = (n + 1) / 2;
    UntangleHalves(pRe, pIm, pRe + n, pIm + n, m_vUntangleCos.data(), m_vUntangleSin.data(),
        bInverse ? -1.0 : 1.0, nMiddle);
}

void MRFFT::ForwardReal(double *pRe, double *pIm) const
{
    if (!m_bUsable)
        return;
    Transform(pRe, pIm, +1);
    const double dRe0 = pRe[0];
    pRe[0] = dRe0 + pIm[0];
    pIm[0] = dRe0 - pIm[0];
    Untangle(pRe, pIm, false);
}

void MRFFT::TransformPermuted(double *pRe, double *pIm) const
{
    if (!m_bUsable)
        return;
    if (m_bPowerOfTwo && m_nLength > 1)
        Passes(pRe, pIm, +1);
    else
        Transform(pRe, pIm, +1);
}

void MRFFT::WeighSpectrum(const double *pRe, const double *pIm, const double *pGains,
    double dHalfRateGain, double *pOutRe, double *pOutIm) const
{
    if (!m_bUsable)
        return;
    const std::int32_t n = m_nLength;
    WeighHalves(pRe, pIm, pRe + n, pIm + n, pOutRe, pOutIm, pOutRe + n, pOutIm + n, pGains,
        pGains + n, m_vUntangleCos.data(), m_vUntangleSin.data(), (n + 1) / 2);
    // The middle bin of an even length is its own mirror: untangling leaves it alone.
    if (n % 2 == 0 && n >= 2) {
        pOutRe[n / 2] = pRe[n / 2] * pGains[n / 2];
        pOutIm[n / 2] = pIm[n / 2] * pGains[n / 2];
    }
    const double dSumRe = (pRe[0] + pIm[0]) * pGains[0];
    const double dHalfRateRe = (pRe[0] - pIm[0]) * dHalfRateGain;
    pOutRe[0] = 0.5 * (dSumRe + dHalfRateRe);
    pOutIm[0] = 0.5 * (dSumRe - dHalfRateRe);
}

void MRFFT::InverseTransformPermuted(double *pRe, double *pIm) const
{
    if (!m_bUsable)
        return;
    if (m_bPowerOfTwo && m_nLength > 1)
        PassesInFrequency(pRe, pIm, -1);
    else
        Transform(pRe, pIm, -1);
}

void MRFFT::ForwardRealPermuted(double *pRe, double *pIm) const
{
    if (!m_bUsable)
        return;
    TransformPermuted(pRe, pIm);
    const double dRe0 = pRe[0];
    pRe[0] = dRe0 + pIm[0];
    pIm[0] = dRe0 - pIm[0];
    Untangle(pRe, pIm, false);
}

void MRFFT::InverseReal(double *pRe, double *pIm) const
{
    InverseRealMaybePermuted(pRe, pIm, false, true);
}

void MRFFT::InverseRealPermuted(double *pRe, double *pIm) const
{
    InverseRealMaybePermuted(pRe, pIm, true, true);
}

void MRFFT::InverseRealPermutedUnscaled(double *pRe, double *pIm) const
{
    InverseRealMaybePermuted(pRe, pIm, true, false);
}

void MRFFT::InverseRealMaybePermuted(double *pRe, double *pIm, bool bPermuted, bool bScaled) const
{
    if (!m_bUsable)
        return;
    Untangle(pRe, pIm, true);
    const double dRe0 = pRe[0];
    pRe[0] = 0.5 * (dRe0 + pIm[0]);
    pIm[0] = 0.5 * (dRe0 - pIm[0]);
    if (bPermuted)
        InverseTransformPermuted(pRe, pIm);
    else
        Transform(pRe, pIm, -1);
    if (!bScaled)
        return;
    const double dScale = 1.0 / m_nLength;
    for (std::int32_t i = 0; i < m_nLength; ++i) {
        pRe[i] *= dScale;
        pIm[i] *= dScale;
    }
}
