#pragma once

#include "platform/image/ImageRecorderConfig.h"

#include <cstdint>
#include <map>
#include <vector>

// Counts the calls of each step and tells whether the fault plan makes the current one fail.
// Shared by one image disc master and its recorder, on one thread.
class ImageRecorderFaults
{
public:
    explicit ImageRecorderFaults(std::vector<ImageRecorderFault> vFaults);

    // Counts this call of the step.
    [[nodiscard]] bool Fails(ImageRecorderStep step);

private:
    std::vector<ImageRecorderFault> m_vFaults;
    std::map<ImageRecorderStep, std::int32_t> m_vCalls;
};
