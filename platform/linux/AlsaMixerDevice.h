#pragma once

#include "platform/audio/MixerDevice.h"

#include <memory>
#include <string>

// Opens the ALSA simple mixer of a control device (such as "hw:CARD=Intel") as a mixer in our
// terms: one recording destination whose list controls are the enumerated capture sources
// ("Input Source", "Capture Source"). Where such an enumeration exists, its items are the source
// lines, all with the capture switch (as the mute control, inverted) and the capture volume of
// the "Capture" element; otherwise the capture elements are the source lines, each with its own
// switch and volume. Returns 0 or a negative ALSA error code.
[[nodiscard]] int OpenAlsaMixerDevice(
    const std::string &strCtlName, std::unique_ptr<MixerDevice> &pMixer);
