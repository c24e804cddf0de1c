#pragma once

#include "platform/audio/CaptureDevice.h"

#include <functional>
#include <memory>

// Gives a closed capture device each time a recorder opens one; tests hand in the in-memory one.
using CaptureDeviceFactory = std::function<std::shared_ptr<CaptureDevice>()>;

// The machine's own capture backend.
[[nodiscard]] std::shared_ptr<CaptureDevice> CreateSystemCaptureDevice();
