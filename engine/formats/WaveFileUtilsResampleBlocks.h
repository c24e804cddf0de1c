#pragma once

#include "engine/wave/WaveFileUtilsResample.h"

#include <cstddef>
#include <functional>

namespace WaveFileUtils {

// The most input frames one Resample call may take so that it makes about 2^20 frames (4 MiB)
// at most, whatever the ratio: a very low source rate would otherwise turn one block into
// gigabytes. At least 1.
[[nodiscard]] std::size_t MaxResampleInput(const resample_struct &state);

// Resamples nCount frames in sub-blocks of at most MaxResampleInput frames and hands each
// sub-block's output to sink, which may throw to end the conversion.
void ResampleInBlocks(resample_struct &state, const Sample *pFrames, std::size_t nCount,
    const std::function<void(const t_vecSamples &)> &sink);

} // namespace WaveFileUtils
