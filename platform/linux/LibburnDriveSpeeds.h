#pragma once

#include "platform/burn/BurnDevice.h"

#include <optional>

// The speeds a libburn device reports from what its drive tells. A drive tells no write speed
// for the disc that a good run has just filled and closed; the speeds it told before the run
// stand for it then, so that the closing steps after a good run do not fail. One thread.
class LibburnDriveSpeeds
{
public:
    // From the drive's fastest read and write speeds (kB/s, 0 or less when it tells none) and
    // the write speed asked for (kB/s, 0 for the fastest); none when the drive tells no write
    // speed and no good run explains it.
    [[nodiscard]] std::optional<BurnDeviceSpeeds> Answer(
        int nReadMaximum, int nWriteMaximum, int nWriteKbps, bool bAfterGoodRun);

private:
    std::optional<BurnDeviceSpeeds> m_lastTold;
};
