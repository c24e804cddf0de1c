/*
 * Exercises TAppRegistry against a real settings store: each test starts from InitAppIdentity,
 * which fixes the organisation and product the program key is stored under, then seeds or inspects
 * raw typed values through RegistrySettings and checks what the typed getters and setters make of
 * them. The tests pin down defaults for an absent key and the type rules, where a value of the
 * wrong type gives the getter's default. They also cover the user and system-wide roots, silently
 * ignored write failures, and the burn-log switch kept in a second organisation's store.
 */
#include "engine/base/TAppRegistry.h"

#include "engine/base/AppIdentity.h"
#include "platform/settings/BurnLogSettings.h"
#include "platform/settings/RegistryFormat.h"
#include "platform/settings/RegistrySettings.h"
#include "tests/platform/settings/ConfigHome.h"
#include "tests/support/TempDir.h"

#include <QLibraryInfo>

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The program key's organisation, blocked in the write-failure test.
const QString AppOrganisation = QStringLiteral("Ferrovaleworks Software");
// Blocked to make the burn-log store unwritable in the switch's failure test.
const QString BurnOrganisation = QStringLiteral("Rocket Division Software");

class TAppRegistryTest : public ::testing::Test
{
protected:
    // The program key's path is built from the identity's company and product, so without this the
    // tests would read and write under the default-named key.
    void SetUp() override { InitAppIdentity(); }

    static void Store(const QString &strName, const RegistryValue &value)
    {
        // ASSERT in a void helper returns only from the helper, so a failed seed is reported and
        // the caller's own check still runs.
        ASSERT_TRUE(RegistrySettings::ProgramKey().Write(QString(), strName, value));
    }
    static std::optional<RegistryValue> Stored(const QString &strName)
    {
        // Reads the raw typed value, bypassing TAppRegistry's conversions, so a test can compare
        // the exact stored type and bits.
        return RegistrySettings::ProgramKey().Read(QString(), strName);
    }
    static std::optional<RegistryValue> StoredBurnValue(const char *pszName)
    {
        // The same raw read, but from the burn-log store rather than the program key.
        return BurnLogSettings::Store().Read(QString(), QString::fromLatin1(pszName));
    }
};

TEST_F(TAppRegistryTest, WithoutTheKeyEveryGetterGivesItsDefault)
{
    EXPECT_TRUE(TAppRegistry::GetShowStartUpTips());
    EXPECT_EQ(TAppRegistry::GetStartUpTipIndex(), 1);
    EXPECT_EQ(TAppRegistry::GetTrackEditUndoLimit(), 10);
    EXPECT_EQ(TAppRegistry::GetClipboardFile(), QString());
    // With neither burn-log value stored, the log counts as off.
    EXPECT_FALSE(TAppRegistry::IsBurnLogEnabled());
    EXPECT_FALSE(RegistrySettings::ProgramKey().Exists()) << "reads create no key";
}

TEST_F(TAppRegistryTest, FirstWriteCreatesTheApplicationKey)
{
    // The first setter call creates the program key as a .kreg file named after the product inside
    // the organisation's folder under the configuration home.
    TAppRegistry::SetStartUpTipIndex(3);
    EXPECT_TRUE(QFileInfo(
        ConfigHome::Path(QStringLiteral("Ferrovaleworks Software/Korvantel CD Recorder.kreg")))
                    .isFile());
    EXPECT_EQ(TAppRegistry::GetStartUpTipIndex(), 3);
}

// One row of the type table: the raw value stored under pszName, the getter to call through read,
// and its result as text, so bool, int and string getters share one expected column.
struct TypeRuleRow
{
    const char *pszCase;
    const char *pszName;
    RegistryValue stored;
    std::function<QString()> read;
    QString strExpected;
};

// Renders a bool as text so flag getters fit the table's QString result.
QString Flag(bool bValue)
{
    return bValue ? QStringLiteral("true") : QStringLiteral("false");
}

TEST_F(TAppRegistryTest, ReadsFollowTheRegistryTypeRules)
{
    // Each lambda wraps one getter and turns its result into text.
    const auto tips = [] { return Flag(TAppRegistry::GetShowStartUpTips()); };
    const auto tipIndex = [] { return QString::number(TAppRegistry::GetStartUpTipIndex()); };
    const auto undoLimit = [] { return QString::number(TAppRegistry::GetTrackEditUndoLimit()); };
    const auto clipboard = [] { return TAppRegistry::GetClipboardFile(); };
    // 0xFFFFFFFD read as a signed 32-bit int is 2^32 - 3 below zero, so -3, and 0xFFFFFFFB is -5.
    // The undo limit turns 0 and -5 into 10 but keeps 40 and 0x7FFFFFFF, the largest int. Text
    // where a DWORD is expected, or a DWORD where text is expected, gives the default, even the
    // text "0" for a flag.
    const TypeRuleRow rows[] = {
        { "dword 7 is a true flag", "ShowStartUpTips", RegistryValue::Dword(7), tips,
            QStringLiteral("true") },
        { "dword 0 is a false flag", "ShowStartUpTips", RegistryValue::Dword(0), tips,
            QStringLiteral("false") },
        { "text \"0\" for a flag gives the default", "ShowStartUpTips",
            RegistryValue::Sz(QStringLiteral("0")), tips, QStringLiteral("true") },
        { "tip index is not range-checked", "StartUpTipIndex", RegistryValue::Dword(0), tipIndex,
            QStringLiteral("0") },
        { "tip index is signed", "StartUpTipIndex", RegistryValue::Dword(0xFFFFFFFDu), tipIndex,
            QStringLiteral("-3") },
        { "tip index as text gives the default", "StartUpTipIndex",
            RegistryValue::Sz(QStringLiteral("5")), tipIndex, QStringLiteral("1") },
        { "undo limit 0 reads 10", "TrackEditUndoLimit", RegistryValue::Dword(0), undoLimit,
            QStringLiteral("10") },
        { "undo limit -5 reads 10", "TrackEditUndoLimit", RegistryValue::Dword(0xFFFFFFFBu),
            undoLimit, QStringLiteral("10") },
        { "undo limit 40 reads 40", "TrackEditUndoLimit", RegistryValue::Dword(40), undoLimit,
            QStringLiteral("40") },
        { "undo limit has no upper bound", "TrackEditUndoLimit", RegistryValue::Dword(0x7FFFFFFF),
            undoLimit, QStringLiteral("2147483647") },
        { "undo limit as text reads 10", "TrackEditUndoLimit",
            RegistryValue::Sz(QStringLiteral("40")), undoLimit, QStringLiteral("10") },
        { "clipboard file", "CBF", RegistryValue::Sz(QStringLiteral("/tmp/clip.wav")), clipboard,
            QStringLiteral("/tmp/clip.wav") },
        { "expand_sz comes back unexpanded", "CBF",
            RegistryValue::ExpandSz(QStringLiteral("$HOME/clip.wav")), clipboard,
            QStringLiteral("$HOME/clip.wav") },
        { "text ends at its first NUL", "CBF",
            RegistryValue::Sz(QStringLiteral("/a") + QChar(0) + QStringLiteral("/b")), clipboard,
            QStringLiteral("/a") },
        { "dword for a text gives the default", "CBF", RegistryValue::Dword(5), clipboard,
            QString() },
    };
    // Several rows share a name, so each Store overwrites the previous row's value and every row
    // reads only its own.
    for (const TypeRuleRow &row : rows) {
        Store(QString::fromLatin1(row.pszName), row.stored);
        EXPECT_EQ(row.read(), row.strExpected) << row.pszCase;
    }
}

TEST_F(TAppRegistryTest, SettersWriteTypedValues)
{
    // false is stored as DWORD 0, not as text.
    TAppRegistry::SetShowStartUpTips(false);
    TAppRegistry::SetStartUpTipIndex(12);
    // The setter stores -5 unchecked as DWORD 0xFFFFFFFB; only the getter turns it into 10.
    TAppRegistry::SetTrackEditUndoLimit(-5);
    TAppRegistry::SetClipboardFile(QStringLiteral("/home/u/.clip.wav"));

    EXPECT_EQ(Stored(QStringLiteral("ShowStartUpTips")), RegistryValue::Dword(0));
    EXPECT_EQ(Stored(QStringLiteral("StartUpTipIndex")), RegistryValue::Dword(12));
    EXPECT_EQ(Stored(QStringLiteral("TrackEditUndoLimit")), RegistryValue::Dword(0xFFFFFFFBu));
    EXPECT_EQ(
        Stored(QStringLiteral("CBF")), RegistryValue::Sz(QStringLiteral("/home/u/.clip.wav")));

    EXPECT_FALSE(TAppRegistry::GetShowStartUpTips());
    EXPECT_EQ(TAppRegistry::GetStartUpTipIndex(), 12);
    EXPECT_EQ(TAppRegistry::GetTrackEditUndoLimit(), 10);
    EXPECT_EQ(TAppRegistry::GetClipboardFile(), QStringLiteral("/home/u/.clip.wav"));
}

TEST_F(TAppRegistryTest, GenericReadsAndWritesUseTheCallersNameAndDefault)
{
    // Nothing is stored under the name yet, so the caller's default -7 comes back.
    EXPECT_EQ(
        TAppRegistry::ReadInteger(QStringLiteral("Other"), -7, TRegistryRoot::CurrentUser), -7);
    TAppRegistry::WriteInteger(QStringLiteral("Other"), -7, TRegistryRoot::CurrentUser);
    TAppRegistry::WriteBool(QStringLiteral("Yes"), true, TRegistryRoot::CurrentUser);
    TAppRegistry::WriteString(
        QStringLiteral("Text"), QStringLiteral("t"), TRegistryRoot::CurrentUser);
    // -7 as a DWORD is 0xFFFFFFF9, and true is stored as 1.
    EXPECT_EQ(Stored(QStringLiteral("Other")), RegistryValue::Dword(0xFFFFFFF9u));
    EXPECT_EQ(Stored(QStringLiteral("Yes")), RegistryValue::Dword(1));
    EXPECT_EQ(
        TAppRegistry::ReadString(QStringLiteral("Text"), QString(), TRegistryRoot::CurrentUser),
        QStringLiteral("t"));
    // A text value read as a bool gives the caller's default false, the same type rule the named
    // getters follow.
    EXPECT_FALSE(TAppRegistry::ReadBool(QStringLiteral("Text"), false, TRegistryRoot::CurrentUser));
}

TEST_F(TAppRegistryTest, LocalMachineRootIsTheSystemWideStore)
{
    // Points the registry format's system scope at a temporary folder, so the LocalMachine root
    // writes there instead of the real system settings path.
    TempDir systemFolder;
    QSettings::setPath(RegistryFormat(), QSettings::SystemScope,
        QString::fromStdString(systemFolder.path().string()));
    TAppRegistry::WriteInteger(QStringLiteral("Shared"), 5, TRegistryRoot::LocalMachine);
    EXPECT_EQ(
        TAppRegistry::ReadInteger(QStringLiteral("Shared"), 0, TRegistryRoot::LocalMachine), 5);
    EXPECT_EQ(TAppRegistry::ReadInteger(QStringLiteral("Shared"), 0, TRegistryRoot::CurrentUser), 0)
        << "no fallback from the user's store to the system's";
    // The system-wide store uses the same organisation folder and product file name as the user's
    // store.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(systemFolder.file(
                              "Ferrovaleworks Software/Korvantel CD Recorder.kreg")))
                    .isFile());
    // Restores the system scope to Qt's settings path so later tests stop using the temporary
    // folder.
    QSettings::setPath(
        RegistryFormat(), QSettings::SystemScope, QLibraryInfo::path(QLibraryInfo::SettingsPath));
}

TEST_F(TAppRegistryTest, FailedWritesAreIgnored)
{
    // Blocks the organisation's folder so the writes below fail; the setters report nothing and
    // every getter still gives its default.
    ConfigHome::Block(AppOrganisation);
    TAppRegistry::SetShowStartUpTips(false);
    TAppRegistry::SetTrackEditUndoLimit(40);
    TAppRegistry::SetClipboardFile(QStringLiteral("/tmp/clip.wav"));
    EXPECT_TRUE(TAppRegistry::GetShowStartUpTips());
    EXPECT_EQ(TAppRegistry::GetTrackEditUndoLimit(), 10);
    EXPECT_EQ(TAppRegistry::GetClipboardFile(), QString());
}

TEST_F(TAppRegistryTest, BurnLogSwitchWritesBothValues)
{
    // Switching on writes facility 1 and BurnLogSettings::LogFilePath into the burn-log store.
    TAppRegistry::SetBurnLogEnabled(true);
    EXPECT_TRUE(TAppRegistry::IsBurnLogEnabled());
    EXPECT_EQ(StoredBurnValue("DebugFacility"), RegistryValue::Dword(1));
    EXPECT_EQ(StoredBurnValue("DebugFileName"), RegistryValue::Sz(BurnLogSettings::LogFilePath()));
    EXPECT_FALSE(RegistrySettings::ProgramKey().Exists()) << "the switch is not the program's key";

    // Switching off keeps both values but sets them to 0 and empty text rather than deleting them.
    TAppRegistry::SetBurnLogEnabled(false);
    EXPECT_FALSE(TAppRegistry::IsBurnLogEnabled());
    EXPECT_EQ(StoredBurnValue("DebugFacility"), RegistryValue::Dword(0));
    EXPECT_EQ(StoredBurnValue("DebugFileName"), RegistryValue::Sz(QString()));
}

TEST_F(TAppRegistryTest, BurnLogIsOnOnlyForFacilityOneAndTheExactPath)
{
    const QString strPath = BurnLogSettings::LogFilePath();
    struct Row
    {
        const char *pszCase;
        RegistryValue facility;
        RegistryValue fileName;
        bool bOn;
    };
    // Only DWORD 1 together with text equal to the path in exact case turns the log on. Another
    // letter case, another path, facility 2, or either value with the wrong type all read as off.
    const Row rows[] = {
        { "on", RegistryValue::Dword(1), RegistryValue::Sz(strPath), true },
        { "path in other letter case", RegistryValue::Dword(1),
            RegistryValue::Sz(strPath.toUpper()), false },
        { "another path", RegistryValue::Dword(1),
            RegistryValue::Sz(QStringLiteral("/tmp/CDBurn.log")), false },
        { "facility 2", RegistryValue::Dword(2), RegistryValue::Sz(strPath), false },
        { "facility as text", RegistryValue::Sz(QStringLiteral("1")), RegistryValue::Sz(strPath),
            false },
        { "file name as dword", RegistryValue::Dword(1), RegistryValue::Dword(1), false },
    };
    // Both values are rewritten for each row, so no row depends on the one before.
    for (const Row &row : rows) {
        const RegistrySettings store = BurnLogSettings::Store();
        ASSERT_TRUE(store.Write(QString(), QStringLiteral("DebugFacility"), row.facility));
        ASSERT_TRUE(store.Write(QString(), QStringLiteral("DebugFileName"), row.fileName));
        EXPECT_EQ(TAppRegistry::IsBurnLogEnabled(), row.bOn) << row.pszCase;
    }
}

TEST_F(TAppRegistryTest, BurnLogSwitchWithoutWriteAccessChangesNothing)
{
    // With the burn-log organisation blocked, the switch's writes fail and the log stays off.
    ConfigHome::Block(BurnOrganisation);
    TAppRegistry::SetBurnLogEnabled(true);
    EXPECT_FALSE(TAppRegistry::IsBurnLogEnabled());
    // After the block is removed the log is still off and the store does not exist, so the failed
    // switch left nothing behind.
    ConfigHome::Remove(BurnOrganisation);
    EXPECT_FALSE(TAppRegistry::IsBurnLogEnabled());
    EXPECT_FALSE(BurnLogSettings::Store().Exists());
}

} // namespace
