/*
 * Turns a drive's reported speeds into device speeds and remembers the last answer for the silent
 * drive after a good run.
 */
#include "platform/linux/LibburnDriveSpeeds.h"

#include <algorithm>

std::optional<BurnDeviceSpeeds> LibburnDriveSpeeds::Answer(
    int nReadMaximum, int nWriteMaximum, int nWriteKbps, bool bAfterGoodRun)
{
    if (nWriteMaximum <= 0)
        return bAfterGoodRun ? m_lastTold : std::nullopt;
    // Example: asking for 5292 with a 7056 maximum gives 5292. Asking for 0, or for 9000, gives
    // 7056.
    const int nWrite = nWriteKbps > 0 ? std::min(nWriteKbps, nWriteMaximum) : nWriteMaximum;
    const auto nRead = static_cast<std::uint32_t>(std::max(nReadMaximum, 0));
    m_lastTold = BurnDeviceSpeeds { nRead, nRead, static_cast<std::uint32_t>(nWrite),
        static_cast<std::uint32_t>(nWriteMaximum) };
    return m_lastTold;
}
