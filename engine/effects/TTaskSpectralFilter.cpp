/*
 * Filters the range block by block. WriteFrames splits a block into one array of doubles per
 * channel, has the subclass's FilterChannel filter each one, blends the result with the source
 * where the block meets a soft edge, clips it back into the 16-bit block and hands it to
 * TTaskCopySound. The helpers that subclasses call cache FFT transforms by half padded length, and
 * cache gain vectors by kind, padded length, cut-off and width, for the life of the task.
 * m_nProcessed counts frames from the start of the range, so the soft edges line up however the
 * range is cut into blocks.
 */
#include "engine/effects/TTaskSpectralFilter.h"

#include "engine/effects/EffectSamples.h"
#include "engine/effects/VectorClones.h"

#include <array>
#include <limits>
#include <new>
#include <utility>

namespace {

// The block's samples split by channel. Apart so that the compiler knows that the arrays do
// not overlap the block, and runs the loop on vectors.
VECTOR_CLONES void LoadChannels(const std::uint8_t *__restrict pBlock, double *__restrict pLeft,
    double *__restrict pRight, std::size_t nFrames)
{
    // Even sample indices are the left channel and odd ones the right, as the block stores them
    // interleaved.
    for (std::size_t i = 0; i < nFrames; ++i) {
        pLeft[i] = EffectSamples::Get(pBlock, static_cast<std::int64_t>(2 * i));
        pRight[i] = EffectSamples::Get(pBlock, static_cast<std::int64_t>(2 * i + 1));
    }
}

// The filtered values clipped into the block, left and right interleaved; likewise apart.
VECTOR_CLONES void StoreClipped(std::uint8_t *__restrict pBlock, const double *__restrict pLeft,
    const double *__restrict pRight, std::size_t nFrames)
{
    for (std::size_t i = 0; i < nFrames; ++i) {
        // Clip brings each filtered double back into the 16-bit range before it is stored.
        EffectSamples::Set(pBlock, static_cast<std::int64_t>(2 * i), TSoftEdges::Clip(pLeft[i]));
        EffectSamples::Set(
            pBlock, static_cast<std::int64_t>(2 * i + 1), TSoftEdges::Clip(pRight[i]));
    }
}

} // namespace

TTaskSpectralFilter::TTaskSpectralFilter(const std::string &srcKey, std::int64_t nFirst,
    std::int64_t nLast, const std::string &dstKey, bool bAppend, std::int32_t nSoftStart,
    std::int32_t nSoftEnd)
    : TTaskCopySound(srcKey, nFirst, nLast, dstKey, bAppend)
    , m_softEdges(nSoftStart, nSoftEnd, nLast - nFirst)
{ }

std::int32_t TTaskSpectralFilter::PadFor(double dWidth)
{
    // For example, a width of 0.01 asks for 100 zeros and 0.3 gives trunc(3.33) = 3. A width of 0
    // gives infinity and NaN fails the comparison, and both return INT32_MAX.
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
    // Transforms are keyed by half the padded length, so filters of equal padded length share one
    // transform.
    const std::int64_t nHalf = FILTER::PaddedLength(nCount, nPad) / 2;
    const MRFFT *pTransform = nullptr;
    // On the first use of a length, operator[] inserts an empty pointer, which the next line
    // fills. Later calls reuse it, and std::map keeps the element's address stable while the task
    // lives.
    std::unique_ptr<MRFFT> &pCached = m_mapTransforms[nHalf];
    if (!pCached)
        pCached = std::make_unique<MRFFT>(static_cast<std::int32_t>(nHalf));
    pTransform = pCached.get();
    auto pFilter = std::make_unique<FILTER>(nCount, vSamples.data(), nPad, false, pTransform);
    // An unusable filter is reported as std::bad_alloc, so callers handle it as they would running
    // out of memory.
    if (!pFilter->IsUsable())
        throw std::bad_alloc();
    return pFilter;
}

std::unique_ptr<FILTER> TTaskSpectralFilter::NewFilter(
    std::unique_ptr<FILTER> pSource, const std::vector<double> &vGains, std::int32_t nPad)
{
    // The new filter is built from *pSource by move; pSource and its moved-from object are
    // destroyed when this function returns.
    auto pFilter = std::make_unique<FILTER>(std::move(*pSource), vGains, nPad);
    if (!pFilter->IsUsable())
        throw std::bad_alloc();
    return pFilter;
}

const std::vector<double> &TTaskSpectralFilter::LowPassGains(
    const FILTER &filter, double dCutOff, double dWidth)
{
    // The key is the kind (true for low pass), the padded length, the cut-off and the width.
    // operator[] inserts an empty vector the first time, and an empty vector is taken to mean not
    // computed yet.
    std::vector<double> &vGains = m_mapGains[{ true, filter.PaddedLength(), dCutOff, dWidth }];
    if (vGains.empty())
        vGains = FILTER::LowPassGains(filter.PaddedLength(), dCutOff, dWidth);
    return vGains;
}

const std::vector<double> &TTaskSpectralFilter::HighPassGains(
    const FILTER &filter, double dCutOff, double dWidth)
{
    // The same cache as LowPassGains, with false as the kind so that high-pass gains never mix
    // with low-pass ones of the same key.
    std::vector<double> &vGains = m_mapGains[{ false, filter.PaddedLength(), dCutOff, dWidth }];
    if (vGains.empty())
        vGains = FILTER::HighPassGains(filter.PaddedLength(), dCutOff, dWidth);
    return vGains;
}

std::int32_t TTaskSpectralFilter::WriteFrames(FileStream &stream, std::int64_t nDataOffset,
    std::int64_t nFrame, std::uint8_t *pBuffer, std::int32_t nByteCount)
{
    // Four bytes per stereo 16-bit frame; any trailing partial frame is left untouched.
    const auto nFrames = static_cast<std::size_t>(nByteCount / 4);
    // The member arrays are reused so that, after the first block of a given size, resize does not
    // allocate again.
    std::array<std::vector<double>, 2> &vSource = m_vSource;
    std::array<std::vector<double>, 2> &vFiltered = m_vFiltered;
    for (std::size_t c = 0; c < 2; ++c) {
        vSource[c].resize(nFrames);
        vFiltered[c].resize(nFrames);
    }
    LoadChannels(pBuffer, vSource[0].data(), vSource[1].data(), nFrames);
    // One sample has no trend line to remove and restore: it passes through unchanged.
    if (nFrames < 2)
        vFiltered = vSource;
    else {
        // FilterChannel fills each output array, which was already resized to nFrames above.
        for (std::size_t c = 0; c < 2; ++c)
            FilterChannel(vSource[c], vFiltered[c]);
    }
    // The fast path applies when the block touches no soft edge: all of it is filtered output,
    // clipped and stored in one pass.
    if (!m_softEdges.Blends(m_nProcessed, static_cast<std::int64_t>(nFrames))) {
        StoreClipped(pBuffer, vFiltered[0].data(), vFiltered[1].data(), nFrames);
        m_nProcessed += static_cast<std::int64_t>(nFrames);
    } else {
        // Within a soft edge, each frame is mixed from source and filtered by its position in the
        // range. m_nProcessed is the same for both channels of a frame and moves on only after
        // both are set.
        for (std::size_t i = 0; i < nFrames; ++i) {
            for (std::size_t c = 0; c < 2; ++c) {
                const double dOut = m_softEdges.Mix(m_nProcessed, vSource[c][i], vFiltered[c][i]);
                EffectSamples::Set(
                    pBuffer, static_cast<std::int64_t>(2 * i + c), TSoftEdges::Clip(dOut));
            }
            ++m_nProcessed;
        }
    }
    // The base class writes the block now that it holds the filtered samples.
    return TTaskCopySound::WriteFrames(stream, nDataOffset, nFrame, pBuffer, nByteCount);
}
