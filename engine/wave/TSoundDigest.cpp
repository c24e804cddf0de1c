/*
 * Reduces a stretch of a two-channel source to per-column minima and maxima. BeginDigest fixes the
 * range, the frames per column and a sampling step that keeps each column under about a thousand
 * reads. DigestSome then fills columns in time slices, resuming from m_dwDone across calls, and
 * closes the source once all are done. GetSample yields 32-bit frames whose low half is the left
 * channel and high half the right.
 */
#include "engine/wave/TSoundDigest.h"

#include "engine/base/ZLog.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

// Columns this wide or wider are read every dwStep frames instead of frame by frame.
constexpr double s_dMaxColumnSamples = 1000.0;
// The largest power of ten that the 32-bit step holds; a longer step would wrap to 0.
constexpr std::uint32_t s_dwMaxStep = 1000000000;
constexpr std::chrono::milliseconds s_sliceTime(100);

// Truncates toward zero; values beyond the 64-bit range saturate instead of being undefined.
std::int64_t TruncFrame(double dFrame)
{
    constexpr double dLimit = 9223372036854775808.0; // 2^63
    if (dFrame >= dLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (dFrame <= -dLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(dFrame);
}

std::int16_t LeftOf(std::uint32_t dwFrame)
{
    // The low 16 bits are read as signed: 0xFFFF becomes −1.
    return static_cast<std::int16_t>(dwFrame & 0xFFFFu);
}

std::int16_t RightOf(std::uint32_t dwFrame)
{
    return static_cast<std::int16_t>(dwFrame >> 16);
}

} // namespace

TSoundDigest::TSoundDigest()
    : m_vCache(static_cast<std::size_t>(s_nCacheFrames))
{ }

TSoundDigest::~TSoundDigest() = default;

void TSoundDigest::EmptyCache()
{
    m_nCacheFirst = -1;
    m_nCacheCount = 0;
}

void TSoundDigest::SetFileName(const std::string &path)
{
    // The same path keeps the open source and its cache.
    if (path == m_strFileName)
        return;
    Close();
    m_strFileName = path;
    EmptyCache();
    // Until the new source is open its length is unknown; the old one's must not linger.
    m_nFrameCount = 0;
    Open();
}

void TSoundDigest::GetSamples(
    WaveFileUtils::t_vecSamples &vSamples, std::int64_t nFirst, std::uint32_t nCount)
{
    if (!Open())
        return;
    // Past the end the output is emptied; a failed Open leaves vSamples as it was.
    if (nFirst >= m_nFrameCount) {
        vSamples.clear();
        return;
    }
    const std::int64_t nAvailable = m_nFrameCount - nFirst;
    // Example: 500 frames asked from frame 900 of 1000 yield 100 samples.
    const auto nTaken = static_cast<std::size_t>(std::min<std::int64_t>(nCount, nAvailable));
    vSamples.resize(nTaken);
    for (std::size_t i = 0; i < nTaken; ++i) {
        const std::uint32_t dwFrame = GetSample(nFirst + static_cast<std::int64_t>(i));
        vSamples[i] = WaveFileUtils::Sample { LeftOf(dwFrame), RightOf(dwFrame) };
    }
}

std::uint32_t TSoundDigest::BeginDigest(
    std::int64_t nFirst, std::int64_t nLast, std::uint32_t nColumns)
{
    m_nFirst = -1;
    m_nLast = -1;
    m_dwStep = 0;
    m_dFramesPerColumn = 0.0;
    // A refused request must not leave the previous request's progress to be reported as its own.
    m_dwDone = 0;
    m_dwCount = 0;
    if (!Open())
        return 0;
    if (nLast == -1)
        nLast = m_nFrameCount - 1;
    if (nLast < nFirst || nColumns == 0)
        return 0;

    // Example: frames 0 … 999 over 10 columns give 100 frames each. 5 frames over 10 columns give
    // 0.5, which is raised to 1, with the range widened to 10 frames and cut at the source's end.
    double dFramesPerColumn =
        (static_cast<double>(nLast) + 1.0 - static_cast<double>(nFirst)) / nColumns;
    if (dFramesPerColumn < 1.0) {
        dFramesPerColumn = 1.0;
        nLast = nFirst + static_cast<std::int64_t>(nColumns) - 1;
        if (nLast > m_nFrameCount - 1)
            nLast = m_nFrameCount - 1;
    }
    std::uint32_t dwStep = 1;
    // Example: 250000 frames per column raise the step to 1000, giving 250 reads per column.
    while (dFramesPerColumn / dwStep >= s_dMaxColumnSamples && dwStep < s_dwMaxStep)
        dwStep *= 10;

    m_nFirst = nFirst;
    m_nLast = nLast;
    m_dFramesPerColumn = dFramesPerColumn;
    m_dwStep = dwStep;
    m_dwCount = nColumns;
    return nColumns;
}

void TSoundDigest::DigestColumn(SampleDigest &column)
{
    const std::int64_t nStart =
        TruncFrame(static_cast<double>(m_nFirst) + m_dwDone * m_dFramesPerColumn);
    column = SampleDigest {};
    column.m_nFirst = nStart;
    bool bFirstSample = true;
    // A column whose first frame lies past the end keeps the values of SampleDigest {}.
    for (std::uint64_t k = 0; static_cast<double>(k) < m_dFramesPerColumn; k += m_dwStep) {
        const std::int64_t nFrame = nStart + static_cast<std::int64_t>(k);
        // Nothing beyond the end can join the column: stop rather than step on through it.
        if (nFrame >= m_nFrameCount)
            break;
        const std::uint32_t dwFrame = GetSample(nFrame);
        const std::int16_t nLeft = LeftOf(dwFrame);
        const std::int16_t nRight = RightOf(dwFrame);
        if (bFirstSample) {
            column.m_nMaxLeft = column.m_nMinLeft = nLeft;
            column.m_nMaxRight = column.m_nMinRight = nRight;
            bFirstSample = false;
        } else {
            column.m_nMaxLeft = std::max(column.m_nMaxLeft, nLeft);
            column.m_nMinLeft = std::min(column.m_nMinLeft, nLeft);
            column.m_nMaxRight = std::max(column.m_nMaxRight, nRight);
            column.m_nMinRight = std::min(column.m_nMinRight, nRight);
        }
    }
    // Example: start 100 and width 100 give last frame 199, cut at the source's end.
    std::int64_t nEnd = TruncFrame(static_cast<double>(nStart) + m_dFramesPerColumn - 1.0);
    if (nEnd >= m_nFrameCount)
        nEnd = m_nFrameCount - 1;
    column.m_nLast = nEnd;
}

std::uint32_t TSoundDigest::DigestSome(t_vecDigest &vColumns)
{
    vColumns.clear();
    if (!Open())
        return 0;
    const auto start = std::chrono::steady_clock::now();
    while (m_dwDone < m_dwCount) {
        // A call returns after about s_sliceTime with the columns done so far; the result reaches
        // BeginDigest's count only when all are done.
        if (std::chrono::steady_clock::now() - start > s_sliceTime)
            return m_dwDone;
        SampleDigest column;
        DigestColumn(column);
        vColumns.push_back(column);
        ++m_dwDone;
    }
    ZLog(0, "TSoundDigest::DigestSome", "%u columns", m_dwDone);
    Close();
    return m_dwDone;
}
