#pragma once

#include "platform/audio/MixerDevice.h"

#include <memory>
#include <string>

// The recording devices and their mixers. Wave-in ids number the recording devices from 0 (see
// SoundDeviceList.h); mixer ids number the mixers. Every call returns 0 for success, else the
// backend's error code, and fills its out-parameters only on success. User-interface thread only.
class MixerSystem
{
public:
    MixerSystem() = default;
    MixerSystem(const MixerSystem &) = delete;
    MixerSystem &operator=(const MixerSystem &) = delete;
    virtual ~MixerSystem() = default;

    [[nodiscard]] virtual unsigned GetWaveInDeviceCount() = 0;
    // Whether the system's default recording device opens for capture although no recording
    // device is counted: a sound server, or a configuration that defines the default itself.
    [[nodiscard]] virtual bool DefaultDeviceOpensWithoutDevices() = 0;
    [[nodiscard]] virtual int GetWaveInProductName(int nWaveInId, std::wstring &strName) = 0;
    [[nodiscard]] virtual int GetMixerIdOfWaveIn(int nWaveInId, int &nMixerId) = 0;
    // Opens the system's default recording device (the wave-in mapper) briefly in that PCM format
    // and gives the id of the mixer behind it.
    [[nodiscard]] virtual int GetMixerIdOfWaveInMapper(
        unsigned nSamplesPerSec, unsigned nChannels, unsigned nBitsPerSample, int &nMixerId) = 0;
    [[nodiscard]] virtual int OpenMixer(int nMixerId, std::unique_ptr<MixerDevice> &pMixer) = 0;
};

// The mixer system in use: the ALSA one, or the one a MixerSystemOverride has put in place.
[[nodiscard]] MixerSystem &CurrentMixerSystem();
