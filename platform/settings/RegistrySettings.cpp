/*
 * Wraps QSettings with the custom format. Each call builds a fresh QSettings for the scope,
 * organisation and application, reads or writes one typed value under "section/name" and then lets
 * it go.
 */
#include "RegistrySettings.h"

#include "platform/settings/RegistryFormat.h"

#include <QFileInfo>

#include <utility>

namespace {

QString SettingsKey(const QString &strSection, const QString &strName)
{
    // An empty section puts the name at the top of the key; "Settings" and "InputLevel" give
    // "Settings/InputLevel".
    return strSection.isEmpty() ? strName : strSection + QLatin1Char('/') + strName;
}

} // namespace

RegistrySettings::RegistrySettings(
    QSettings::Scope scope, QString strOrganisation, QString strApplication)
    : m_scope(scope)
    , m_strOrganisation(std::move(strOrganisation))
    , m_strApplication(std::move(strApplication))
{ }

RegistrySettings RegistrySettings::ProgramKey()
{
    return RegistrySettings(QSettings::UserScope, QString::fromUtf8(ProgramOrganisation),
        QString::fromUtf8(ProgramApplication));
}

std::optional<RegistryValue> RegistrySettings::Read(
    const QString &strSection, const QString &strName) const
{
    QSettings settings(RegistryFormat(), m_scope, m_strOrganisation, m_strApplication);
    // Without this, QSettings would also look in organisation-wide and system-wide files, so a
    // missing value could be answered from another store.
    settings.setFallbacksEnabled(false);
    const QVariant variant = settings.value(SettingsKey(strSection, strName));
    // A missing key gives an invalid QVariant, which fails this check too, as does any value the
    // format did not produce.
    if (variant.metaType() != QMetaType::fromType<RegistryValue>())
        return std::nullopt;
    return variant.value<RegistryValue>();
}

bool RegistrySettings::Write(
    const QString &strSection, const QString &strName, const RegistryValue &value) const
{
    QSettings settings(RegistryFormat(), m_scope, m_strOrganisation, m_strApplication);
    settings.setFallbacksEnabled(false);
    const QString strKey = SettingsKey(strSection, strName);
    const QVariant previous = settings.value(strKey);
    settings.setValue(strKey, QVariant::fromValue(value));
    // Writes the file now, so status() tells whether this value was saved.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // QSettings shares unsaved changes between its objects in this process; undo ours so
    // that later reads see what the file holds.
    if (previous.isValid())
        settings.setValue(strKey, previous);
    else
        settings.remove(strKey);
    return false;
}

bool RegistrySettings::Exists() const
{
    return QFileInfo(FileName()).isFile();
}

QString RegistrySettings::FileName() const
{
    QSettings settings(RegistryFormat(), m_scope, m_strOrganisation, m_strApplication);
    return settings.fileName();
}
