#pragma once

#include "engine/wave/WaveFileUtils.h"

#include <cstddef>
#include <cstdint>

namespace WaveFileUtils {

// Widens one PCM frame (8-bit unsigned or 16-bit signed little-endian; mono or stereo) to the
// track format. pBytes holds at least one whole source frame.
[[nodiscard]] Sample BytesToSample(const std::uint8_t *pBytes, bool bIs16Bit, bool bIsStereo);

// Narrows one frame of the track format and appends it to bytes. Mono keeps the mean of both
// channels at 16 bits and the left channel alone at 8 bits.
void SampleToBytes(const Sample &sample, t_vecBytes &bytes, bool bIs16Bit, bool bIsStereo);

// The same for nFrames frames at once: pBytes holds nFrames source frames, pSamples room for
// nFrames frames.
void BytesToSamples(const std::uint8_t *pBytes, std::size_t nFrames, bool bIs16Bit, bool bIsStereo,
    Sample *pSamples);
// The same for nFrames frames at once, into pBytes, which has room for nFrames narrowed frames.
void SamplesToBytes(const Sample *pSamples, std::size_t nFrames, bool bIs16Bit, bool bIsStereo,
    std::uint8_t *pBytes);

} // namespace WaveFileUtils
