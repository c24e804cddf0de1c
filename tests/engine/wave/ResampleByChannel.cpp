/*
 * A reference resampler that converts each channel separately in floats, one output frame at a
 * time. Resample copies frames unchanged when the ratio is within 0.0001 of 1. Otherwise it
 * derives a filter from the rates, rebuilds the coefficient tables if m_bRebuild is set, and runs
 * the left channel and then the right through ConvertChannel. For each channel the state carries
 * the last m_nTaps input samples and a fractional position from one call to the next, so
 * successive blocks join without a seam. The outputs are clipped to 16 bits and paired.
 */
#include "ResampleByChannel.h"

#include "engine/wave/UtilFuncsResample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ResampleByChannel {

namespace {

using WaveFileUtils::resample_struct;
using WaveFileUtils::t_vecFloat;

// m_nHalfPhases sets the number of coefficient tables (2 * m_nHalfPhases + 1); each table holds
// m_nTaps = m_nLength + 1 coefficients.
struct Filter
{
    int m_nHalfPhases = 1;
    bool m_bWhole = false;
    int m_nLength = 31;
    int m_nTaps = 32;
    double m_dCutoff = 1.0;
};

Filter FilterOf(const resample_struct &state)
{
    Filter filter;
    const std::int32_t nGcd = UtilFuncs::Gcd(state.m_nOutRate, state.m_nInRate);
    // For example, 44100 to 48000 has a gcd of 300, which gives 160 half phases, capped at
    // s_nMaxHalfPhases.
    filter.m_nHalfPhases = std::min(resample_struct::s_nMaxHalfPhases, state.m_nOutRate / nGcd);
    // The ratio counts as whole when it is within 0.0001 of an integer, such as 2.0; then the
    // length is even (32), otherwise odd (31).
    filter.m_bWhole = std::fabs(state.m_dRatio - std::floor(state.m_dRatio + 0.5)) < 0.0001;
    filter.m_nLength = filter.m_bWhole ? 32 : 31;
    filter.m_nTaps = filter.m_nLength + 1;
    // The ratio is input frames per output frame, so when downsampling the cutoff drops: 48000 to
    // 44100 gives 44100/48000 = 0.91875.
    filter.m_dCutoff = std::min(1.0, 1.0 / state.m_dRatio);
    return filter;
}

void BuildTables(resample_struct &state, const Filter &filter)
{
    state.FreeTables();
    // A rebuild zeroes the history and the positions, which restarts the stream from silence.
    for (t_vecFloat &history : state.m_vHistory)
        history.assign(filter.m_nTaps, 0.0f);
    state.m_dPosition = {};
    const int nHalf = filter.m_nHalfPhases;
    for (int t = 0; t <= 2 * nHalf; ++t) {
        // The offsets run from -0.5 to +0.5 in steps of 1/(2 * nHalf); with nHalf = 1 they are
        // -0.5, 0 and 0.5.
        const double dOffset = double(t - nHalf) / (2 * nHalf);
        t_vecFloat &table = state.m_vTables[t];
        table.resize(filter.m_nTaps);
        double dSum = 0;
        for (int j = 0; j <= filter.m_nLength; ++j) {
            table[j] = UtilFuncs::BlackmanSinc(
                float(j - dOffset), float(filter.m_dCutoff), filter.m_nLength);
            dSum += table[j];
        }
        // Dividing by the sum makes every table's coefficients add up to 1, so a constant input
        // comes out at the same level.
        for (float &coefficient : table)
            coefficient = float(coefficient / dSum);
    }
    state.m_bRebuild = false;
}

t_vecFloat ConvertChannel(resample_struct &state, const Filter &filter, int nChannel,
    const WaveFileUtils::Sample *pFrames, std::size_t nCount)
{
    t_vecFloat &history = state.m_vHistory[nChannel];
    t_vecFloat samples = history;
    for (std::size_t i = 0; i < nCount; ++i)
        samples.push_back(nChannel == 0 ? pFrames[i].m_nLeft : pFrames[i].m_nRight);
    // pInput points at the first new sample, so negative offsets reach back into the carried
    // history.
    const float *pInput = samples.data() + filter.m_nTaps;
    const int nLength = filter.m_nLength;
    const int nHalf = filter.m_nHalfPhases;
    const auto nInputs = static_cast<std::int64_t>(nCount);
    double &dPosition = state.m_dPosition[nChannel];

    t_vecFloat result;
    std::int64_t k = 0;
    for (;; ++k) {
        // p is the input position of output k, shifted by what the last call left over.
        const double p = double(k) * state.m_dRatio - dPosition;
        // With a whole ratio and even length, the nearest sample is used; otherwise the sample at
        // or below p.
        const auto i0 = static_cast<std::int64_t>(std::floor(filter.m_bWhole ? p + 0.5 : p));
        // The last tap, at i0 + nLength - nLength / 2, must fall inside this block; the first
        // output that would need a later sample ends the call.
        if (i0 + nLength - nLength / 2 >= nInputs)
            break;
        // For odd lengths the centre falls between two samples, hence the half-sample shift. With
        // nHalf = 1 and frac = 0.2, floor(0.4 + 1 + 0.5) = 1 picks the middle table; the clamp
        // keeps t in 0..2 * nHalf.
        const double frac = p - double(i0) - 0.5 * (nLength % 2);
        const int t =
            std::clamp(static_cast<int>(std::floor(frac * 2 * nHalf + nHalf + 0.5)), 0, 2 * nHalf);
        const float *pTaps = pInput + (i0 - nLength / 2);
        double dSum = 0;
        for (int j = 0; j <= nLength; ++j)
            dSum += double(pTaps[j]) * state.m_vTables[t][j];
        result.push_back(float(dSum));
    }
    // The next block's p must continue this one: output k sits at k * ratio - dPosition here,
    // which is that minus nInputs in the next block, so dPosition becomes nInputs + dPosition - k
    // * ratio.
    dPosition = double(nInputs) - double(k) * state.m_dRatio + dPosition;
    // The newest history.size() samples are kept for the next call; samples always holds at least
    // that many, since it starts with the history.
    std::copy(samples.end() - std::ptrdiff_t(history.size()), samples.end(), history.begin());
    return result;
}

// Saturates at the 16-bit range; inside it the cast truncates toward zero.
std::int16_t Clip(float value)
{
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    return static_cast<std::int16_t>(value);
}

} // namespace

void Resample(resample_struct &state, const WaveFileUtils::Sample *pFrames, std::size_t nCount,
    WaveFileUtils::t_vecSamples &out)
{
    // The pass-through leaves the tables, the history and the positions untouched.
    if (state.m_dRatio >= 0.9999 && state.m_dRatio <= 1.0001) {
        out.insert(out.end(), pFrames, pFrames + nCount);
        return;
    }
    const Filter filter = FilterOf(state);
    if (state.m_bRebuild)
        BuildTables(state, filter);
    const t_vecFloat left = ConvertChannel(state, filter, 0, pFrames, nCount);
    const t_vecFloat right = ConvertChannel(state, filter, 1, pFrames, nCount);
    // Both channels normally give the same count; the minimum pairs only frames that both of them
    // have.
    for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i)
        out.push_back(WaveFileUtils::Sample { Clip(left[i]), Clip(right[i]) });
}

} // namespace ResampleByChannel
