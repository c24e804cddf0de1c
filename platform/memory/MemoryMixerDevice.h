/*
 * Declares the in-memory mixer device. The public overrides answer queries from the model. The
 * private helpers resolve the mixer, a line id or a control id to the model's data and return null
 * for anything the model lacks.
 */
#pragma once

#include "platform/audio/MixerDevice.h"
#include "platform/memory/MemoryMixerModel.h"

// An open mixer of a MemoryMixerSystem: reads and writes the model's mixer of that id. The model
// counts it as open until it is destroyed.
class MemoryMixerDevice : public MixerDevice
{
public:
    MemoryMixerDevice(MemoryMixerModel &model, int nMixerId);
    ~MemoryMixerDevice() override;

    [[nodiscard]] int GetLineByComponentType(uint32_t dwComponentType, MixerLine &line) override;
    [[nodiscard]] int GetSourceLine(
        uint32_t nDestination, uint32_t nSource, MixerLine &line) override;
    [[nodiscard]] int GetLineControlByType(
        uint32_t dwLineId, uint32_t dwControlType, MixerControl &control) override;
    [[nodiscard]] int GetLineControls(
        uint32_t dwLineId, std::vector<MixerControl> &controls) override;
    [[nodiscard]] int GetControlValues(uint32_t dwControlId, uint32_t nChannels, uint32_t nItems,
        std::vector<uint32_t> &values) override;
    [[nodiscard]] int GetControlListTexts(uint32_t dwControlId, uint32_t nChannels, uint32_t nItems,
        std::vector<std::wstring> &texts) override;
    [[nodiscard]] int SetControlValues(uint32_t dwControlId, uint32_t nChannels, uint32_t nItems,
        const std::vector<uint32_t> &values) override;

private:
    // Looked up on every call, never cached, so changes to the model are seen at once.
    [[nodiscard]] MemoryMixer *Mixer() const;
    [[nodiscard]] MemoryMixerLine *LineOfId(uint32_t dwLineId) const;
    // Also null when channels times items, with items counted as 1, differs from the control's
    // value count.
    [[nodiscard]] MemoryMixerControl *ControlOfId(
        uint32_t dwControlId, uint32_t nChannels, uint32_t nItems) const;

    // A reference, not a copy: the model must outlive the device, and tests see its writes
    // directly.
    MemoryMixerModel &m_model;
    int m_nMixerId = 0;
};
