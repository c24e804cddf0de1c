#pragma once

#include <QDateTime>
#include <QString>

// The root a value is read or written under: the user's own store or the system-wide one.
enum class TRegistryRoot
{
    CurrentUser,
    LocalMachine,
};

// The program's identity and its single settings values under the application key
// "SOFTWARE\<company>\<product>". Never fails: a value that cannot be read gives the caller's
// default, a write that fails is dropped and leaves the store as it was. Every call opens the
// store anew. User-interface thread only.
class TAppRegistry
{
public:
    TAppRegistry() = default;

    // "Ferrovaleworks" while InitAppIdentity has not run.
    [[nodiscard]] static QString GetCompanyName();
    [[nodiscard]] static QString GetProductName();
    [[nodiscard]] static QString GetVersionText();
    [[nodiscard]] static QDateTime GetReleaseDate();
    [[nodiscard]] static QString GetAppKeyPath();

    // Flags and integers read only dword values, texts only sz and expand_sz (unexpanded,
    // cut at the first NUL).
    [[nodiscard]] static bool ReadBool(const QString &strName, bool bDefault, TRegistryRoot root);
    static void WriteBool(const QString &strName, bool bValue, TRegistryRoot root);
    [[nodiscard]] static int ReadInteger(const QString &strName, int nDefault, TRegistryRoot root);
    static void WriteInteger(const QString &strName, int nValue, TRegistryRoot root);
    [[nodiscard]] static QString ReadString(
        const QString &strName, const QString &strDefault, TRegistryRoot root);
    static void WriteString(const QString &strName, const QString &strValue, TRegistryRoot root);

    [[nodiscard]] static bool GetShowStartUpTips();
    static void SetShowStartUpTips(bool bShow);
    [[nodiscard]] static int GetStartUpTipIndex();
    static void SetStartUpTipIndex(int nIndex);
    // 10 when missing, unreadable, 0 or negative.
    [[nodiscard]] static int GetTrackEditUndoLimit();
    static void SetTrackEditUndoLimit(int nLimit);
    [[nodiscard]] static QString GetClipboardFile();
    static void SetClipboardFile(const QString &strPath);

    // On only when the burn layer's store holds DebugFacility 1 and DebugFileName equal to
    // its log file path in this user's state folder.
    [[nodiscard]] static bool IsBurnLogEnabled();
    static void SetBurnLogEnabled(bool bEnabled);
};
