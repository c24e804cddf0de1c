/*
 * Splits one resampling job into calls small enough that no single Resample output grows without
 * bound, and passes each call's output to the caller's sink before the next call.
 */
#include "engine/formats/WaveFileUtilsResampleBlocks.h"

#include <algorithm>
#include <cstdint>

namespace WaveFileUtils {

namespace {

constexpr std::int64_t s_nMaxOutputFrames = std::int64_t(1) << 20;

} // namespace

std::size_t MaxResampleInput(const resample_struct &state)
{
    const std::int64_t nOutRate = std::max<std::int64_t>(state.m_nOutRate, 1);
    // Input scales by the in/out ratio, with rates below 1 counted as 1 so nothing divides by
    // zero: 8000 Hz to 48000 Hz gives 2^20 * 8000 / 48000 = 174762 frames.
    const std::int64_t nInput =
        s_nMaxOutputFrames * std::max<std::int64_t>(state.m_nInRate, 1) / nOutRate;
    return static_cast<std::size_t>(std::max<std::int64_t>(nInput, 1));
}

void ResampleInBlocks(resample_struct &state, const Sample *pFrames, std::size_t nCount,
    const std::function<void(const t_vecSamples &)> &sink)
{
    const std::size_t nBlock = MaxResampleInput(state);
    t_vecSamples out;
    for (std::size_t nAt = 0; nAt < nCount; nAt += nBlock) {
        out.clear();
        // The last block takes the remainder: 300000 frames in blocks of 174762 go as 174762, then
        // 125238.
        Resample(state, pFrames + nAt, std::min(nBlock, nCount - nAt), out);
        sink(out);
    }
}

} // namespace WaveFileUtils
