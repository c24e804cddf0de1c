#include "engine/effects/MRFFT.h"

#include <cmath>
#include <new>
#include <numbers>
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

} // namespace

MRFFT::MRFFT(std::int32_t nLength, std::int32_t nSpanFactor, std::int32_t nTotalFactor)
    : m_nLength(nLength)
{
    // Several transforms side by side in one array are never asked for here.
    if (nLength <= 0 || nSpanFactor != 1 || nTotalFactor != 1)
        return;
    m_bPowerOfTwo = (nLength & (nLength - 1)) == 0;
    try {
        if (nLength == 1)
            ; // the transform of one value is that value
        else if (m_bPowerOfTwo)
            FillTwiddles(m_vCos, m_vSin, nLength, nLength / 2);
        else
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
    const std::int32_t n = m_nLength;
    for (std::int32_t i = 1, j = 0; i < n; ++i) {
        std::int32_t nBit = n >> 1;
        for (; j & nBit; nBit >>= 1)
            j ^= nBit;
        j ^= nBit;
        if (i < j) {
            std::swap(pRe[i], pRe[j]);
            std::swap(pIm[i], pIm[j]);
        }
    }
    const double dSign = nSign < 0 ? -1.0 : 1.0;
    // The first two passes need no multiplications.
    for (std::int32_t i = 0; i + 1 < n; i += 2) {
        const double dRe = pRe[i + 1];
        const double dIm = pIm[i + 1];
        pRe[i + 1] = pRe[i] - dRe;
        pIm[i + 1] = pIm[i] - dIm;
        pRe[i] += dRe;
        pIm[i] += dIm;
    }
    for (std::int32_t nHalf = 2; nHalf < n; nHalf *= 2) {
        const std::int32_t nStride = n / (2 * nHalf);
        for (std::int32_t i = 0; i < n; i += 2 * nHalf) {
            double *pRe0 = pRe + i;
            double *pIm0 = pIm + i;
            double *pRe1 = pRe0 + nHalf;
            double *pIm1 = pIm0 + nHalf;
            for (std::int32_t j = 0; j < nHalf; ++j) {
                const double dWr = m_vCos[static_cast<std::size_t>(j) * nStride];
                const double dWi = dSign * m_vSin[static_cast<std::size_t>(j) * nStride];
                const double dRe = pRe1[j] * dWr - pIm1[j] * dWi;
                const double dIm = pRe1[j] * dWi + pIm1[j] * dWr;
                pRe1[j] = pRe0[j] - dRe;
                pIm1[j] = pIm0[j] - dIm;
                pRe0[j] += dRe;
                pIm0[j] += dIm;
            }
        }
    }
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
    const double dTheta = (bInverse ? -std::numbers::pi : std::numbers::pi) / n;
    const double dHalfSin = std::sin(0.5 * dTheta);
    const double dWpr = -2.0 * dHalfSin * dHalfSin;
    const double dWpi = std::sin(dTheta);
    double dWr = 1.0 + dWpr;
    double dWi = dWpi;
    const double dSign2 = bInverse ? -0.5 : 0.5;
    for (std::int32_t k = 1; k < (n + 1) / 2; ++k) {
        const std::int32_t m = n - k;
        const double dH1r = 0.5 * (pRe[k] + pRe[m]);
        const double dH1i = 0.5 * (pIm[k] - pIm[m]);
        const double dH2r = dSign2 * (pIm[k] + pIm[m]);
        const double dH2i = -dSign2 * (pRe[k] - pRe[m]);
        pRe[k] = dH1r + dWr * dH2r - dWi * dH2i;
        pIm[k] = dH1i + dWr * dH2i + dWi * dH2r;
        pRe[m] = dH1r - dWr * dH2r + dWi * dH2i;
        pIm[m] = -dH1i + dWr * dH2i + dWi * dH2r;
        const double dTemp = dWr;
        dWr = dWr * dWpr - dWi * dWpi + dWr;
        dWi = dWi * dWpr + dTemp * dWpi + dWi;
    }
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

void MRFFT::InverseReal(double *pRe, double *pIm) const
{
    if (!m_bUsable)
        return;
    Untangle(pRe, pIm, true);
    const double dRe0 = pRe[0];
    pRe[0] = 0.5 * (dRe0 + pIm[0]);
    pIm[0] = 0.5 * (dRe0 - pIm[0]);
    Transform(pRe, pIm, -1);
    const double dScale = 1.0 / m_nLength;
    for (std::int32_t i = 0; i < m_nLength; ++i) {
        pRe[i] *= dScale;
        pIm[i] *= dScale;
    }
}
