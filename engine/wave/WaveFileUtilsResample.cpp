#include "WaveFileUtilsResample.h"

#include "engine/wave/UtilFuncsResample.h"

#include <algorithm>
#include <cmath>

namespace WaveFileUtils {

namespace {

// The most outputs of one channel held as floats at once, whatever the ratio and block size.
constexpr std::size_t s_nPassFrames = std::size_t(1) << 20;
// An output rate above 2^20 times the input rate is refused: one input frame would overflow a
// pass, and the caller's output could not be held.
constexpr int s_nMaxUpRatioBits = 20;
// Outputs computed side by side in a pass.
constexpr std::size_t s_nGroup = 4;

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
    }
    state.m_bRebuild = false;
}

// One channel's samples for one call: the history, then the call's inputs, so that input m
// (negative m: from the history) is at m + taps.
struct Channel
{
    t_vecFloat m_vSamples;
    std::int64_t m_nInputs = 0;
    std::int64_t m_nMade = 0; // outputs made in this call
    bool m_bDone = false;
};

// Appends the channel's next outputs to result, at most s_nPassFrames of them; marks the channel
// done when the next output would need an input that has not arrived.
void ConvertPass(const resample_struct &state, const Filter &filter, int nChannel, Channel &channel,
    t_vecFloat &result)
{
    const float *pInput = channel.m_vSamples.data() + filter.m_nTaps;
    const double dPosition = state.m_dPosition[nChannel];
    const int nLength = filter.m_nLength;
    const int nHalf = filter.m_nHalfPhases;
    std::size_t nMade = 0;
    while (nMade < s_nPassFrames && !channel.m_bDone) {
        // Four outputs at a time: four sums that do not wait on each other, each still taken
        // over the taps in order, so the results are those of one output at a time.
        std::array<const float *, s_nGroup> taps {};
        std::array<const float *, s_nGroup> tables {};
        std::size_t nGroup = 0;
        for (; nGroup < s_nGroup && nMade + nGroup < s_nPassFrames; ++nGroup) {
            const double p =
                double(channel.m_nMade + std::int64_t(nGroup)) * state.m_dRatio - dPosition;
            // The 33-tap filter centres on the nearest input, so a ratio just off a whole number
            // still lands on a table.
            const auto i0 = static_cast<std::int64_t>(std::floor(filter.m_bWhole ? p + 0.5 : p));
            if (i0 + nLength - nLength / 2 >= channel.m_nInputs) {
                channel.m_bDone = true;
                break;
            }
            const double frac = p - double(i0) - 0.5 * (nLength % 2);
            const int t = std::clamp(
                static_cast<int>(std::floor(frac * 2 * nHalf + nHalf + 0.5)), 0, 2 * nHalf);
            tables[nGroup] = state.m_vTables[t].data();
            taps[nGroup] = pInput + (i0 - nLength / 2);
        }
        if (nGroup == s_nGroup) {
            double dSum0 = 0;
            double dSum1 = 0;
            double dSum2 = 0;
            double dSum3 = 0;
            for (int j = 0; j <= nLength; ++j) {
                dSum0 += double(taps[0][j]) * tables[0][j];
                dSum1 += double(taps[1][j]) * tables[1][j];
                dSum2 += double(taps[2][j]) * tables[2][j];
                dSum3 += double(taps[3][j]) * tables[3][j];
            }
            result.insert(result.end(), { float(dSum0), float(dSum1), float(dSum2), float(dSum3) });
        } else {
            for (std::size_t g = 0; g < nGroup; ++g) {
                double dSum = 0;
                for (int j = 0; j <= nLength; ++j)
                    dSum += double(taps[g][j]) * tables[g][j];
                result.push_back(float(dSum));
            }
        }
        nMade += nGroup;
        channel.m_nMade += std::int64_t(nGroup);
    }
}

void Finish(resample_struct &state, int nChannel, const Channel &channel)
{
    state.m_dPosition[nChannel] = double(channel.m_nInputs)
        - double(channel.m_nMade) * state.m_dRatio + state.m_dPosition[nChannel];
    // The last taps samples, whether they came in this call or before it.
    t_vecFloat &history = state.m_vHistory[nChannel];
    std::copy(channel.m_vSamples.end() - std::ptrdiff_t(history.size()), channel.m_vSamples.end(),
        history.begin());
}

std::int16_t Clip(float value)
{
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    return static_cast<std::int16_t>(value);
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

    std::array<Channel, 2> channels;
    for (int c = 0; c < 2; ++c) {
        Channel &channel = channels[c];
        channel.m_nInputs = static_cast<std::int64_t>(nCount);
        channel.m_vSamples.reserve(state.m_vHistory[c].size() + nCount);
        channel.m_vSamples = state.m_vHistory[c];
    }
    for (std::size_t i = 0; i < nCount; ++i) {
        channels[0].m_vSamples.push_back(pFrames[i].m_nLeft);
        channels[1].m_vSamples.push_back(pFrames[i].m_nRight);
    }

    // Both channels advance pass by pass; only indexes that both produced become frames.
    std::array<t_vecFloat, 2> results;
    while (!channels[0].m_bDone || !channels[1].m_bDone) {
        for (int c = 0; c < 2; ++c) {
            results[c].clear();
            if (!channels[c].m_bDone)
                ConvertPass(state, filter, c, channels[c], results[c]);
        }
        const std::size_t nFrames = std::min(results[0].size(), results[1].size());
        for (std::size_t i = 0; i < nFrames; ++i)
            out.push_back(Sample { Clip(results[0][i]), Clip(results[1][i]) });
    }
    for (int c = 0; c < 2; ++c)
        Finish(state, c, channels[c]);
}

} // namespace WaveFileUtils
