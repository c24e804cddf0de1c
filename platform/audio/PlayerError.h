#pragma once

#include <cstdint>
#include <string>

// Result codes of the player layer; 0 is success.
namespace PlayerError {

constexpr uint32_t AliasInUse = 265;
constexpr uint32_t FileNotOpened = 1001;
constexpr uint32_t BadFileFormat = 1002;
constexpr uint32_t DeviceNotOpened = 1003;
constexpr uint32_t OutOfRange = 1004;

// The text shown to the user for code; empty for 0 and for codes of no meaning.
[[nodiscard]] std::string Text(uint32_t dwError);

} // namespace PlayerError
