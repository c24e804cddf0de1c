#include "WaveFileUtilsResample.h"

#include "engine/wave/UtilFuncsResample.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KORVANTEL_WIDE_RESAMPLE 1
#endif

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

std::int16_t Clip(float value)
{
    if (value >= 32767.0f)
        return 32767;
    if (value <= -32768.0f)
        return -32768;
    return static_cast<std::int16_t>(value);
}

// std::floor without a library call; exact for every value that an int64 holds.
std::int64_t Floor(double dValue)
{
    const auto nValue = static_cast<std::int64_t>(dValue);
    return double(nValue) > dValue ? nValue - 1 : nValue;
}

using t_groupTaps = std::array<const double *, s_nGroup>;
using t_groupSums = std::array<double, s_nGroup>;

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

#ifdef KORVANTEL_WIDE_RESAMPLE
    // The next s_nGroup outputs at once, taps from pInput, as s_nGroup calls of Next would give
    // them: the same operations on the same doubles, four to a register. False, and nothing
    // counted, when the last of them would need an input that has not arrived.
    __attribute__((target("avx2,fma"))) bool NextGroup(
        const double *pInput, t_groupTaps &taps, t_groupTaps &tables)
    {
        static_assert(s_nGroup == 8);
        // The first tap only grows with k: when the last output has its inputs, all have.
        const double pLast = double(m_nMade + std::int64_t(s_nGroup) - 1) * m_dRatio - m_dPosition;
        if (Floor(m_bWhole ? pLast + 0.5 : pLast) + m_nLength - m_nLength / 2 >= m_nInputs)
            return false;
        const __m256d ratio = _mm256_set1_pd(m_dRatio);
        const __m256d position = _mm256_set1_pd(m_dPosition);
        const __m256d half = _mm256_set1_pd(0.5);
        const __m256d oddShift = _mm256_set1_pd(0.5 * (m_nLength % 2));
        const __m256d phases = _mm256_set1_pd(double(m_nHalf));
        const __m256d lastTable = _mm256_set1_pd(double(2 * m_nHalf));
        alignas(32) double firstTaps[s_nGroup];
        alignas(32) std::int32_t tableIndexes[s_nGroup];
        for (std::size_t h = 0; h < s_nGroup; h += 4) {
            const auto k = double(m_nMade + std::int64_t(h));
            const __m256d p = _mm256_sub_pd(
                _mm256_mul_pd(_mm256_set_pd(k + 3, k + 2, k + 1, k), ratio), position);
            const __m256d i0 = _mm256_floor_pd(m_bWhole ? _mm256_add_pd(p, half) : p);
            const __m256d frac = _mm256_sub_pd(_mm256_sub_pd(p, i0), oddShift);
            const __m256d slot = _mm256_floor_pd(_mm256_add_pd(
                _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(frac, frac), phases), phases), half));
            const __m256d t = _mm256_min_pd(_mm256_max_pd(slot, _mm256_setzero_pd()), lastTable);
            _mm256_store_pd(firstTaps + h, i0);
            _mm_store_si128(reinterpret_cast<__m128i *>(tableIndexes + h), _mm256_cvttpd_epi32(t));
        }
        for (std::size_t g = 0; g < s_nGroup; ++g) {
            taps[g] = pInput + (static_cast<std::int64_t>(firstTaps[g]) - m_nLength / 2);
            tables[g] = m_pCoefficients + std::int64_t(tableIndexes[g]) * m_nTaps;
        }
        m_nMade += std::int64_t(s_nGroup);
        return true;
    }
#endif

    [[nodiscard]] std::int64_t Made() const
    {
        return m_nMade;
    }
    [[nodiscard]] int Taps() const
    {
        return m_nTaps;
    }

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

using SumGroupFunc = void (*)(const t_groupTaps &, const t_groupTaps &, int, t_groupSums &);

// sums[g] = taps[g][0] * tables[g][0] + ... over nTaps, added in that order.
void SumGroupPortable(
    const t_groupTaps &taps, const t_groupTaps &tables, int nTaps, t_groupSums &sums)
{
    sums = {};
    for (int j = 0; j < nTaps; ++j)
        for (std::size_t g = 0; g < s_nGroup; ++g)
            sums[g] += taps[g][j] * tables[g][j];
}

#ifdef KORVANTEL_WIDE_RESAMPLE

// Four rows of four doubles turned into four columns: column k holds element k of each row.
__attribute__((target("avx2,fma"))) inline void Transpose(
    __m256d r0, __m256d r1, __m256d r2, __m256d r3, __m256d (&columns)[4])
{
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1);
    const __m256d t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
    const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
    columns[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    columns[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    columns[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    columns[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// The same sums, four outputs to a register, two registers in flight. Every product of an
// input (16 bits) and a coefficient (a float's 24 bits) is exact in a double, so a fused
// multiply-add rounds exactly where a multiply and an add would.
// Doubling the rate puts every other output on one table, each a frame after the last: the
// inputs of four outputs then lie side by side and one coefficient serves all four.
__attribute__((target("avx2,fma"))) bool SumGroupDoubled(
    const t_groupTaps &taps, const t_groupTaps &tables, int nTaps, t_groupSums &sums)
{
    for (std::size_t g = 2; g < s_nGroup; ++g)
        if (tables[g] != tables[g - 2] || taps[g] != taps[g - 2] + 1)
            return false;
    const double *const pEven = taps[0];
    const double *const pOdd = taps[1];
    const double *const pEvenTable = tables[0];
    const double *const pOddTable = tables[1];
    __m256d even = _mm256_setzero_pd();
    __m256d odd = _mm256_setzero_pd();
    for (int j = 0; j < nTaps; ++j) {
        even =
            _mm256_fmadd_pd(_mm256_loadu_pd(pEven + j), _mm256_broadcast_sd(pEvenTable + j), even);
        odd = _mm256_fmadd_pd(_mm256_loadu_pd(pOdd + j), _mm256_broadcast_sd(pOddTable + j), odd);
    }
    // Back into output order: e0 o0 e1 o1, then e2 o2 e3 o3.
    const __m256d low = _mm256_unpacklo_pd(even, odd);
    const __m256d high = _mm256_unpackhi_pd(even, odd);
    _mm256_storeu_pd(sums.data(), _mm256_permute2f128_pd(low, high, 0x20));
    _mm256_storeu_pd(sums.data() + 4, _mm256_permute2f128_pd(low, high, 0x31));
    return true;
}

__attribute__((target("avx2,fma"))) void SumGroupWide(
    const t_groupTaps &taps, const t_groupTaps &tables, int nTaps, t_groupSums &sums)
{
    static_assert(s_nGroup == 8);
    if (SumGroupDoubled(taps, tables, nTaps, sums))
        return;
    __m256d low = _mm256_setzero_pd();
    __m256d high = _mm256_setzero_pd();
    int j = 0;
    for (; j + 4 <= nTaps; j += 4) {
        __m256d x[2][4];
        __m256d c[2][4];
        for (int h = 0; h < 2; ++h) {
            const int g = 4 * h;
            Transpose(_mm256_loadu_pd(taps[g] + j), _mm256_loadu_pd(taps[g + 1] + j),
                _mm256_loadu_pd(taps[g + 2] + j), _mm256_loadu_pd(taps[g + 3] + j), x[h]);
            Transpose(_mm256_loadu_pd(tables[g] + j), _mm256_loadu_pd(tables[g + 1] + j),
                _mm256_loadu_pd(tables[g + 2] + j), _mm256_loadu_pd(tables[g + 3] + j), c[h]);
        }
        for (int k = 0; k < 4; ++k) {
            low = _mm256_fmadd_pd(x[0][k], c[0][k], low);
            high = _mm256_fmadd_pd(x[1][k], c[1][k], high);
        }
    }
    for (; j < nTaps; ++j) {
        low = _mm256_fmadd_pd(_mm256_set_pd(taps[3][j], taps[2][j], taps[1][j], taps[0][j]),
            _mm256_set_pd(tables[3][j], tables[2][j], tables[1][j], tables[0][j]), low);
        high = _mm256_fmadd_pd(_mm256_set_pd(taps[7][j], taps[6][j], taps[5][j], taps[4][j]),
            _mm256_set_pd(tables[7][j], tables[6][j], tables[5][j], tables[4][j]), high);
    }
    _mm256_storeu_pd(sums.data(), low);
    _mm256_storeu_pd(sums.data() + 4, high);
}
#endif

// Whether the processor has the wide registers, and the caller lets them be used.
bool WideRegisters(bool bPortableOnly)
{
#ifdef KORVANTEL_WIDE_RESAMPLE
    static const bool s_bWide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return s_bWide && !bPortableOnly;
#else
    (void)bPortableOnly;
    return false;
#endif
}

SumGroupFunc ChooseSumGroup(bool bPortableOnly)
{
#ifdef KORVANTEL_WIDE_RESAMPLE
    if (WideRegisters(bPortableOnly))
        return SumGroupWide;
#endif
    (void)bPortableOnly;
    return SumGroupPortable;
}

// One channel: pInput points to input 0 of one double a frame, the history just before it.
// emit(float) receives the outputs in order.
template <typename Emit>
void ConvertChannel(Outputs &outputs, const double *pInput, SumGroupFunc sumGroup, Emit &&emit)
{
    const int nTaps = outputs.Taps();
    t_groupTaps taps {};
    t_groupTaps tables {};
    t_groupSums sums {};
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
        sumGroup(taps, tables, nTaps, sums);
        for (const double dSum : sums)
            emit(float(dSum));
    }
}

#ifdef KORVANTEL_WIDE_RESAMPLE
// One channel of a mono source, both channels of out alike: eight outputs at a time from
// positions to frames, the rest one at a time.
__attribute__((target("avx2,fma"))) void ConvertMonoWide(
    Outputs &outputs, const double *pInput, t_vecSamples &out)
{
    const int nTaps = outputs.Taps();
    t_groupTaps taps {};
    t_groupTaps tables {};
    t_groupSums sums {};
    const __m256 lowest = _mm256_set1_ps(-32768.0f);
    const __m256 highest = _mm256_set1_ps(32767.0f);
    const __m256i lowHalf = _mm256_set1_epi32(0xFFFF);
    while (outputs.NextGroup(pInput, taps, tables)) {
        SumGroupWide(taps, tables, nTaps, sums);
        // float() of each sum, then Clip: within its range a value is cut toward zero.
        const __m256 values = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_loadu_pd(sums.data() + 4)),
            _mm256_cvtpd_ps(_mm256_loadu_pd(sums.data())));
        const __m256i whole =
            _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(values, lowest), highest));
        // Each value as both halves of a frame.
        const __m256i frames =
            _mm256_or_si256(_mm256_and_si256(whole, lowHalf), _mm256_slli_epi32(whole, 16));
        const std::size_t nAt = out.size();
        out.resize(nAt + s_nGroup);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out.data() + nAt), frames);
    }
    std::int64_t nFirstTap = 0;
    const double *pTable = nullptr;
    while (outputs.Next(nFirstTap, pTable)) {
        const double *pTaps = pInput + nFirstTap;
        double dSum = 0;
        for (int j = 0; j < nTaps; ++j)
            dSum += pTaps[j] * pTable[j];
        const std::int16_t nValue = Clip(float(dSum));
        out.push_back(Sample { nValue, nValue });
    }
}
#endif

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

// The channel's history, then its inputs, one double each (both exact as floats and doubles).
void FillChannel(const t_vecFloat &history, const Sample *pFrames, std::size_t nCount,
    std::int16_t Sample::*pChannel, std::vector<double> &samples)
{
    samples.resize(history.size() + nCount);
    std::copy(history.begin(), history.end(), samples.begin());
    double *pSamples = samples.data() + history.size();
    for (std::size_t i = 0; i < nCount; ++i)
        pSamples[i] = pFrames[i].*pChannel;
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
    const SumGroupFunc sumGroup = ChooseSumGroup(state.m_bPortableOnly);
    // Room for every frame the call can make, so that appending them never moves the output.
    const std::size_t nRoom =
        out.size() + static_cast<std::size_t>(double(nCount) / state.m_dRatio) + 2;
    if (nRoom > out.capacity())
        out.reserve(std::max(nRoom, 2 * out.capacity()));
    if (IsMono(state, pFrames, nCount)) {
        FillChannel(state.m_vHistory[0], pFrames, nCount, &Sample::m_nLeft, samples);
        Outputs outputs(state, filter, state.m_dPosition[0], nInputs);
#ifdef KORVANTEL_WIDE_RESAMPLE
        if (WideRegisters(state.m_bPortableOnly))
            ConvertMonoWide(outputs, samples.data() + nTaps, out);
        else
#endif
            ConvertChannel(outputs, samples.data() + nTaps, sumGroup, [&out](float value) {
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
            ConvertChannel(outputs, samples.data() + nTaps, sumGroup,
                [&result = results[c]](float value) { result.push_back(Clip(value)); });
            Finish(state, c, nInputs, outputs.Made(), samples, 1, 0);
        }
        const std::size_t nFrames = std::min(results[0].size(), results[1].size());
        for (std::size_t i = 0; i < nFrames; ++i)
            out.push_back(Sample { results[0][i], results[1][i] });
    }
}

} // namespace WaveFileUtils
