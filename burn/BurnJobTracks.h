#pragma once

#include "platform/burn/BurnJobTrack.h"

#include <cstdint>
#include <string>
#include <vector>

// The track files of a burn as the recorder is to write them.
namespace BurnJobTracks {

// Where the file's audio lies, by the rule of the program's WAV reader: the data chunk's size,
// or the rest of the file when that size is 0 or more than the file holds. A file shorter than
// a header has no audio. Throws FileStreamError when the file cannot be opened and
// WaveFileUtils::BadFileFormat for a header the reader does not accept.
[[nodiscard]] BurnJobTrack Measure(const std::string &strPath);

// The blocks the tracks fill, each track's last block padded.
[[nodiscard]] std::int64_t Blocks(
    const std::vector<BurnJobTrack> &vTracks, std::int64_t nBlockSize);

} // namespace BurnJobTracks
