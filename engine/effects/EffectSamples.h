#pragma once

#include <cstdint>
#include <cstring>

// The 16-bit samples of a block of track-format frames (left, right, little-endian, as the
// machine stores them), read and written without alignment assumptions.
namespace EffectSamples {

[[nodiscard]] inline std::int16_t Get(const std::uint8_t *pBlock, std::int64_t nIndex)
{
    std::int16_t nSample = 0;
    std::memcpy(&nSample, pBlock + 2 * nIndex, sizeof nSample);
    return nSample;
}

inline void Set(std::uint8_t *pBlock, std::int64_t nIndex, std::int16_t nSample)
{
    std::memcpy(pBlock + 2 * nIndex, &nSample, sizeof nSample);
}

} // namespace EffectSamples
