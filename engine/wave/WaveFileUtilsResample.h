#pragma once

#include "engine/wave/WaveFileUtils.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace WaveFileUtils {

// The converter state of one stream: filter tables, each channel's last input samples and
// fractional position. One stream and one thread at a time.
struct resample_struct
{
    static constexpr int s_nMaxHalfPhases = 320;
    static constexpr int s_nTableSlots = 2 * s_nMaxHalfPhases + 1;

    resample_struct() = default;
    ~resample_struct();

    resample_struct(const resample_struct &) = delete;
    resample_struct &operator=(const resample_struct &) = delete;

    // Must be called before the first conversion. False, with the state unchanged, for a rate
    // of 0 or less, or for an output rate more than 2^20 times the input rate (one input frame
    // would make more frames than can be held); callers report the source as unreadable.
    [[nodiscard]] bool SetRates(std::int32_t nInRate, std::int32_t nOutRate);
    // Frees the histories and the tables; the next conversion builds them again.
    void FreeTables();

    bool m_bRebuild = true;
    std::int32_t m_nInRate = 44100;
    std::int32_t m_nOutRate = 44100;
    double m_dRatio = 1.0; // input rate / output rate
    std::array<t_vecFloat, 2> m_vHistory;
    std::array<t_vecFloat, s_nTableSlots> m_vTables;
    std::array<double, 2> m_dPosition {};
    // The tables once more as doubles (exactly), table t from t * taps on: the sums widen nothing.
    std::vector<double> m_vCoefficients;
    // One call's inputs with the history before them; nothing in it outlives the call.
    std::vector<double> m_vScratch;
    // Sums the taps the portable way even where the processor has wider registers; the frames
    // are the same either way, and tests compare the two.
    bool m_bPortableOnly = false;
};

// Converts nCount frames and appends the result to out (not emptied first). Rates equal within
// 0.01 % pass the frames through untouched. The stream's last few frames stay in the state and
// are never produced: there is no flush. While both channels are equal (a widened mono source)
// only one is filtered; the frames are those that filtering both would make.
void Resample(resample_struct &state, const Sample *pFrames, std::size_t nCount, t_vecSamples &out);

} // namespace WaveFileUtils
