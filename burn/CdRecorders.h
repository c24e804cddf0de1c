#pragma once

#include "burn/TRecorderList.h"

#include <cstdint>
#include <string>

// The recorders of a burn method and their write speeds, for the burn dialog. Synchronous;
// user-interface thread (never while a burn job uses the same recorder).
namespace CdRecorders {

// Empties the list and fills it with the method's recorders; bImapiAvailable tells whether the
// disc master could be opened (always false for MMC).
void EnumerateCdRecorders(TRecorderList &list, bool bUseImapi, bool &bImapiAvailable);

// The recorder's fastest write speed as an x factor; -1 when it cannot be found out.
[[nodiscard]] std::int32_t GetMaxWriteSpeed(const std::string &strDeviceId, bool bUseImapi);

// Between the burning library's kB/s and x factors; 0xFFFF stands for the fastest speed.
[[nodiscard]] std::int32_t SpeedKbToX(std::uint32_t nKbps);
[[nodiscard]] std::uint32_t SpeedXToKb(std::int32_t nSpeedX);

} // namespace CdRecorders
