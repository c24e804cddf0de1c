/*
 * Reads and writes one section of the program's key as text values, with integers and booleans
 * converted to and from decimal text on top of ReadString and WriteString.
 */
#include "ComponentStateStore.h"

#include <utility>

ComponentStateStore::ComponentStateStore(QString strSection)
    : m_key(RegistrySettings::ProgramKey())
    , m_strSection(std::move(strSection))
{ }

QString ComponentStateStore::ReadString(const QString &strName, const QString &strDefault) const
{
    const auto value = m_key.Read(m_strSection, strName);
    if (!value || !value->IsText())
        return strDefault;
    return value->strValue;
}

int ComponentStateStore::ReadInteger(const QString &strName, int nDefault) const
{
    bool bOk = false;
    // The empty default makes a missing or non-text value fail toInt, so nDefault comes back; "50"
    // gives 50, "abc" gives nDefault.
    const int nValue = ReadString(strName, QString()).toInt(&bOk, 10);
    return bOk ? nValue : nDefault;
}

bool ComponentStateStore::ReadBool(const QString &strName, bool bDefault) const
{
    // Any nonzero number reads as true, so "2" gives true; a missing value turns bDefault into 1
    // or 0 and back.
    return ReadInteger(strName, bDefault ? 1 : 0) != 0;
}

bool ComponentStateStore::WriteString(const QString &strName, const QString &strValue) const
{
    return m_key.Write(m_strSection, strName, RegistryValue::Sz(strValue));
}

bool ComponentStateStore::WriteInteger(const QString &strName, int nValue) const
{
    return WriteString(strName, QString::number(nValue));
}

bool ComponentStateStore::WriteBool(const QString &strName, bool bValue) const
{
    return WriteString(strName, bValue ? QStringLiteral("1") : QStringLiteral("0"));
}
