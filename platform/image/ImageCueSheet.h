#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The cue sheet of a raw disc image: one binary file of 2,352-byte sectors of little-endian
// audio, one audio track per entry, each starting where the previous one ends.
namespace ImageCueSheet {

[[nodiscard]] std::string Text(
    std::string_view imageFileName, const std::vector<std::int32_t> &vTrackBlocks);

} // namespace ImageCueSheet
