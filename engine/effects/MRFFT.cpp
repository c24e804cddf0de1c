#include "engine/effects/MRFFT.h"

#include "engine/effects/RadixPasses.h"
#include "engine/effects/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <numeric>
#include <utility>

namespace {

using Table = std::vector<double, CacheLineArrays::Allocator<double>>;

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
void FillUntangleTwiddles(Table &vCos, Table &vSin, std::int32_t n)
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
