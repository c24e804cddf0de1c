/*
 * Filters one channel down to a band: a high pass at the low cut-off, then a low pass at the high
 * cut-off that takes over the high-pass filter object. With reject set, each sample becomes the
 * source minus the band.
 */
#include "engine/effects/TTaskBandPassFilter.h"

#include <utility>

TTaskBandPassFilter::TTaskBandPassFilter(const std::string &srcKey, std::int64_t nFirst,
    std::int64_t nLast, const std::string &dstKey, bool bAppend, double dLowCutOff,
    double dLowWidth, double dHighCutOff, double dHighWidth, bool bReject, std::int32_t nSoftStart,
    std::int32_t nSoftEnd)
    : TTaskSpectralFilter(srcKey, nFirst, nLast, dstKey, bAppend, nSoftStart, nSoftEnd)
    , m_dLowCutOff(dLowCutOff)
    , m_dLowWidth(dLowWidth)
    , m_dHighCutOff(dHighCutOff)
    , m_dHighWidth(dHighWidth)
    , m_bReject(bReject)
{ }

void TTaskBandPassFilter::FilterChannel(
    const std::vector<double> &vSource, std::vector<double> &vOut)
{
    std::unique_ptr<FILTER> pHighPass = NewFilter(vSource, PadFor(m_dLowWidth));
    // The low pass is built straight from the high pass's output, in its memory.
    const std::vector<double> &vHighGains = HighPassGains(*pHighPass, m_dLowCutOff, m_dLowWidth);
    // pHighPass is moved from here and is null afterwards.
    const std::unique_ptr<FILTER> pLowPass =
        NewFilter(std::move(pHighPass), vHighGains, PadFor(m_dHighWidth));
    pLowPass->LowPass(LowPassGains(*pLowPass, m_dHighCutOff, m_dHighWidth), vOut.data());
    if (m_bReject) {
        // Indexes vSource by vOut's size, so both must be equally long; a source of 0.5 with a
        // band of 0.3 gives 0.2.
        for (std::size_t i = 0; i < vOut.size(); ++i)
            vOut[i] = vSource[i] - vOut[i];
    }
}
