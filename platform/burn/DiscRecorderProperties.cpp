/*
 * Keeps named integer properties in a map ordered by name.
 */
#include "platform/burn/DiscRecorderProperties.h"

std::optional<std::int32_t> DiscRecorderProperties::ReadInt(std::string_view name) const
{
    // The std::less<> comparator lets a string_view be looked up without building a std::string.
    const auto it = m_vValues.find(name);
    if (it == m_vValues.end())
        return std::nullopt;
    return it->second;
}

DiscResult DiscRecorderProperties::WriteInt(std::string_view name, std::int32_t nValue)
{
    m_vValues.insert_or_assign(std::string(name), nValue);
    return DiscMasterResult::Ok;
}
