#pragma once

#include "platform/audio/MixerSystem.h"

// The mixer system of the machine's sound cards: the recording devices of SoundDeviceList.h, each
// with the ALSA simple mixer of its card, whose mixer id is the device's own number. Errors are
// negative ALSA error codes. User-interface thread only.
class AlsaMixerSystem : public MixerSystem
{
public:
    AlsaMixerSystem() = default;

    [[nodiscard]] unsigned GetWaveInDeviceCount() override;
    // Opens the "default" capture PCM briefly when no card can capture.
    [[nodiscard]] bool DefaultDeviceOpensWithoutDevices() override;
    [[nodiscard]] int GetWaveInProductName(int nWaveInId, std::wstring &strName) override;
    [[nodiscard]] int GetMixerIdOfWaveIn(int nWaveInId, int &nMixerId) override;
    // The mixer of ALSA's "default" control device, beyond the ids of any card.
    static constexpr int s_nDefaultControlMixerId = 1000;

    // Opens the "default" capture PCM and takes the card behind it. Without any card that can
    // capture, a default device that is no card (a sound server) has the mixer of the "default"
    // control device when that mixer has a capture control; otherwise it has no mixer id.
    [[nodiscard]] int GetMixerIdOfWaveInMapper(unsigned nSamplesPerSec, unsigned nChannels,
        unsigned nBitsPerSample, int &nMixerId) override;
    [[nodiscard]] int OpenMixer(int nMixerId, std::unique_ptr<MixerDevice> &pMixer) override;
};
