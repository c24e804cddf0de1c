#pragma once

#include "platform/settings/RegistryValue.h"

#include <QSettings>
#include <QString>

#include <optional>

// One settings key: the typed store of an application of an organisation, a file in the
// scope's config location ($XDG_CONFIG_HOME/<organisation>/<application>.kreg for the user).
// Sections are its subkeys. Every operation opens the file anew and leaves nothing cached;
// nothing is created until a value is written. Value and section names hold no "/" or "\".
// One object per thread.
class RegistrySettings
{
public:
    // The key of the program's own values and window states.
    static constexpr const char *ProgramOrganisation = "Ferrovaleworks Software";
    static constexpr const char *ProgramApplication = "Korvantel CD Recorder";

    RegistrySettings(QSettings::Scope scope, QString strOrganisation, QString strApplication);

    [[nodiscard]] static RegistrySettings ProgramKey();

    // The value, or nothing when the key, the section or the value is missing or unreadable.
    // An empty section names the key itself.
    [[nodiscard]] std::optional<RegistryValue> Read(
        const QString &strSection, const QString &strName) const;
    // False when the value could not be stored; the store is then left as it was.
    [[nodiscard]] bool Write(
        const QString &strSection, const QString &strName, const RegistryValue &value) const;

    // Whether the key has been created (by a first write).
    [[nodiscard]] bool Exists() const;
    [[nodiscard]] QString FileName() const;

private:
    QSettings::Scope m_scope;
    QString m_strOrganisation;
    QString m_strApplication;
};
