#pragma once

#include <cstdint>
#include <string>

namespace UtilFuncs {

// Length and format of a WAV file from the size of the chunk after the format chunk; when that
// size is 0 or more than the file holds after the header, from the file's size. A file that
// cannot be opened, or that ends inside its header, gives zeros. A header it does not accept
// throws UtilFuncs::Exception with the text to show. nSeconds is 0 when channels or rate are 0
// or negative.
void GetWavFileInfo(const std::string &strPath, std::int32_t &nSeconds, std::int32_t &nBits,
    std::int32_t &nChannels, std::int32_t &nRate);

} // namespace UtilFuncs
