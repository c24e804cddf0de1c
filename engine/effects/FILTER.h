#pragma once

#include "engine/effects/CacheLineArrays.h"
#include "engine/effects/MRFFT.h"

#include <cstdint>
#include <memory>
#include <vector>

// One run of real samples, detrended, padded with zeros to a power of two and transformed once,
// from which low-passed and high-passed copies are made by weighting the spectrum with a
// Gaussian edge. Frequencies are fractions of the sampling rate. One thread at a time.
class FILTER
{
public:
    // nPad: the least number of zeros wanted after the signal; pad >= 0 removes the line through
    // the first and last sample, pad < 0 the mean. bQmf is accepted and not used. nCount = 0 or
    // a failed allocation give an unusable filter. The samples are read only here.
    FILTER(std::int32_t nCount, const double *pSamples, std::int32_t nPad, bool bQmf);
    // The same with a transform of half the padded length that the caller keeps for many
    // filters (it must outlive this one); one of another length is not used.
    FILTER(std::int32_t nCount, const double *pSamples, std::int32_t nPad, bool bQmf,
        const MRFFT *pSharedFFT);

    // A filter of what source.HighPass(vGains, out) writes, built as FILTER(n, out, nPad, false,
    // source's shared transform) would be but without taking the values out of the
    // transform's order and back. Takes over source's memory where it can: source is unusable
    // afterwards.
    FILTER(FILTER &&source, const std::vector<double> &vGains, std::int32_t nPad);

    // The power of two that a filter of nCount samples and that padding works on.
    [[nodiscard]] static std::int64_t PaddedLength(std::int32_t nCount, std::int32_t nPad);

    FILTER(const FILTER &) = delete;
    FILTER &operator=(const FILTER &) = delete;

    [[nodiscard]] bool IsUsable() const { return m_bUsable; }
    // The padded length, a power of two.
    [[nodiscard]] std::int64_t PaddedLength() const { return m_nPadded; }

    // Each writes nCount doubles to pOut; 0 < dCutOff <= 0.5, dWidth > 0. The low pass adds the
    // trend back, the high pass leaves it out.
    void LowPass(double dCutOff, double dWidth, double *pOut);
    void HighPass(double dCutOff, double dWidth, double *pOut);

    // The weights of the bins 0 .. h - 1 of a filter padded to nPadded, then that of the
    // half-rate term, for a caller that filters many runs alike.
    [[nodiscard]] static std::vector<double> LowPassGains(
        std::int64_t nPadded, double dCutOff, double dWidth);
    [[nodiscard]] static std::vector<double> HighPassGains(
        std::int64_t nPadded, double dCutOff, double dWidth);
    // LowPass and HighPass with weights made for this filter's padded length; weights of
    // another length leave pOut as it was.
    void LowPass(const std::vector<double> &vGains, double *pOut);
    void HighPass(const std::vector<double> &vGains, double *pOut);

private:
    // The nCount values: pSamples in order, or else sample pair j at position BitReversed(j)
    // of pPlacedRe and pPlacedIm, times dScale.
    void Build(std::int32_t nPad, bool bQmf, const MRFFT *pSharedFFT, const double *pSamples,
        const double *pPlacedRe, const double *pPlacedIm, double dScale);
    // The weighted spectrum transformed back, unscaled, in the work arrays.
    void WeighAndInvert(const std::vector<double> &vGains);
    // The weighted spectrum transformed back into pOut, the trend added when bAddTrend is set.
    void Weigh(const std::vector<double> &vGains, bool bAddTrend, double *pOut);

    std::int32_t m_nCount = 0;
    std::int64_t m_nPadded = 0;
    std::int32_t m_nHalf = 0;
    double m_dOffset = 0.0;
    double m_dSlope = 0.0;
    bool m_bUsable = false;
    // Spectrum (real, imaginary; as the complex transform left it, before the real
    // transform's last step) and work (real, imaginary), h doubles each.
    CacheLineArrays::Doubles m_pMemory;
    std::unique_ptr<MRFFT> m_pOwnFFT;
    const MRFFT *m_pFFT = nullptr;
    std::unique_ptr<MRFFT> m_pQmfFFT;
};
