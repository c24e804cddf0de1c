#include "engine/effects/TTaskSpectralFilter.h"

#include "engine/effects/EffectSamples.h"

#include <array>
#include <future>
#include <limits>
#include <new>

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

std::unique_ptr<FILTER> TTaskSpectralFilter::NewFilter(
    const std::vector<double> &vSamples, std::int32_t nPad)
{
    const auto nCount = static_cast<std::int32_t>(vSamples.size());
    const std::int64_t nHalf = FILTER::PaddedLength(nCount, nPad) / 2;
    const MRFFT *pTransform = nullptr;
    {
        const std::lock_guard lock(m_transformsLock);
        std::unique_ptr<MRFFT> &pCached = m_mapTransforms[nHalf];
        if (!pCached)
            pCached = std::make_unique<MRFFT>(static_cast<std::int32_t>(nHalf));
        pTransform = pCached.get();
    }
    auto pFilter = std::make_unique<FILTER>(nCount, vSamples.data(), nPad, false, pTransform);
    if (!pFilter->IsUsable())
        throw std::bad_alloc();
    return pFilter;
}

std::unique_ptr<FILTER> TTaskSpectralFilter::NewFilter(
    FILTER &source, const std::vector<double> &vGains, std::int32_t nPad)
{
    auto pFilter = std::make_unique<FILTER>(source, vGains, nPad);
    if (!pFilter->IsUsable())
        throw std::bad_alloc();
    return pFilter;
}

const std::vector<double> &TTaskSpectralFilter::LowPassGains(
    const FILTER &filter, double dCutOff, double dWidth)
{
    const std::lock_guard lock(m_transformsLock);
    std::vector<double> &vGains = m_mapGains[{ true, filter.PaddedLength(), dCutOff, dWidth }];
    if (vGains.empty())
        vGains = FILTER::LowPassGains(filter.PaddedLength(), dCutOff, dWidth);
    return vGains;
}

const std::vector<double> &TTaskSpectralFilter::HighPassGains(
    const FILTER &filter, double dCutOff, double dWidth)
{
    const std::lock_guard lock(m_transformsLock);
    std::vector<double> &vGains = m_mapGains[{ false, filter.PaddedLength(), dCutOff, dWidth }];
    if (vGains.empty())
        vGains = FILTER::HighPassGains(filter.PaddedLength(), dCutOff, dWidth);
    return vGains;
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
        vFiltered[c].resize(nFrames);
    }
    // One sample has no trend line to remove and restore: it passes through unchanged.
    if (nFrames < 2)
        vFiltered = vSource;
    else {
        std::future<void> left =
            std::async(std::launch::async, [&] { FilterChannel(vSource[0], vFiltered[0]); });
        FilterChannel(vSource[1], vFiltered[1]);
        left.get();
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
