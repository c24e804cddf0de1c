#pragma once

// The forms' shared look lives with the engine's dialogs, which every form library can use.
#include "engine/base/FormLook.h"
