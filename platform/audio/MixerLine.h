#pragma once

#include <cstdint>
#include <string>

// Component types of mixer lines, with the values the program has always used.
namespace MixerComponentType {
inline constexpr uint32_t DstWaveIn = 7; // the recording destination
inline constexpr uint32_t SrcFirst = 0x1000; // this type and every one above it is a source
} // namespace MixerComponentType

// One line of a mixer: a destination (such as the recording destination) or one of its sources.
struct MixerLine
{
    uint32_t nDestination = 0; // index of the destination (of its destination, for a source)
    uint32_t dwLineId = 0; // names the line in control queries
    uint32_t dwComponentType = 0;
    uint32_t nChannels = 0;
    uint32_t nConnections = 0; // number of source lines of a destination
    uint32_t nControls = 0;
    std::wstring strName;
};
