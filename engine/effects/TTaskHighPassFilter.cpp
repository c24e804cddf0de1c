/*
 * Runs one channel through a FILTER built on the stack and writes the high-passed samples into
 * vOut, whose length the caller sets.
 */
#include "engine/effects/TTaskHighPassFilter.h"

#include "engine/effects/FILTER.h"

#include <new>

TTaskHighPassFilter::TTaskHighPassFilter(const std::string &srcKey, std::int64_t nFirst,
    std::int64_t nLast, const std::string &dstKey, bool bAppend, double dCutOff, double dWidth,
    std::int32_t nSoftStart, std::int32_t nSoftEnd)
    : TTaskSpectralFilter(srcKey, nFirst, nLast, dstKey, bAppend, nSoftStart, nSoftEnd)
    , m_dCutOff(dCutOff)
    , m_dWidth(dWidth)
{ }

void TTaskHighPassFilter::FilterChannel(
    const std::vector<double> &vSource, std::vector<double> &vOut)
{
    FILTER filter(
        static_cast<std::int32_t>(vSource.size()), vSource.data(), PadFor(m_dWidth), false);
    // A filter that could not set itself up is reported as an allocation failure.
    if (!filter.IsUsable())
        throw std::bad_alloc();
    filter.HighPass(m_dCutOff, m_dWidth, vOut.data());
}
