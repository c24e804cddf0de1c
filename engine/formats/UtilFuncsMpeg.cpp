/*
 * Turns MPEG audio header fields into figures by looking them up in fixed tables, and returns -1
 * for any index outside a table instead of reading past it.
 */
#include "UtilFuncsMpeg.h"

#include <array>

namespace UtilFuncs {

int MpegSampleRate(int nIndex)
{
    static constexpr std::array<int, 9> s_vRates { 44100, 48000, 32000, 22050, 24000, 16000, 11025,
        12000, 8000 };
    if (nIndex < 0 || nIndex >= static_cast<int>(s_vRates.size()))
        return -1;
    return s_vRates[static_cast<std::size_t>(nIndex)];
}

int MpegSamplesPerFrame(int nLsf, int nLayer)
{
    static constexpr std::array<std::array<int, 4>, 2> s_vSamples { {
        { 0, 384, 1152, 1152 },
        { 0, 384, 1152, 576 },
    } };
    if (nLsf < 0 || nLsf > 1 || nLayer < 0 || nLayer > 3)
        return -1;
    // The row is chosen by lsf and the column by layer: lsf 1 with layer 3 gives 576, half of the
    // 1152 that lsf 0 gives.
    return s_vSamples[static_cast<std::size_t>(nLsf)][static_cast<std::size_t>(nLayer)];
}

} // namespace UtilFuncs
