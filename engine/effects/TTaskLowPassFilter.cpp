/*
 * Runs one channel through a filter from NewFilter, padded by PadFor for the width, and writes the
 * low-passed samples into vOut, whose length the caller sets.
 */
#include "engine/effects/TTaskLowPassFilter.h"

TTaskLowPassFilter::TTaskLowPassFilter(const std::string &srcKey, std::int64_t nFirst,
    std::int64_t nLast, const std::string &dstKey, bool bAppend, double dCutOff, double dWidth,
    std::int32_t nSoftStart, std::int32_t nSoftEnd)
    : TTaskSpectralFilter(srcKey, nFirst, nLast, dstKey, bAppend, nSoftStart, nSoftEnd)
    , m_dCutOff(dCutOff)
    , m_dWidth(dWidth)
{ }

void TTaskLowPassFilter::FilterChannel(
    const std::vector<double> &vSource, std::vector<double> &vOut)
{
    const std::unique_ptr<FILTER> pFilter = NewFilter(vSource, PadFor(m_dWidth));
    pFilter->LowPass(LowPassGains(*pFilter, m_dCutOff, m_dWidth), vOut.data());
}
