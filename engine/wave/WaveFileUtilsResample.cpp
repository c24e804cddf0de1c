#include "WaveFileUtilsResample.h"

#include "engine/wave/UtilFuncsResample.h"

#include <algorithm>
#include <cmath>

namespace WaveFileUtils {

namespace {

// An output rate above 2^20 times the input rate is refused: one input frame would make more
// frames than the caller's output could hold.
constexpr int s_nMaxUpRatioBits = 20;
// Outputs computed side by side: sums that do not wait on each other, each still taken over
// the taps in order, so the results are those of one output at a time. Pairs of channels
// fill the registers twice as fast.
constexpr std::size_t s_nGroup = 8;
constexpr std::size_t s_nPairGroup = 4;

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
    filter.m_nHalfPhases = std::min(resample_struct::s_nMaxHalfPhases, state.m_nOutRate / nGcd);
    const double dRatio = state.m_dRatio;
    filter.m_bWhole = std::fabs(dRatio - std::floor(dRatio + 0.5)) < 0.0001;
    filter.m_nLength = filter.m_bWhole ? 32 : 31;
    filter.m_nTaps = filter.m_nLength + 1;
    filter.m_dCutoff = std::min(1.0, 1.0 / dRatio);
    return filter;
}

void BuildTables(resample_struct &state, const Filter &filter)
{
    state.FreeTables();
    for (t_vecFloat &history : state.m_vHistory)
        history.assign(filter.m_nTaps, 0.0f);
    state.m_dPosition = {};
    const int nHalf = filter.m_nHalfPhases;
    for (int t = 0; t <= 2 * nHalf; ++t) {
        const double dOffset = double(t - nHalf) / (2 * nHalf);
        t_vecFloat &table = state.m_vTables[t];
        table.resize(filter.m_nTaps);
        double dSum = 0;
        for (int j = 0; j <= filter.m_nLength; ++j) {
            table[j] = UtilFuncs::BlackmanSinc(
                float(j - dOffset), float(filter.m_dCutoff), filter.m_nLength);
            dSum += table[j];
        }
        for (float &coefficient : table)
            coefficient = float(coefficient / dSum);
        // Every float is a double exactly: the products stay those of the float tables.
        state.m_vCoefficients.insert(state.m_vCoefficients.end(), table.begin(), table.end());
    }
    state.m_bRebuild = false;
}

// std::floor without a library call; exact for every value that an int64 holds.
std::int64_t Floor(double dValue)
{
    const auto nValue = static_cast<std::int64_t>(dValue);
    return double(nValue) > dValue ? nValue - 1 : nValue;
}

// Walks one channel's outputs k = 0, 1, ... of one call: where each one's taps begin and which
// table weighs them.
class Outputs
{
public:
    Outputs(
        const resample_struct &state, const Filter &filter, double dPosition, std::int64_t nInputs)
        : m_dRatio(state.m_dRatio)
        , m_dPosition(dPosition)
        , m_nInputs(nInputs)
        , m_pCoefficients(state.m_vCoefficients.data())
        , m_nLength(filter.m_nLength)
        , m_nTaps(filter.m_nTaps)
        , m_nHalf(filter.m_nHalfPhases)
        , m_bWhole(filter.m_bWhole)
    { }

    // False, and nothing counted, when the next output would need an input that has not
    // arrived. nFirstTap counts from input 0; negative taps read the history.
    bool Next(std::int64_t &nFirstTap, const double *&pTable)
    {
        const double p = double(m_nMade) * m_dRatio - m_dPosition;
        // The 33-tap filter centres on the nearest input, so a ratio just off a whole number
        // still lands on a table.
        const std::int64_t i0 = Floor(m_bWhole ? p + 0.5 : p);
        if (i0 + m_nLength - m_nLength / 2 >= m_nInputs)
            return false;
        const double frac = p - double(i0) - 0.5 * (m_nLength % 2);
        const std::int64_t t =
            std::clamp<std::int64_t>(Floor(frac * 2 * m_nHalf + m_nHalf + 0.5), 0, 2 * m_nHalf);
        nFirstTap = i0 - m_nLength / 2;
        pTable = m_pCoefficients + t * m_nTaps;
        ++m_nMade;
        return true;
    }

    [[nodiscard]] std::int64_t Made() const { return m_nMade; }
    [[nodiscard]] int Taps() const { return m_nTaps; }

private:
    const double m_dRatio;
    const double m_dPosition;
    const std::int64_t m_nInputs;
    const double *const m_pCoefficients;
    const int m_nLength;
    const int m_nTaps;
    const int m_nHalf;
    const bool m_bWhole;
    std::int64_t m_nMade = 0;
};

// One channel: pInput points to input 0 of one double a frame, the history just before it.
// emit(float) receives the outputs in order.
template <typename Emit> void ConvertChannel(Outputs &outputs, const double *pInput, Emit &&emit)
{
    const int nTaps = outputs.Taps();
    std::array<const double *, s_nGroup> taps {};
    std::array<const double *, s_nGroup> tables {};
    for (;;) {
        std::size_t nGroup = 0;
        std::int64_t nFirstTap = 0;
        for (; nGroup < s_nGroup && outputs.Next(nFirstTap, tables[nGroup]); ++nGroup)
            taps[nGroup] = pInput + nFirstTap;
        if (nGroup < s_nGroup) {
            for (std::size_t g = 0; g < nGroup; ++g) {
                double dSum = 0;
                for (int j = 0; j < nTaps; ++j)
                    dSum += taps[g][j] * tables[g][j];
                emit(float(dSum));
            }
            return;
        }
        std::array<double, s_nGroup> sums {};
        for (int j = 0; j < nTaps; ++j)
            for (std::size_t g = 0; g < s_nGroup; ++g)
                sums[g] += taps[g][j] * tables[g][j];
        for (const double dSum : sums)
            emit(float(dSum));
    }
}

// Both channels at one set of positions: pPairs points to input 0 of left-right double
// pairs, the history just before it. emit(float, float) receives the frames in order.
template <typename Emit> void ConvertPairs(Outputs &outputs, const double *pPairs, Emit &&emit)
{
    const int nTaps = outputs.Taps();
    std::array<const double *, s_nPairGroup> taps {};
    std::array<const double *, s_nPairGroup> tables {};
    for (;;) {
        std::size_t nGroup = 0;
        std::int64_t nFirstTap = 0;
        for (; nGroup < s_nPairGroup && outputs.Next(nFirstTap, tables[nGroup]); ++nGroup)
            taps[nGroup] = pPairs + 2 * nFirstTap;
        if (nGroup < s_nPairGroup) {
            for (std::size_t g = 0; g < nGroup; ++g) {
                double dLeft = 0;
                double dRight = 0;
                for (int j = 0; j < nTaps; ++j) {
                    dLeft += taps[g][2 * j] * tables[g][j];
                    dRight += taps[g][2 * j + 1] * tables[g][j];
                }
                emit(float(dLeft), float(dRight));
            }
            return;
        }
        std::array<double, 2 * s_nPairGroup> sums {};
        for (int j = 0; j < nTaps; ++j)
            for (std::size_t g = 0; g < s_nPairGroup; ++g) {
                sums[2 * g] += taps[g][2 * j] * tables[g][j];
                sums[2 * g + 1] += taps[g][2 * j + 1] * tables[g][j];
            }
        for (std::size_t g = 0; g < s_nPairGroup; ++g)
            emit(float(sums[2 * g]), float(sums[2 * g + 1]));
    }
}

std::int16_t Clip(float value)
{
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    return static_cast<std::int16_t>(value);
}

// The channel's history, then its inputs, one double each (both exact as floats and doubles).
void FillChannel(const t_vecFloat &history, const Sample *pFrames, std::size_t nCount,
    std::int16_t Sample::*pChannel, std::vector<double> &samples)
{
    samples.assign(history.begin(), history.end());
    for (std::size_t i = 0; i < nCount; ++i)
        samples.push_back(pFrames[i].*pChannel);
}

// After a channel made nMade outputs of nCount inputs held in samples (history first, with
// nStride doubles a frame from nLane on).
void Finish(resample_struct &state, int nChannel, std::int64_t nCount, std::int64_t nMade,
    const std::vector<double> &samples, std::size_t nStride, std::size_t nLane)
{
    state.m_dPosition[nChannel] =
        double(nCount) - double(nMade) * state.m_dRatio + state.m_dPosition[nChannel];
    t_vecFloat &history = state.m_vHistory[nChannel];
    const std::size_t nFrames = samples.size() / nStride;
    for (std::size_t i = 0; i < history.size(); ++i)
        history[i] = float(samples[(nFrames - history.size() + i) * nStride + nLane]);
}

// Both channels alike in every input and in their state: one conversion serves both.
bool IsMono(const resample_struct &state, const Sample *pFrames, std::size_t nCount)
{
    return state.m_dPosition[0] == state.m_dPosition[1]
        && state.m_vHistory[0] == state.m_vHistory[1]
        && std::all_of(pFrames, pFrames + nCount,
            [](const Sample &frame) { return frame.m_nLeft == frame.m_nRight; });
}

} // namespace

resample_struct::~resample_struct()
{
    FreeTables();
}

bool resample_struct::SetRates(std::int32_t nInRate, std::int32_t nOutRate)
{
    if (nInRate <= 0 || nOutRate <= 0
        || std::int64_t(nOutRate) > (std::int64_t(nInRate) << s_nMaxUpRatioBits))
        return false;
    if (nInRate != m_nInRate || nOutRate != m_nOutRate)
        m_bRebuild = true;
    m_nInRate = nInRate;
    m_nOutRate = nOutRate;
    m_dRatio = double(nInRate) / nOutRate;
    return true;
}

void resample_struct::FreeTables()
{
    m_bRebuild = true;
    for (t_vecFloat &history : m_vHistory)
        t_vecFloat().swap(history);
    for (t_vecFloat &table : m_vTables)
        t_vecFloat().swap(table);
    std::vector<double>().swap(m_vCoefficients);
    std::vector<double>().swap(m_vScratch);
}

void Resample(resample_struct &state, const Sample *pFrames, std::size_t nCount, t_vecSamples &out)
{
    if (state.m_dRatio >= 0.9999 && state.m_dRatio <= 1.0001) {
        out.insert(out.end(), pFrames, pFrames + nCount);
        return;
    }
    const Filter filter = FilterOf(state);
    if (state.m_bRebuild)
        BuildTables(state, filter);

    const auto nInputs = static_cast<std::int64_t>(nCount);
    const std::size_t nTaps = state.m_vHistory[0].size();
    std::vector<double> &samples = state.m_vScratch;
    if (IsMono(state, pFrames, nCount)) {
        FillChannel(state.m_vHistory[0], pFrames, nCount, &Sample::m_nLeft, samples);
        Outputs outputs(state, filter, state.m_dPosition[0], nInputs);
        ConvertChannel(outputs, samples.data() + nTaps, [&out](float value) {
            const std::int16_t nValue = Clip(value);
            out.push_back(Sample { nValue, nValue });
        });
        for (int c = 0; c < 2; ++c)
            Finish(state, c, nInputs, outputs.Made(), samples, 1, 0);
    } else if (state.m_dPosition[0] == state.m_dPosition[1]) {
        samples.clear();
        for (std::size_t i = 0; i < nTaps; ++i)
            samples.insert(samples.end(), { state.m_vHistory[0][i], state.m_vHistory[1][i] });
        for (std::size_t i = 0; i < nCount; ++i)
            samples.insert(
                samples.end(), { double(pFrames[i].m_nLeft), double(pFrames[i].m_nRight) });
        Outputs outputs(state, filter, state.m_dPosition[0], nInputs);
        ConvertPairs(outputs, samples.data() + 2 * nTaps, [&out](float left, float right) {
            out.push_back(Sample { Clip(left), Clip(right) });
        });
        for (int c = 0; c < 2; ++c)
            Finish(state, c, nInputs, outputs.Made(), samples, 2, std::size_t(c));
    } else {
        // Positions that differ, which only a state set from outside can hold, are walked one
        // channel at a time; only indexes that both produced become frames.
        std::array<std::vector<std::int16_t>, 2> results;
        std::array<std::int16_t Sample::*, 2> channels { &Sample::m_nLeft, &Sample::m_nRight };
        for (int c = 0; c < 2; ++c) {
            FillChannel(state.m_vHistory[c], pFrames, nCount, channels[c], samples);
            Outputs outputs(state, filter, state.m_dPosition[c], nInputs);
            ConvertChannel(outputs, samples.data() + nTaps,
                [&result = results[c]](float value) { result.push_back(Clip(value)); });
            Finish(state, c, nInputs, outputs.Made(), samples, 1, 0);
        }
        const std::size_t nFrames = std::min(results[0].size(), results[1].size());
        for (std::size_t i = 0; i < nFrames; ++i)
            out.push_back(Sample { results[0][i], results[1][i] });
    }
}

} // namespace WaveFileUtils
