/*
 * Reads and writes the application's settings through a RegistrySettings opened anew for each
 * call, in the user or system scope, and keyed by the company and product names from the app
 * identity. Typed readers accept only the matching stored type, so a value of another type falls
 * back to the default. The named getters and setters bind fixed value names and defaults in the
 * current-user root. The burn log switch works on the burn layer's own store instead, pairing a
 * facility flag with a log file path.
 */
#include "TAppRegistry.h"

#include "engine/base/AppIdentity.h"
#include "platform/settings/BurnLogSettings.h"
#include "platform/settings/RegistrySettings.h"

#include <cstdint>
#include <optional>

namespace {

// The value names stored under the application key; the clipboard file's value is kept under a
// short name of its own.
const QString ShowStartUpTips = QStringLiteral("ShowStartUpTips");
const QString StartUpTipIndex = QStringLiteral("StartUpTipIndex");
const QString TrackEditUndoLimit = QStringLiteral("TrackEditUndoLimit");
const QString ClipboardFile = QStringLiteral("CBF");

// Opens the application key in the user or system scope; the names pass through NameOr, so an
// identity not yet filled still gives non-empty names.
RegistrySettings AppKey(TRegistryRoot root)
{
    return RegistrySettings(
        root == TRegistryRoot::LocalMachine ? QSettings::SystemScope : QSettings::UserScope,
        TAppRegistry::GetCompanyName(), TAppRegistry::GetProductName());
}

// A value of any other type reads as missing, so the caller's default wins instead of a converted
// value.
std::optional<std::uint32_t> ReadDword(const RegistrySettings &key, const QString &strName)
{
    const auto value = key.Read(QString(), strName);
    if (!value || value->type != RegistryType::Dword)
        return std::nullopt;
    return value->dwValue;
}

std::optional<QString> ReadText(const RegistrySettings &key, const QString &strName)
{
    const auto value = key.Read(QString(), strName);
    if (!value || !value->IsText())
        return std::nullopt;
    // A stored text can carry NUL characters, and only the part before the first one is returned;
    // for example, "abc\0def" gives "abc".
    const qsizetype nNul = value->strValue.indexOf(QChar(0));
    return nNul < 0 ? value->strValue : value->strValue.left(nNul);
}

QString NameOr(const QString &strName)
{
    return strName.isEmpty() ? QStringLiteral("Ferrovaleworks") : strName;
}

} // namespace

QString TAppRegistry::GetCompanyName()
{
    return NameOr(GetAppIdentity().strCompanyName);
}

QString TAppRegistry::GetProductName()
{
    return NameOr(GetAppIdentity().strProductName);
}

QString TAppRegistry::GetVersionText()
{
    return GetAppIdentity().strVersionText;
}

QDateTime TAppRegistry::GetReleaseDate()
{
    return GetAppIdentity().dtReleaseDate;
}

QString TAppRegistry::GetAppKeyPath()
{
    return QStringLiteral("SOFTWARE\\") + GetCompanyName() + QLatin1Char('\\') + GetProductName();
}

bool TAppRegistry::ReadBool(const QString &strName, bool bDefault, TRegistryRoot root)
{
    // Any non-zero dword counts as true.
    const auto dwValue = ReadDword(AppKey(root), strName);
    return dwValue ? *dwValue != 0 : bDefault;
}

void TAppRegistry::WriteBool(const QString &strName, bool bValue, TRegistryRoot root)
{
    (void)AppKey(root).Write(QString(), strName, RegistryValue::Dword(bValue ? 1 : 0));
}

int TAppRegistry::ReadInteger(const QString &strName, int nDefault, TRegistryRoot root)
{
    const auto dwValue = ReadDword(AppKey(root), strName);
    // The dword is taken as signed, so a stored 0xFFFFFFFF reads as -1.
    return dwValue ? static_cast<std::int32_t>(*dwValue) : nDefault;
}

void TAppRegistry::WriteInteger(const QString &strName, int nValue, TRegistryRoot root)
{
    (void)AppKey(root).Write(
        QString(), strName, RegistryValue::Dword(static_cast<std::uint32_t>(nValue)));
}

QString TAppRegistry::ReadString(
    const QString &strName, const QString &strDefault, TRegistryRoot root)
{
    return ReadText(AppKey(root), strName).value_or(strDefault);
}

void TAppRegistry::WriteString(const QString &strName, const QString &strValue, TRegistryRoot root)
{
    (void)AppKey(root).Write(QString(), strName, RegistryValue::Sz(strValue));
}

bool TAppRegistry::GetShowStartUpTips()
{
    return ReadBool(ShowStartUpTips, true, TRegistryRoot::CurrentUser);
}

void TAppRegistry::SetShowStartUpTips(bool bShow)
{
    WriteBool(ShowStartUpTips, bShow, TRegistryRoot::CurrentUser);
}

int TAppRegistry::GetStartUpTipIndex()
{
    return ReadInteger(StartUpTipIndex, 1, TRegistryRoot::CurrentUser);
}

void TAppRegistry::SetStartUpTipIndex(int nIndex)
{
    WriteInteger(StartUpTipIndex, nIndex, TRegistryRoot::CurrentUser);
}

int TAppRegistry::GetTrackEditUndoLimit()
{
    // Reading with default 0 lets one test cover a missing value and a stored 0 or negative one.
    const int nLimit = ReadInteger(TrackEditUndoLimit, 0, TRegistryRoot::CurrentUser);
    return nLimit <= 0 ? 10 : nLimit;
}

void TAppRegistry::SetTrackEditUndoLimit(int nLimit)
{
    WriteInteger(TrackEditUndoLimit, nLimit, TRegistryRoot::CurrentUser);
}

QString TAppRegistry::GetClipboardFile()
{
    return ReadString(ClipboardFile, QString(), TRegistryRoot::CurrentUser);
}

void TAppRegistry::SetClipboardFile(const QString &strPath)
{
    WriteString(ClipboardFile, strPath, TRegistryRoot::CurrentUser);
}

bool TAppRegistry::IsBurnLogEnabled()
{
    const RegistrySettings store = BurnLogSettings::Store();
    const auto dwFacility = ReadDword(store, QString::fromUtf8(BurnLogSettings::DebugFacility));
    const auto strFileName = ReadText(store, QString::fromUtf8(BurnLogSettings::DebugFileName));
    // An absent value is an empty optional, which compares unequal to both 1 and the path, so
    // either missing value reads as off.
    return dwFacility == 1u && strFileName == BurnLogSettings::LogFilePath();
}

void TAppRegistry::SetBurnLogEnabled(bool bEnabled)
{
    const RegistrySettings store = BurnLogSettings::Store();
    // The facility flag is written first, and when it cannot be written the file name is left
    // alone. Turning the log off writes an empty name.
    if (!store.Write(QString(), QString::fromUtf8(BurnLogSettings::DebugFacility),
            RegistryValue::Dword(bEnabled ? 1 : 0)))
        return;
    (void)store.Write(QString(), QString::fromUtf8(BurnLogSettings::DebugFileName),
        RegistryValue::Sz(bEnabled ? BurnLogSettings::LogFilePath() : QString()));
}
