#pragma once

#include "engine/effects/TTaskSpectralFilter.h"

#include <cstdint>
#include <string>

// Copies a frame range through the spectral high-pass filter, block by block, with
// soft edges. Frequencies are fractions of the sampling rate. Threads as TTaskCopySound.
class TTaskHighPassFilter : public TTaskSpectralFilter
{
public:
    TTaskHighPassFilter(const std::string &srcKey, std::int64_t nFirst, std::int64_t nLast,
        const std::string &dstKey, bool bAppend, double dCutOff, double dWidth,
        std::int32_t nSoftStart, std::int32_t nSoftEnd);

protected:
    void FilterChannel(const std::vector<double> &vSource, std::vector<double> &vOut) override;

private:
    const double m_dCutOff;
    const double m_dWidth;
};

using TTaskHighPassFilterPtr = ZBaseObjectTypedPtr<TTaskHighPassFilter>;
