#pragma once

#include "platform/burn/BurnDeviceLibrary.h"

#include <memory>

// The burning library of this machine: the image recorder when the environment selects it
// (KORVANTEL_IMAGE_RECORDER, see ImageRecorderConfig), libburn otherwise. Null when the image
// recorder's variables are malformed.
[[nodiscard]] std::unique_ptr<BurnDeviceLibrary> CreateBurnDeviceLibrary();
