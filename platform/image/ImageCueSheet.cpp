/*
 * Builds the cue sheet text for one binary image, listing each track as AUDIO with INDEX 01 at the
 * sum of the block counts before it.
 */
#include "platform/image/ImageCueSheet.h"

#include <cstdio>

namespace ImageCueSheet {

namespace {

constexpr std::int32_t BlocksPerSecond = 75;

// Turns a block number into minutes:seconds:frames at 75 blocks a second: 4,500 gives 01:00:00 and
// 80 gives 00:01:05.
std::string Msf(std::int32_t nBlock)
{
    char szText[16];
    std::snprintf(szText, sizeof szText, "%02d:%02d:%02d", nBlock / (BlocksPerSecond * 60),
        nBlock / BlocksPerSecond % 60, nBlock % BlocksPerSecond);
    return szText;
}

} // namespace

std::string Text(std::string_view imageFileName, const std::vector<std::int32_t> &vTrackBlocks)
{
    std::string strText = "FILE \"";
    strText += imageFileName;
    strText += "\" BINARY\n";
    std::int32_t nStart = 0;
    for (std::size_t n = 0; n < vTrackBlocks.size(); ++n) {
        char szTrack[16];
        std::snprintf(szTrack, sizeof szTrack, "%02d", static_cast<int>(n + 1));
        strText += "  TRACK " + std::string(szTrack) + " AUDIO\n";
        strText += "    INDEX 01 " + Msf(nStart) + "\n";
        nStart += vTrackBlocks[n];
    }
    return strText;
}

} // namespace ImageCueSheet
