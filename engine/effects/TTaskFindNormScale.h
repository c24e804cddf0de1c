#pragma once

#include "engine/effects/TTaskScanSound.h"

#include <cstdint>
#include <string>

// Finds the largest absolute sample of either channel in a frame range and stores, as a double
// under the result key of the chain's property store, the level in percent that brings it to
// 32,767 (3,276,700 / peak). A silent, empty or unreadable range stores nothing. Threads as
// TTaskScanSound.
class TTaskFindNormScale : public TTaskScanSound
{
public:
    TTaskFindNormScale(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &resultKey);

protected:
    void ScanFrames(const std::uint8_t *pBuffer, std::int32_t nByteCount) override;
    void ScanFinished() override;

private:
    const std::string m_strResultKey;
    double m_dPeak = 0.0;
};

using TTaskFindNormScalePtr = ZBaseObjectTypedPtr<TTaskFindNormScale>;
