#pragma once

#include "platform/audio/MixerControl.h"
#include "platform/audio/MixerLine.h"

#include <cstdint>
#include <string>
#include <vector>

// One open mixer; destroying it closes the mixer. Every call returns 0 for success, else the
// backend's error code, and fills its out-parameter only on success. User-interface thread only.
class MixerDevice
{
public:
    MixerDevice() = default;
    MixerDevice(const MixerDevice &) = delete;
    MixerDevice &operator=(const MixerDevice &) = delete;
    virtual ~MixerDevice() = default;

    // The destination line of that component type (MixerComponentType::DstWaveIn).
    [[nodiscard]] virtual int GetLineByComponentType(uint32_t dwComponentType, MixerLine &line) = 0;
    [[nodiscard]] virtual int GetSourceLine(
        uint32_t nDestination, uint32_t nSource, MixerLine &line) = 0;
    [[nodiscard]] virtual int GetLineControlByType(
        uint32_t dwLineId, uint32_t dwControlType, MixerControl &control) = 0;
    // Every control of the line, in the mixer's order.
    [[nodiscard]] virtual int GetLineControls(
        uint32_t dwLineId, std::vector<MixerControl> &controls) = 0;
    // nChannels is the line's channel count, or 1 for a uniform control; nItems the control's
    // item count, or 0 for a control without items.
    [[nodiscard]] virtual int GetControlValues(uint32_t dwControlId, uint32_t nChannels,
        uint32_t nItems, std::vector<uint32_t> &values) = 0;
    [[nodiscard]] virtual int GetControlListTexts(uint32_t dwControlId, uint32_t nChannels,
        uint32_t nItems, std::vector<std::wstring> &texts) = 0;
    [[nodiscard]] virtual int SetControlValues(uint32_t dwControlId, uint32_t nChannels,
        uint32_t nItems, const std::vector<uint32_t> &values) = 0;
};
