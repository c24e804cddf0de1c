/*
 * Turns every block that TTaskCopySound is about to write into per-channel second differences, in
 * place, and then lets the base class write it. The two frames before the current one live in
 * members rather than locals, so a difference can reach back across the end of the previous block.
 */
#include "engine/effects/TTaskSecondDerivRMS.h"

#include "engine/effects/EffectSamples.h"

#include <algorithm>

namespace {

// The sum is formed in 32 bits and then clamped. For example, 32767 - 2 × (-32768) + 32767 =
// 163839 would wrap in 16 bits, but here it clamps to 32767.
std::int16_t SecondDifference(std::int16_t x, std::int16_t x1, std::int16_t x2)
{
    return static_cast<std::int16_t>(std::clamp(
        std::int32_t(x) - 2 * std::int32_t(x1) + x2, std::int32_t(-32768), std::int32_t(32767)));
}

} // namespace

TTaskSecondDerivRMS::TTaskSecondDerivRMS(const std::string &srcKey, std::int64_t nFirst,
    std::int64_t nLast, const std::string &dstKey, bool bAppend, double dUnused)
    : TTaskCopySound(srcKey, nFirst, nLast, dstKey, bAppend)
    , m_dUnused(dUnused)
{ }

std::int32_t TTaskSecondDerivRMS::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    // Four bytes per frame, a 16-bit left and a 16-bit right sample; any bytes of an incomplete
    // trailing frame are neither read nor changed.
    const std::int64_t nFrames = nByteCount / 4;
    for (std::int64_t i = 0; i < nFrames; ++i) {
        const WaveFileUtils::Sample x { EffectSamples::Get(pBuffer, 2 * i),
            EffectSamples::Get(pBuffer, 2 * i + 1) };
        WaveFileUtils::Sample out;
        // The first two frames of the range only fill the history, and out keeps its default value
        // for them.
        if (m_nProcessed == 0) {
            m_beforePrevious = x;
        } else if (m_nProcessed == 1) {
            m_previous = x;
        } else {
            out.m_nLeft = SecondDifference(x.m_nLeft, m_previous.m_nLeft, m_beforePrevious.m_nLeft);
            out.m_nRight =
                SecondDifference(x.m_nRight, m_previous.m_nRight, m_beforePrevious.m_nRight);
            // The history shifts only after the difference is taken, because the difference needs
            // the old x1 and x2.
            m_beforePrevious = m_previous;
            m_previous = x;
        }
        EffectSamples::Set(pBuffer, 2 * i, out.m_nLeft);
        EffectSamples::Set(pBuffer, 2 * i + 1, out.m_nRight);
        ++m_nProcessed;
    }
    // The base class writes the block that has just been rewritten in place.
    return TTaskCopySound::WriteFrames(stream, nDataOffset, nFrame, pBuffer, nByteCount);
}
