#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// The registry types the program's settings keep.
enum class RegistryType
{
    Dword,
    Sz,
    ExpandSz,
};

// One typed value of a settings store: a 32-bit number for Dword, a text for the text types.
struct RegistryValue
{
    RegistryType type = RegistryType::Sz;
    std::uint32_t dwValue = 0;
    QString strValue;

    [[nodiscard]] static RegistryValue Dword(std::uint32_t dwValue)
    {
        return { RegistryType::Dword, dwValue, {} };
    }
    [[nodiscard]] static RegistryValue Sz(const QString &strValue)
    {
        return { RegistryType::Sz, 0, strValue };
    }
    [[nodiscard]] static RegistryValue ExpandSz(const QString &strValue)
    {
        return { RegistryType::ExpandSz, 0, strValue };
    }

    [[nodiscard]] bool IsText() const
    {
        return type == RegistryType::Sz || type == RegistryType::ExpandSz;
    }

    bool operator==(const RegistryValue &) const = default;
};

Q_DECLARE_METATYPE(RegistryValue)
