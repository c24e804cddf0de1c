#pragma once

#include "engine/effects/TTaskSpectralFilter.h"

#include <cstdint>
#include <string>

// Copies a frame range through a high pass at the low edge followed by a low pass at the high
// edge, block by block, with soft edges; with bReject set each value is the source minus that
// band instead. Frequencies are fractions of the sampling rate. Threads as TTaskCopySound.
class TTaskBandPassFilter : public TTaskSpectralFilter
{
public:
    TTaskBandPassFilter(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &dstKey, bool bAppend, double dLowCutOff, double dLowWidth,
        double dHighCutOff, double dHighWidth, bool bReject, std::int32_t nSoftStart,
        std::int32_t nSoftEnd);

protected:
    void FilterChannel(const std::vector<double> &vSource, std::vector<double> &vOut) override;

private:
    const double m_dLowCutOff;
    const double m_dLowWidth;
    const double m_dHighCutOff;
    const double m_dHighWidth;
    const bool m_bReject;
};

using TTaskBandPassFilterPtr = ZBaseObjectTypedPtr<TTaskBandPassFilter>;
