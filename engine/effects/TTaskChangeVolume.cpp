/*
 * Scales each block in place before the base class writes it. Each frame gets a gain on a line
 * from the start level to the end level, is mixed with the source by the soft edges, and is then
 * clipped to 16 bits.
 */
#include "engine/effects/TTaskChangeVolume.h"

#include "engine/effects/EffectSamples.h"

namespace {

// Both levels at this value mean they are still to be read from the store.
constexpr double s_dFromStore = -1.0;

} // namespace

TTaskChangeVolume::TTaskChangeVolume(const std::string &srcKey, std::int64_t nFirst,
    std::int64_t nLast, const std::string &dstKey, bool bAppend, double dStartLevel,
    double dEndLevel, std::int32_t nSoftStart, std::int32_t nSoftEnd)
    : TTaskCopySound(srcKey, nFirst, nLast, dstKey, bAppend)
    , m_dStartLevel(dStartLevel)
    , m_dEndLevel(dEndLevel)
    , m_softEdges(nSoftStart, nSoftEnd, nLast - nFirst)
{ }

TTaskChangeVolume::TTaskChangeVolume(const std::string &srcKey, std::int64_t nFirst,
    std::int64_t nLast, const std::string &dstKey, bool bAppend, const std::string &startKey,
    const std::string &endKey, std::int32_t nSoftStart, std::int32_t nSoftEnd)
    : TTaskCopySound(srcKey, nFirst, nLast, dstKey, bAppend)
    , m_dStartLevel(s_dFromStore)
    , m_dEndLevel(s_dFromStore)
    , m_strStartKey(startKey)
    , m_strEndKey(endKey)
    , m_softEdges(nSoftStart, nSoftEnd, nLast - nFirst)
{ }

std::int32_t TTaskChangeVolume::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    // Checked on every block; after the read the levels hold the stored values, so later blocks
    // skip it.
    if (m_dStartLevel == s_dFromStore && m_dEndLevel == s_dFromStore) {
        const ZPropStorePtr pStore = GetPropStore();
        m_dStartLevel = pStore ? pStore->GetDouble(m_strStartKey, 0.0) : 0.0;
        m_dEndLevel = pStore ? pStore->GetDouble(m_strEndKey, 0.0) : 0.0;
    }
    const double s = 0.01 * m_dStartLevel;
    const double e = 0.01 * m_dEndLevel;
    // A one-frame range has no slope: it keeps the start level.
    const std::int64_t nRangeSpan = GetLastFrame() - GetFirstFrame();
    // Levels 100 and 0 over frames 0 .. 99 give a span of 99 and a slope of -1/99, so frame 99
    // gets gain 0.
    const double dSlope = nRangeSpan > 0 ? (e - s) / static_cast<double>(nRangeSpan) : 0.0;
    // Four bytes per frame: two 16-bit samples, indexed 2i and 2i+1.
    const std::int64_t nFrames = nByteCount / 4;
    const std::int64_t nRangeFrame = nFrame - GetDestStartFrame();
    for (std::int64_t i = 0; i < nFrames; ++i) {
        double dGain = s + static_cast<double>(nRangeFrame + i) * dSlope;
        if (dGain < 0.0)
            dGain = 0.0;
        for (std::int64_t c = 2 * i; c < 2 * i + 2; ++c) {
            const double dSource = EffectSamples::Get(pBuffer, c);
            // The soft edges count frames by m_nProcessed, which runs on across every block this
            // task writes.
            const double dOut = m_softEdges.Mix(m_nProcessed, dSource, dSource * dGain);
            // Clip saturates: a gain of 1.5 on 30,000 gives 45,000, which is written as 32,767.
            EffectSamples::Set(pBuffer, c, TSoftEdges::Clip(dOut));
        }
        ++m_nProcessed;
    }
    return TTaskCopySound::WriteFrames(stream, nDataOffset, nFrame, pBuffer, nByteCount);
}
