#pragma once

#include "platform/burn/DiscMasterResults.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// A recorder's property set, a copy taken by DiscRecorder::GetRecorderProperties and handed
// back with SetRecorderProperties. Properties are named by string and hold 32-bit integers.
class DiscRecorderProperties
{
public:
    static constexpr std::string_view MaxWriteSpeed = "MaxWriteSpeed";
    static constexpr std::string_view WriteSpeed = "WriteSpeed";

    // Empty when the set has no property of that name.
    [[nodiscard]] std::optional<std::int32_t> ReadInt(std::string_view name) const;
    // Like a property storage, the set takes any name; the recorder ignores the ones it does
    // not know or cannot change when the set is handed back.
    DiscResult WriteInt(std::string_view name, std::int32_t nValue);

private:
    std::map<std::string, std::int32_t, std::less<>> m_vValues;
};
