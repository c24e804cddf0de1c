#include "engine/effects/TTaskBandPassFilter.h"

#include "engine/effects/FILTER.h"

#include <new>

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
    const auto nCount = static_cast<std::int32_t>(vSource.size());
    std::vector<double> vHigh(vSource.size());
    {
        FILTER highPass(nCount, vSource.data(), PadFor(m_dLowWidth), false);
        if (!highPass.IsUsable())
            throw std::bad_alloc();
        highPass.HighPass(m_dLowCutOff, m_dLowWidth, vHigh.data());
    }
    FILTER lowPass(nCount, vHigh.data(), PadFor(m_dHighWidth), false);
    if (!lowPass.IsUsable())
        throw std::bad_alloc();
    lowPass.LowPass(m_dHighCutOff, m_dHighWidth, vOut.data());
    if (m_bReject) {
        for (std::size_t i = 0; i < vOut.size(); ++i)
            vOut[i] = vSource[i] - vOut[i];
    }
}
