#pragma once

#include "platform/audio/MixerDevice.h"

#include <memory>
#include <string>

// Opens the ALSA simple mixer of a control device (such as "hw:CARD=Intel") as a mixer in our
// terms: one recording destination whose source lines are the capture elements (capture switch
// as the mute control, inverted; capture volume as the volume control) and whose list controls
// are the enumerated capture sources ("Input Source", "Capture Source"). Returns 0 or a negative
// ALSA error code.
[[nodiscard]] int OpenAlsaMixerDevice(
    const std::string &strCtlName, std::unique_ptr<MixerDevice> &pMixer);
