/*
 * Checks ComponentStateStore, which keeps each named section of integers, flags and strings in the
 * program's store file and writes every value as sz text. The fixture removes the organisation
 * folder before and after each test, so each test starts with no store file. The tests compare the
 * exact file text and read values back. They also check which stored values fall back to the
 * default, and that a failed write is reported and not kept.
 */
#include "platform/settings/ComponentStateStore.h"

#include "tests/platform/settings/ConfigHome.h"

#include <gtest/gtest.h>

namespace {

const QString Organisation = QStringLiteral("Ferrovaleworks Software");
const QString StoreFile = QStringLiteral("Ferrovaleworks Software/Korvantel CD Recorder.kreg");

class ComponentStateStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ConfigHome::Remove(Organisation); }
    void TearDown() override { ConfigHome::Remove(Organisation); }
};

TEST_F(ComponentStateStoreTest, KeepsEveryValueAsTextInTheWindowsSection)
{
    const ComponentStateStore settings(QStringLiteral("Settings"));
    // Each write returns whether the store could be saved.
    ASSERT_TRUE(settings.WriteInteger(QStringLiteral("InputLevel"), 50));
    ASSERT_TRUE(settings.WriteBool(QStringLiteral("AutoReduceLevel"), true));
    ASSERT_TRUE(settings.WriteInteger(QStringLiteral("AudioDevice"), -1));
    const ComponentStateStore options(QStringLiteral("Options"));
    ASSERT_TRUE(options.WriteString(QStringLiteral("TrackDir"), QStringLiteral("/home/u/Tracks")));
    ASSERT_TRUE(options.WriteBool(QStringLiteral("Flag"), false));

    // Sections come out in name order, with keys sorted within them, whatever the write order.
    // Flags become "1" or "0", and integers become decimal text, -1 included.
    EXPECT_EQ(ConfigHome::ReadFile(ConfigHome::Path(StoreFile)).toStdString(),
        "[\"Options\"]\n"
        "\"Flag\"=sz:\"0\"\n"
        "\"TrackDir\"=sz:\"/home/u/Tracks\"\n"
        "\n"
        "[\"Settings\"]\n"
        "\"AudioDevice\"=sz:\"-1\"\n"
        "\"AutoReduceLevel\"=sz:\"1\"\n"
        "\"InputLevel\"=sz:\"50\"\n");

    EXPECT_EQ(settings.ReadInteger(QStringLiteral("InputLevel"), 0), 50);
    EXPECT_TRUE(settings.ReadBool(QStringLiteral("AutoReduceLevel"), false));
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("AudioDevice"), 0), -1);
    EXPECT_EQ(options.ReadString(QStringLiteral("TrackDir"), QString()),
        QStringLiteral("/home/u/Tracks"));
    EXPECT_FALSE(options.ReadBool(QStringLiteral("Flag"), true));
    // A key of another section is not visible here, so the default comes back.
    EXPECT_EQ(options.ReadString(QStringLiteral("InputLevel"), QStringLiteral("none")),
        QStringLiteral("none"))
        << "sections are separate";
}

TEST_F(ComponentStateStoreTest, UnreadableValuesGiveTheDefault)
{
    // The values are written through the program key, so a dword and free text sit in the section
    // that the store then reads.
    const RegistrySettings key = RegistrySettings::ProgramKey();
    const QString section = QStringLiteral("BurnCDSettings");
    ASSERT_TRUE(key.Write(section, QStringLiteral("Dword"), RegistryValue::Dword(1)));
    ASSERT_TRUE(
        key.Write(section, QStringLiteral("Word"), RegistryValue::Sz(QStringLiteral("abc"))));
    ASSERT_TRUE(key.Write(section, QStringLiteral("Empty"), RegistryValue::Sz(QString())));
    const ComponentStateStore store(section);

    struct Row
    {
        const char *pszName;
        int nInteger;
        bool bFlag;
        QString strText;
    };
    // A missing name gives every default, and so does a dword, even for integer or flag reads, so
    // only sz values are read. "abc" parses as neither integer nor flag but reads as text. An
    // empty sz reads as empty text, not as the default.
    const Row rows[] = {
        { "Missing", 9, true, QStringLiteral("default") },
        { "Dword", 9, true, QStringLiteral("default") },
        { "Word", 9, true, QStringLiteral("abc") },
        { "Empty", 9, true, QString() },
    };
    for (const Row &row : rows) {
        const QString strName = QString::fromLatin1(row.pszName);
        EXPECT_EQ(store.ReadInteger(strName, 9), row.nInteger) << row.pszName;
        EXPECT_EQ(store.ReadBool(strName, true), row.bFlag) << row.pszName;
        EXPECT_EQ(store.ReadString(strName, QStringLiteral("default")), row.strText) << row.pszName;
    }
}

TEST_F(ComponentStateStoreTest, FailedWriteIsReported)
{
    // A plain file in the organisation folder's place makes the save fail; the read that follows
    // shows the unsaved value is not kept.
    ConfigHome::Block(Organisation);
    const ComponentStateStore store(QStringLiteral("MainWindowSettings"));
    EXPECT_FALSE(store.WriteInteger(QStringLiteral("Panel1.Height"), 120));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Panel1.Height"), 7), 7);
}

} // namespace
