#pragma once

#include <cstdint>
#include <string>

// A track file of a burn and where its audio lies, as the program's WAV reader finds it: the
// data chunk's bytes, or the rest of the file when the chunk's size is no guide.
struct BurnJobTrack
{
    std::string strPath;
    std::int64_t nDataOffset = 0;
    std::int64_t nDataBytes = 0;
};
