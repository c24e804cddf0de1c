#pragma once

#include <string>
#include <vector>

// The numbering of sound devices shared by the recorder, the mixer and the player: device n is
// the n-th sound card that can capture, in card order; -1 is the system's default device.
struct SoundDevice
{
    int nCard = -1;          // ALSA card index
    int nCapturePcm = -1;    // first capture PCM device of the card
    std::string strCardId;   // ALSA card id, stable across reboots
    std::string strName;     // human-readable card name
};

[[nodiscard]] std::vector<SoundDevice> ListCaptureSoundDevices();

// ALSA names for device n of ListCaptureSoundDevices(); -1 gives "default". An n outside the
// list gives an empty name.
[[nodiscard]] std::string CapturePcmName(int nDevice);
[[nodiscard]] std::string MixerName(int nDevice);
