#pragma once

#include "engine/wave/WaveFileUtilsResample.h"

#include <cstddef>

// The converter as it was first written: each channel on its own, as floats, one output after
// another. The faster conversion must give what this gives, frame for frame and state for
// state. Keeps its tables in the float slots of the state and touches nothing else of it.
namespace ResampleByChannel {

void Resample(WaveFileUtils::resample_struct &state, const WaveFileUtils::Sample *pFrames,
    std::size_t nCount, WaveFileUtils::t_vecSamples &out);

} // namespace ResampleByChannel
