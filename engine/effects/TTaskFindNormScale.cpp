/*
 * Scans each block for its largest absolute sample and keeps the peak over all blocks. When the
 * scan ends, it stores the percent level for that peak.
 */
#include "engine/effects/TTaskFindNormScale.h"

#include "engine/effects/EffectSamples.h"

#include <algorithm>
#include <cstdlib>

TTaskFindNormScale::TTaskFindNormScale(const std::string &srcKey, std::int64_t nFirst,
    std::int64_t nLast, const std::string &resultKey)
    : TTaskScanSound(srcKey, nFirst, nLast)
    , m_strResultKey(resultKey)
{ }

void TTaskFindNormScale::ScanFrames(const std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    // Widened before the absolute value, so that -32,768 counts as 32,768.
    std::int32_t nPeak = 0;
    for (std::int64_t i = 0; i < nByteCount / 2; ++i)
        nPeak = std::max(nPeak, std::abs(std::int32_t(EffectSamples::Get(pBuffer, i))));
    m_dPeak = std::max(m_dPeak, static_cast<double>(nPeak));
}

void TTaskFindNormScale::ScanFinished()
{
    // A zero peak stores nothing, which also avoids the division; a peak of 16,384 stores about
    // 200.
    if (m_dPeak <= 0.0)
        return;
    if (const ZPropStorePtr pStore = GetPropStore())
        pStore->SetDouble(m_strResultKey, 3276700.0 / m_dPeak);
}
