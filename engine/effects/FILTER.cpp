#include "engine/effects/FILTER.h"

#include "engine/effects/ReversedPairs.h"
#include "engine/effects/VectorClones.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

constexpr std::int64_t s_nLargestPadded = std::int64_t(1) << 30;

double GaussianEdge(double dFrequency, double dCutOff, double dWidth)
{
    const double d = (dFrequency - dCutOff) / dWidth;
    return std::exp(-(d * d));
}

// d when bKeep is set, else +0. As a mask rather than a choice: the compiler keeps a choice
// between values that could raise exceptions a branch, which no vector can run.
INLINE_IN_CLONES double KeptOrZero(double d, bool bKeep)
{
    const std::uint64_t nMask = bKeep ? ~std::uint64_t(0) : 0;
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) & nMask);
}

// The same for samples that stand at their positions already, in pFromRe and pFromIm, to be
// scaled by dScale.
VECTOR_CLONES void PackPlaced(const double *__restrict pFromRe, const double *__restrict pFromIm,
    double dScale, std::int32_t nCount, const std::int32_t *__restrict pReversed,
    std::int32_t nHalf, double dOffset, double dSlope, double *__restrict pRe,
    double *__restrict pIm)
{
    for (std::int32_t p = 0; p < nHalf; ++p) {
        const std::int32_t i = 2 * pReversed[p];
        const double dFirst = (pFromRe[p] * dScale - dOffset) - i * dSlope;
        const double dSecond = (pFromIm[p] * dScale - dOffset) - (i + 1) * dSlope;
        pRe[p] = KeptOrZero(dFirst, i < nCount);
        pIm[p] = KeptOrZero(dSecond, i + 1 < nCount);
    }
}

} // namespace

std::int64_t FILTER::PaddedLength(std::int32_t nCount, std::int32_t nPad)
{
    const std::int64_t nWanted = std::int64_t(nCount) + std::llabs(std::int64_t(nPad));
    std::int64_t r = 2;
    while (r < nWanted && r < s_nLargestPadded)
        r *= 2;
    return r;
}

FILTER::FILTER(std::int32_t nCount, const double *pSamples, std::int32_t nPad, bool bQmf)
    : FILTER(nCount, pSamples, nPad, bQmf, nullptr)
{ }

FILTER::FILTER(std::int32_t nCount, const double *pSamples, std::int32_t nPad, bool bQmf,
    const MRFFT *pSharedFFT)
    : m_nCount(nCount)
{
    Build(nPad, bQmf, pSharedFFT, pSamples, nullptr, nullptr, 1.0);
}

FILTER::FILTER(FILTER &&source, const std::vector<double> &vGains, std::int32_t nPad)
    : m_nCount(source.m_nCount)
{
    const MRFFT *pSharedFFT = source.m_pOwnFFT ? nullptr : source.m_pFFT;
    // The mean of the other trend would be summed in the samples' order, which the values do
    // not stand in here; and another padded length needs the values moved anyway.
    if (!source.m_bUsable || vGains.size() != static_cast<std::size_t>(source.m_nHalf) + 1
        || nPad < 0 || PaddedLength(m_nCount, nPad) != source.m_nPadded) {
        std::vector<double> vValues(static_cast<std::size_t>(std::max(m_nCount, 0)));
        source.HighPass(vGains, vValues.data());
        Build(nPad, false, pSharedFFT, vValues.data(), nullptr, nullptr, 1.0);
        return;
    }
    // The inverse leaves sample pair j where the forward transform wants it: at BitReversed(j).
    source.WeighAndInvert(vGains);
    // The source's memory, of the same length, is taken over: the values are read from its work
    // arrays into the spectrum arrays, which are no longer needed.
    m_pMemory = std::move(source.m_pMemory);
    m_pOwnFFT = std::move(source.m_pOwnFFT);
    pSharedFFT = source.m_pFFT;
    source.m_pFFT = nullptr;
    source.m_bUsable = false;
    const double *pWorkRe = m_pMemory.get() + 2 * static_cast<std::size_t>(source.m_nHalf);
    const double *pWorkIm = pWorkRe + source.m_nHalf;
    const double dScale = 1.0 / source.m_nHalf;
    Build(nPad, false, pSharedFFT, nullptr, pWorkRe, pWorkIm, dScale);
}

void FILTER::Build(std::int32_t nPad, bool bQmf, const MRFFT *pSharedFFT, const double *pSamples,
    const double *pPlacedRe, const double *pPlacedIm, double dScale)
{
    const std::int32_t nCount = m_nCount;
    if (nCount <= 0)
        return;
    const std::int64_t r = PaddedLength(nCount, nPad);
    m_nPadded = r;
    m_nHalf = static_cast<std::int32_t>(r / 2);
    try {
        // Every value is written before it is read.
        if (!m_pMemory)
            m_pMemory = CacheLineArrays::NewDoubles(4 * static_cast<std::size_t>(m_nHalf));
        if (pSharedFFT && pSharedFFT->Length() == m_nHalf)
            m_pFFT = pSharedFFT;
        else {
            m_pOwnFFT = std::make_unique<MRFFT>(m_nHalf);
            m_pFFT = m_pOwnFFT.get();
        }
        if (bQmf)
            m_pQmfFFT = std::make_unique<MRFFT>(static_cast<std::int32_t>(r));
    } catch (const std::bad_alloc &) {
        m_pMemory.reset();
        m_pOwnFFT.reset();
        m_pFFT = nullptr;
        m_pQmfFFT.reset();
        return;
    }
    if (!m_pFFT->IsUsable() || (m_pQmfFFT && !m_pQmfFFT->IsUsable()))
        return;
    const std::int32_t *pReversed = m_pFFT->BitReversedTable();
    const auto sampleAt = [=](std::int32_t i) {
        if (pSamples)
            return pSamples[i];
        const double *pPlaced = i % 2 == 0 ? pPlacedRe : pPlacedIm;
        return pPlaced[pReversed[i / 2]] * dScale;
    };

    if (r > nCount) {
        if (nPad >= 0) {
            const double dFirst = sampleAt(0);
            const double dLast = sampleAt(nCount - 1);
            m_dOffset = dFirst;
            // One sample has no line through it: it is its own offset.
            m_dSlope = nCount > 1 ? (dLast - dFirst) / (nCount - 1) : 0.0;
        } else {
            double dSum = 0.0;
            for (std::int32_t i = 0; i < nCount; ++i)
                dSum += sampleAt(i);
            m_dOffset = dSum / nCount;
        }
    }
    double *pRe = m_pMemory.get();
    double *pIm = pRe + m_nHalf;
    // Packed straight into the order the transform works in, position by position, so that
    // the padding needs no pass of its own.
    if (pSamples)
        ReversedPairs::Pack(pSamples, nCount, pReversed, m_nHalf, m_dOffset, m_dSlope, pRe, pIm);
    else
        PackPlaced(pPlacedRe, pPlacedIm, dScale, nCount, pReversed, m_nHalf, m_dOffset, m_dSlope,
            pRe, pIm);
    // The spectrum is kept as the complex transform left it: the rest of the real transform is
    // made with each weighting, in the same trip.
    m_pFFT->TransformPermuted(pRe, pIm);
    m_bUsable = true;
}

std::vector<double> FILTER::LowPassGains(std::int64_t nPadded, double dCutOff, double dWidth)
{
    std::vector<double> vGains(static_cast<std::size_t>(nPadded / 2) + 1);
    const auto dPadded = static_cast<double>(nPadded);
    for (std::size_t k = 0; k + 1 < vGains.size(); ++k) {
        const double f = static_cast<double>(k) / dPadded;
        vGains[k] = f <= dCutOff ? 1.0 : GaussianEdge(f, dCutOff, dWidth);
    }
    vGains.back() = GaussianEdge(0.5, dCutOff, dWidth);
    return vGains;
}

std::vector<double> FILTER::HighPassGains(std::int64_t nPadded, double dCutOff, double dWidth)
{
    std::vector<double> vGains(static_cast<std::size_t>(nPadded / 2) + 1);
    const auto dPadded = static_cast<double>(nPadded);
    for (std::size_t k = 0; k + 1 < vGains.size(); ++k) {
        const double f = static_cast<double>(k) / dPadded;
        vGains[k] = f < dCutOff ? GaussianEdge(f, dCutOff, dWidth) : 1.0;
    }
    vGains.back() = 1.0;
    return vGains;
}

void FILTER::WeighAndInvert(const std::vector<double> &vGains)
{
    const double *pRe = m_pMemory.get();
    const double *pIm = pRe + m_nHalf;
    double *pWorkRe = m_pMemory.get() + 2 * static_cast<std::size_t>(m_nHalf);
    double *pWorkIm = pWorkRe + m_nHalf;
    m_pFFT->WeighSpectrum(pRe, pIm, vGains.data(), vGains.back(), pWorkRe, pWorkIm);
    m_pFFT->InverseTransformPermuted(pWorkRe, pWorkIm);
}

void FILTER::Weigh(const std::vector<double> &vGains, bool bAddTrend, double *pOut)
{
    WeighAndInvert(vGains);
    // The transform's scaling and the trend are applied on the way out, value by value as
    // two passes of their own would.
    const double *pWorkRe = m_pMemory.get() + 2 * static_cast<std::size_t>(m_nHalf);
    const double *pWorkIm = pWorkRe + m_nHalf;
    ReversedPairs::ReadOut(pWorkRe, pWorkIm, m_pFFT->BitReversedTable(), m_nHalf, m_nCount,
        1.0 / m_nHalf, bAddTrend, m_dOffset, m_dSlope, pOut);
}

void FILTER::LowPass(double dCutOff, double dWidth, double *pOut)
{
    if (m_bUsable)
        LowPass(LowPassGains(m_nPadded, dCutOff, dWidth), pOut);
}

void FILTER::HighPass(double dCutOff, double dWidth, double *pOut)
{
    if (m_bUsable)
        HighPass(HighPassGains(m_nPadded, dCutOff, dWidth), pOut);
}

void FILTER::LowPass(const std::vector<double> &vGains, double *pOut)
{
    if (!m_bUsable || vGains.size() != static_cast<std::size_t>(m_nHalf) + 1)
        return;
    Weigh(vGains, true, pOut);
}

void FILTER::HighPass(const std::vector<double> &vGains, double *pOut)
{
    if (!m_bUsable || vGains.size() != static_cast<std::size_t>(m_nHalf) + 1)
        return;
    Weigh(vGains, false, pOut);
}
