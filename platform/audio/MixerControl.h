#pragma once

#include <cstdint>

// Control types, with the values the program has always used. A type masked with ClassMask
// gives its class.
namespace MixerControlType {
inline constexpr uint32_t Mute = 0x20010002;
inline constexpr uint32_t Volume = 0x50030001;
inline constexpr uint32_t ClassMask = 0xF0000000;
inline constexpr uint32_t ClassList = 0x70000000;
inline constexpr uint32_t SingleSelect = 0x70010000; // a list that selects one item only
inline constexpr uint32_t Mux = 0x70010001; // a list that selects one item only
inline constexpr uint32_t MultipleSelect = 0x71010000; // a list that selects any items
} // namespace MixerControlType

namespace MixerControlFlag {
inline constexpr uint32_t Uniform = 1; // one value serves every channel
inline constexpr uint32_t Multiple = 2; // the control has nMultipleItems items
} // namespace MixerControlFlag

// One control of a mixer line. Its values are read and written as nChannels × nItems entries
// (nItems counted as 1 for a control without items), channel by channel.
struct MixerControl
{
    uint32_t dwControlId = 0;
    uint32_t dwControlType = 0;
    uint32_t fdwControl = 0; // MixerControlFlag bits
    uint32_t nMultipleItems = 0;
    uint32_t dwMinimum = 0; // bounds of a fader's values
    uint32_t dwMaximum = 0;
};
