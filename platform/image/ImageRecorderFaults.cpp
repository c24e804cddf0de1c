/*
 * Tracks call counts per step so that a fault list can fail chosen calls of a step.
 */
#include "platform/image/ImageRecorderFaults.h"

#include <utility>

ImageRecorderFaults::ImageRecorderFaults(std::vector<ImageRecorderFault> vFaults)
    : m_vFaults(std::move(vFaults))
{ }

// Every call is counted, failing or not, and the first call counts as 1.
bool ImageRecorderFaults::Fails(ImageRecorderStep step)
{
    const std::int32_t nCall = ++m_vCalls[step];
    for (const ImageRecorderFault &fault : m_vFaults) {
        if (fault.step == step && (fault.nOccurrence == 0 || fault.nOccurrence == nCall))
            return true;
    }
    return false;
}
