#pragma once

#include "platform/audio/MixerSystem.h"
#include "platform/memory/MemoryMixerModel.h"

// A mixer system held in memory, for tests on machines without a sound card. Its mixers are
// opened onto the model, so a test sees their writes in Model() and may change it between calls.
class MemoryMixerSystem : public MixerSystem
{
public:
    MemoryMixerSystem() = default;

    [[nodiscard]] MemoryMixerModel &Model() { return m_model; }
    [[nodiscard]] const MemoryMixerModel &Model() const { return m_model; }

    [[nodiscard]] unsigned GetWaveInDeviceCount() override;
    [[nodiscard]] bool DefaultDeviceOpensWithoutDevices() override;
    [[nodiscard]] int GetWaveInProductName(int nWaveInId, std::wstring &strName) override;
    [[nodiscard]] int GetMixerIdOfWaveIn(int nWaveInId, int &nMixerId) override;
    [[nodiscard]] int GetMixerIdOfWaveInMapper(unsigned nSamplesPerSec, unsigned nChannels,
        unsigned nBitsPerSample, int &nMixerId) override;
    [[nodiscard]] int OpenMixer(int nMixerId, std::unique_ptr<MixerDevice> &pMixer) override;

private:
    [[nodiscard]] const MemoryWaveInDevice *Device(int nWaveInId) const;

    MemoryMixerModel m_model;
};
