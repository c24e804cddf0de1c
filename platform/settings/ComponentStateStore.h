#pragma once

#include "platform/settings/RegistrySettings.h"

#include <QString>

// The windows' saved state: one section of the program's settings key per window, every
// value a text (numbers in decimal, booleans "1" and "0"). A value that is missing, not a
// text or not a number where one is read gives the caller's default. Writes report failure;
// a failed write leaves the store as it was. User-interface thread only.
class ComponentStateStore
{
public:
    explicit ComponentStateStore(QString strSection);

    [[nodiscard]] const QString &Section() const { return m_strSection; }

    [[nodiscard]] QString ReadString(const QString &strName, const QString &strDefault) const;
    [[nodiscard]] int ReadInteger(const QString &strName, int nDefault) const;
    [[nodiscard]] bool ReadBool(const QString &strName, bool bDefault) const;

    [[nodiscard]] bool WriteString(const QString &strName, const QString &strValue) const;
    [[nodiscard]] bool WriteInteger(const QString &strName, int nValue) const;
    [[nodiscard]] bool WriteBool(const QString &strName, bool bValue) const;

private:
    RegistrySettings m_key;
    QString m_strSection;
};
