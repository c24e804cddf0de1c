#pragma once

#include <cstdint>

// The radix-2 passes of a complex transform of n values, n a power of two, on separate real and
// imaginary arrays, in place: in time from bit-reversed to natural order, in frequency from
// natural to bit-reversed order. The rotations of the pass with half-span h stand at h .. 2h - 1
// of pPassCos and pPassSin; dSign (+1 or -1) is the sign of the exponent.
void RadixPasses(double *pRe, double *pIm, const double *pPassCos, const double *pPassSin,
    std::int32_t n, double dSign, bool bInFrequency);
