#pragma once

#include <algorithm>
#include <cstdint>

// The cross-fade at the two ends of an effect's range that blends the processed frames into the
// untouched ones: over the soft start the weight of the processed frame rises from 1 / S to 1,
// over the soft end it falls back to 0 at the range's last frame. The soft start wins where
// both apply. Any thread.
class TSoftEdges
{
public:
    // Lengths of 0 or less mean no edge; nSpan is the range's last frame minus its first.
    TSoftEdges(std::int32_t nSoftStart, std::int32_t nSoftEnd, std::int64_t nSpan)
        : m_nSoftStart(nSoftStart)
        , m_nSoftEnd(nSoftEnd)
        , m_nSpan(nSpan)
    { }

    // The source and processed values of the frame nProcessed frames into the range, mixed.
    [[nodiscard]] double Mix(std::int64_t nProcessed, double dSource, double dProcessed) const
    {
        double k = 0.0;
        if (m_nSoftStart > 0 && nProcessed < m_nSoftStart)
            k = static_cast<double>(nProcessed + 1) / m_nSoftStart;
        else if (m_nSoftEnd > 0 && m_nSpan - nProcessed <= m_nSoftEnd)
            k = static_cast<double>(m_nSpan - nProcessed) / m_nSoftEnd;
        else
            return dProcessed;
        return dSource * (1.0 - k) + dProcessed * k;
    }

    // Whether any of nCount frames from nProcessed frames into the range is blended.
    [[nodiscard]] bool Blends(std::int64_t nProcessed, std::int64_t nCount) const
    {
        return (m_nSoftStart > 0 && nProcessed < m_nSoftStart)
            || (m_nSoftEnd > 0 && m_nSpan - (nProcessed + nCount - 1) <= m_nSoftEnd);
    }

    // Back to 16 bits: limited to the sample range, then truncated toward zero. Written without
    // branches so that loops of it run on vectors.
    [[nodiscard]] static std::int16_t Clip(double dValue)
    {
        return static_cast<std::int16_t>(std::min(std::max(dValue, -32768.0), 32767.0));
    }

private:
    std::int32_t m_nSoftStart;
    std::int32_t m_nSoftEnd;
    std::int64_t m_nSpan;
};
