#include "engine/effects/TTaskSpectralFilter.h"

#include "engine/effects/EffectSamples.h"

#include <array>
#include <limits>

TTaskSpectralFilter::TTaskSpectralFilter(const std::string &srcKey, std::int64_t nFirst,
    std::int64_t nLast, const std::string &dstKey, bool bAppend, std::int32_t nSoftStart,
    std::int32_t nSoftEnd)
    : TTaskCopySound(srcKey, nFirst, nLast, dstKey, bAppend)
    , m_softEdges(nSoftStart, nSoftEnd, nLast - nFirst)
{ }

std::int32_t TTaskSpectralFilter::PadFor(double dWidth)
{
    const double dPad = 1.0 / dWidth;
    // Guarded so that a width of 0 cannot ask for more zeros than the counts hold.
    if (!(dPad < std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(dPad);
}

std::int32_t TTaskSpectralFilter::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    const auto nFrames = static_cast<std::size_t>(nByteCount / 4);
    std::array<std::vector<double>, 2> vSource;
    std::array<std::vector<double>, 2> vFiltered;
    for (std::size_t c = 0; c < 2; ++c) {
        vSource[c].resize(nFrames);
        for (std::size_t i = 0; i < nFrames; ++i)
            vSource[c][i] = EffectSamples::Get(pBuffer, static_cast<std::int64_t>(2 * i + c));
        // One sample has no trend line to remove and restore: it passes through unchanged.
        if (nFrames < 2)
            vFiltered[c] = vSource[c];
        else {
            vFiltered[c].resize(nFrames);
            FilterChannel(vSource[c], vFiltered[c]);
        }
    }
    for (std::size_t i = 0; i < nFrames; ++i) {
        for (std::size_t c = 0; c < 2; ++c) {
            const double dOut = m_softEdges.Mix(m_nProcessed, vSource[c][i], vFiltered[c][i]);
            EffectSamples::Set(
                pBuffer, static_cast<std::int64_t>(2 * i + c), TSoftEdges::Clip(dOut));
        }
        ++m_nProcessed;
    }
    return TTaskCopySound::WriteFrames(stream, nDataOffset, nFrame, pBuffer, nByteCount);
}
