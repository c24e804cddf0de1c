#pragma once

#include "platform/burn/DiscMaster.h"

#include <memory>

// The disc master of this machine: the image recorder when the environment selects it
// (KORVANTEL_IMAGE_RECORDER, see ImageRecorderConfig), libburn otherwise. Null when the disc
// master cannot be created: the image recorder's variables are malformed or its plan says so.
[[nodiscard]] std::unique_ptr<DiscMaster> CreateDiscMaster();
