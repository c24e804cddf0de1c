#pragma once

#include <cstdint>

// A run of samples into the transform's order and back: sample pair j (samples 2j and 2j + 1)
// stands at position BitReversed(j) of the real and imaginary arrays of nHalf values, nHalf a
// power of two and pReversed its bit-reversal table.
namespace ReversedPairs {

// The nCount samples less the line dOffset + i dSlope, zeros past them.
void Pack(const double *pSamples, std::int32_t nCount, const std::int32_t *pReversed,
    std::int32_t nHalf, double dOffset, double dSlope, double *pRe, double *pIm);

// The nCount samples back into pOut, each times dScale, the line added when bAddTrend is set.
void ReadOut(const double *pRe, const double *pIm, const std::int32_t *pReversed,
    std::int32_t nHalf, std::int32_t nCount, double dScale, bool bAddTrend, double dOffset,
    double dSlope, double *pOut);

} // namespace ReversedPairs
