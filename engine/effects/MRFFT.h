#pragma once

#include "engine/effects/CacheLineArrays.h"

#include <cstdint>
#include <utility>
#include <vector>

// A complex discrete Fourier transform of one fixed length on separate real and imaginary
// arrays, with the real-input wrappers the spectral filter needs. Powers of two run as a radix-2
// transform, other lengths as a direct one. Immutable after construction: one object may serve
// several threads.
class MRFFT
{
public:
    // The span and total factors of the classic interface; this program always passes 1.
    explicit MRFFT(
        std::int32_t nLength, std::int32_t nSpanFactor = 1, std::int32_t nTotalFactor = 1);

    // False when the tables could not be allocated or the length is not positive.
    [[nodiscard]] bool IsUsable() const { return m_bUsable; }
    [[nodiscard]] std::int32_t Length() const { return m_nLength; }

    // In place: X[k] = sum over j of x[j] * exp(nSign * 2 pi i j k / N), nSign +1 or -1, no
    // scaling.
    void Transform(double *pRe, double *pIm, int nSign) const;
    // Real transform of 2N samples packed pRe[j] = x[2j], pIm[j] = x[2j + 1]: afterwards pRe[0]
    // holds X[0], pIm[0] the real term X[N] at half the sampling rate, and pRe[k] + i pIm[k] holds
    // X[k] = sum over j < 2N of x[j] * exp(+i pi j k / N) for k = 1 .. N - 1.
    void ForwardReal(double *pRe, double *pIm) const;
    // ForwardReal of samples that the caller has put in place already: sample pair j (x[2j],
    // x[2j + 1]) at position BitReversed(j). Saves a pass over both arrays. BitReversed is the
    // identity where the transform keeps its input in order.
    void ForwardRealPermuted(double *pRe, double *pIm) const;
    [[nodiscard]] std::int32_t BitReversed(std::int32_t nIndex) const
    {
        return m_vReversed[static_cast<std::size_t>(nIndex)];
    }
    // BitReversed(i) at i, Length() entries, for loops over all of them.
    [[nodiscard]] const std::int32_t *BitReversedTable() const { return m_vReversed.data(); }
    // The exact inverse of ForwardReal, scaling included.
    void InverseReal(double *pRe, double *pIm) const;
    // InverseReal leaving sample pair j at position BitReversed(j), for a caller that reads
    // the samples out anyway.
    void InverseRealPermuted(double *pRe, double *pIm) const;
    // InverseRealPermuted without the last multiplication of every value by 1 / Length(),
    // for a caller that makes it while reading the samples out.
    void InverseRealPermutedUnscaled(double *pRe, double *pIm) const;
    // The steps of ForwardRealPermuted, a weighting of its bins and InverseRealPermutedUnscaled,
    // regrouped so that a spectrum used once costs one trip through memory between the
    // transforms instead of three. TransformPermuted: the complex transform that
    // ForwardRealPermuted starts with. WeighSpectrum: from what that left in pRe, pIm (read
    // only), the rest of ForwardReal, bin k < N multiplied by pGains[k] and the half-rate term
    // by dHalfRateGain, and the first steps of InverseReal, into the other arrays pOutRe,
    // pOutIm. InverseTransformPermuted: the rest of InverseRealPermutedUnscaled.
    void TransformPermuted(double *pRe, double *pIm) const;
    void WeighSpectrum(const double *pRe, const double *pIm, const double *pGains,
        double dHalfRateGain, double *pOutRe, double *pOutIm) const;
    void InverseTransformPermuted(double *pRe, double *pIm) const;

private:
    void TransformRadix2(double *pRe, double *pIm, int nSign) const;
    // The radix-2 passes on input already in bit-reversed order.
    void Passes(double *pRe, double *pIm, int nSign) const;
    // The radix-2 passes from natural order to bit-reversed order.
    void PassesInFrequency(double *pRe, double *pIm, int nSign) const;
    void InverseRealMaybePermuted(double *pRe, double *pIm, bool bPermuted, bool bScaled) const;
    void TransformDirect(double *pRe, double *pIm, int nSign) const;
    // The real wrappers' untangling loop, for theta = +-pi / N.
    void Untangle(double *pRe, double *pIm, bool bInverse) const;

    // Tables that the passes read with vectors.
    using Table = std::vector<double, CacheLineArrays::Allocator<double>>;

    std::int32_t m_nLength = 0;
    bool m_bPowerOfTwo = false;
    bool m_bUsable = false;
    // cos and sin of 2 pi m / N, m < N, for the direct transform.
    std::vector<double> m_vCos;
    std::vector<double> m_vSin;
    // The radix-2 rotations, pass by pass (see the constructor).
    Table m_vPassCos;
    Table m_vPassSin;
    // The real wrappers' rotations: cos and sin of k pi / N at k.
    Table m_vUntangleCos;
    Table m_vUntangleSin;
    // The bit-reversal permutation (the identity where the input stays in order), and its
    // exchanges.
    std::vector<std::int32_t> m_vReversed;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_vSwaps;
};
