/*
 * Checks RegistrySettings, a typed store kept as a ".kreg" file under the organisation folder in
 * the user's config folder. Each test works in a throwaway organisation folder removed before and
 * after it. The tests cover where the file lives, its creation by the first write and not by
 * reads, typed values in the key and its sections, and reads that follow the file's current
 * contents. They also cover failed writes, which must leave later reads and the file as they were.
 */
#include "platform/settings/RegistrySettings.h"

#include "tests/platform/settings/ConfigHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Organisation = QStringLiteral("Korvantel Tests");

class RegistrySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { ConfigHome::Remove(Organisation); }
    void TearDown() override { ConfigHome::Remove(Organisation); }

    // Built by the fixture's constructor, before SetUp runs; the first test shows that no file
    // exists until a write.
    RegistrySettings m_key { QSettings::UserScope, Organisation, QStringLiteral("Store") };
    // The file is the application name plus ".kreg", inside the organisation folder.
    const QString m_strFile = ConfigHome::Path(QStringLiteral("Korvantel Tests/Store.kreg"));
};

TEST_F(RegistrySettingsTest, LivesInTheUsersConfigFolderAndIsCreatedByTheFirstWrite)
{
    EXPECT_EQ(m_key.FileName(), m_strFile);
    // A null section means the key's own values; Read gives an empty optional for a missing value.
    EXPECT_FALSE(m_key.Read(QString(), QStringLiteral("A")).has_value());
    EXPECT_FALSE(m_key.Exists()) << "reading creates nothing";

    ASSERT_TRUE(m_key.Write(QString(), QStringLiteral("A"), RegistryValue::Dword(7)));
    EXPECT_TRUE(m_key.Exists());
    EXPECT_TRUE(QFileInfo(m_strFile).isFile());
}

TEST_F(RegistrySettingsTest, KeepsEachValuesTypeInKeyAndSections)
{
    ASSERT_TRUE(m_key.Write(QString(), QStringLiteral("Flag"), RegistryValue::Dword(7)));
    ASSERT_TRUE(
        m_key.Write(QString(), QStringLiteral("Text"), RegistryValue::Sz(QStringLiteral("0"))));
    ASSERT_TRUE(m_key.Write(QStringLiteral("Settings"), QStringLiteral("Text"),
        RegistryValue::ExpandSz(QStringLiteral("$HOME/a"))));

    // Each value comes back with the type it was written with, so dword 7 and sz "0" stay
    // distinct.
    EXPECT_EQ(m_key.Read(QString(), QStringLiteral("Flag")), RegistryValue::Dword(7));
    EXPECT_EQ(
        m_key.Read(QString(), QStringLiteral("Text")), RegistryValue::Sz(QStringLiteral("0")));
    EXPECT_EQ(m_key.Read(QStringLiteral("Settings"), QStringLiteral("Text")),
        RegistryValue::ExpandSz(QStringLiteral("$HOME/a")));
    // A name written in one section is absent from another.
    EXPECT_FALSE(m_key.Read(QStringLiteral("Options"), QStringLiteral("Text")).has_value());
    // The file holds the key's values first, then each section under its header.
    EXPECT_EQ(ConfigHome::ReadFile(m_strFile).toStdString(),
        "\"Flag\"=dword:00000007\n"
        "\"Text\"=sz:\"0\"\n"
        "\n"
        "[\"Settings\"]\n"
        "\"Text\"=expand_sz:\"$HOME/a\"\n");
}

TEST_F(RegistrySettingsTest, ReadsWhatTheFileHoldsNowNotWhatItHeldBefore)
{
    ASSERT_TRUE(m_key.Write(QString(), QStringLiteral("A"), RegistryValue::Dword(1)));
    EXPECT_EQ(m_key.Read(QString(), QStringLiteral("A")), RegistryValue::Dword(1));
    {
        QFile file(m_strFile);
        // Rewriting the file by hand changes what the next read returns, so reads are not served
        // from a copy made earlier.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\"A\"=sz:\"changed by hand\"\n");
    }
    EXPECT_EQ(m_key.Read(QString(), QStringLiteral("A")),
        RegistryValue::Sz(QStringLiteral("changed by hand")));
    // Once the file is gone, the value is gone too.
    ASSERT_TRUE(QFile::remove(m_strFile));
    EXPECT_FALSE(m_key.Read(QString(), QStringLiteral("A")).has_value());
}

TEST_F(RegistrySettingsTest, FailedWriteReportsAndLeavesNothingBehind)
{
    // A plain file where the organisation folder belongs makes the save fail.
    ConfigHome::Block(Organisation);
    EXPECT_FALSE(m_key.Write(QString(), QStringLiteral("A"), RegistryValue::Dword(1)));
    EXPECT_FALSE(m_key.Read(QString(), QStringLiteral("A")).has_value())
        << "the unsaved value must not be seen by later reads";
    // With the blocker gone there is still no value and no file, so nothing was kept back to be
    // saved later.
    ConfigHome::Remove(Organisation);
    EXPECT_FALSE(m_key.Read(QString(), QStringLiteral("A")).has_value());
    EXPECT_FALSE(m_key.Exists());
}

TEST_F(RegistrySettingsTest, FailedWriteOnAFullDiskKeepsTheStoredValuesAndFile)
{
    ASSERT_TRUE(
        m_key.Write(QString(), QStringLiteral("A"), RegistryValue::Sz(QStringLiteral("old"))));
    const QByteArray before = ConfigHome::ReadFile(m_strFile);
    {
        // While the limit holds, no file of the process can grow past 8 bytes, which is less than
        // the 13-byte file already stored, so both saves fail. The limit ends with the block,
        // before the checks.
        ConfigHome::FileSizeLimit limit(8);
        EXPECT_FALSE(m_key.Write(QString(), QStringLiteral("A"),
            RegistryValue::Sz(QStringLiteral("a new value longer than the limit"))));
        EXPECT_FALSE(m_key.Write(
            QString(), QStringLiteral("B"), RegistryValue::Sz(QStringLiteral("another value"))));
    }
    EXPECT_EQ(m_key.Read(QString(), QStringLiteral("A")), RegistryValue::Sz(QStringLiteral("old")));
    EXPECT_FALSE(m_key.Read(QString(), QStringLiteral("B")).has_value());
    // The earlier file survives byte for byte, so the failed save did not truncate it.
    EXPECT_EQ(ConfigHome::ReadFile(m_strFile), before);
}

TEST_F(RegistrySettingsTest, FailedWriteToAReadOnlyFileKeepsTheStoredValue)
{
    // Root can write to a read-only file, so the test would see no failure.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write read-only files; the full-disk case covers failing writes";
    ASSERT_TRUE(m_key.Write(QString(), QStringLiteral("A"), RegistryValue::Dword(1)));
    ASSERT_EQ(::chmod(QFile::encodeName(m_strFile).constData(), 0444), 0);
    // The write to a 0444 file fails, and the read keeps the stored value 1.
    EXPECT_FALSE(m_key.Write(QString(), QStringLiteral("A"), RegistryValue::Dword(2)));
    EXPECT_EQ(m_key.Read(QString(), QStringLiteral("A")), RegistryValue::Dword(1));
    ::chmod(QFile::encodeName(m_strFile).constData(), 0644);
}

TEST_F(RegistrySettingsTest, ProgramKeyIsTheProgramsStore)
{
    // ProgramKey gives a fixed file in the config folder, the same one the component store tests
    // read.
    EXPECT_EQ(RegistrySettings::ProgramKey().FileName(),
        ConfigHome::Path(QStringLiteral("Ferrovaleworks Software/Korvantel CD Recorder.kreg")));
}

} // namespace
