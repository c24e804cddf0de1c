/*
 * Checks ReadRegistryFormat and WriteRegistryFormat, which turn a QSettings map of RegistryValue
 * variants into text and back. Names without a slash are the key's own values and come first.
 * "Section/Name" entries are grouped under a bracketed, quoted section header that follows a blank
 * line. Strings are quoted with C-like escapes, and dwords are eight hex digits. Reading skips
 * lines it cannot parse and still succeeds, while writing refuses any value that is not a
 * RegistryValue.
 */
#include "platform/settings/RegistryFormat.h"

#include "platform/settings/RegistryValue.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

QSettings::SettingsMap Parse(const QByteArray &text)
{
    // QBuffer needs a non-const array to point at, so the text is copied into one that outlives
    // the read.
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    // A failed read is recorded here, but the map is still returned for the caller's checks.
    EXPECT_TRUE(ReadRegistryFormat(buffer, map));
    return map;
}

RegistryValue ValueOf(const QSettings::SettingsMap &map, const QString &strKey)
{
    EXPECT_TRUE(map.contains(strKey)) << strKey.toStdString();
    // A missing key is recorded as a failure and yields a default RegistryValue.
    return map.value(strKey).value<RegistryValue>();
}

TEST(RegistryFormat, WritesTheKeysOwnValuesFirstThenOneBlockPerSection)
{
    QSettings::SettingsMap map;
    map.insert(QStringLiteral("ShowStartUpTips"), QVariant::fromValue(RegistryValue::Dword(1)));
    // Written as fffffffb: all 32 bits in lower-case hex, zero-padded to eight digits as 00000001
    // shows.
    map.insert(QStringLiteral("TrackEditUndoLimit"),
        QVariant::fromValue(RegistryValue::Dword(0xFFFFFFFBu)));
    map.insert(QStringLiteral("CBF"),
        QVariant::fromValue(RegistryValue::Sz(QStringLiteral("/home/u/a \"b\"\\c.wav"))));
    map.insert(QStringLiteral("Path"),
        QVariant::fromValue(RegistryValue::ExpandSz(QStringLiteral("$HOME/x"))));
    map.insert(QStringLiteral("Settings/InputLevel"),
        QVariant::fromValue(RegistryValue::Sz(QStringLiteral("50"))));
    map.insert(QStringLiteral("Options/TrackDir"),
        QVariant::fromValue(
            RegistryValue::Sz(QString::fromUtf8("/home/u/Tracks\tä\n") + QChar(0) + QChar(0x1F))));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteRegistryFormat(buffer, map));
    // Key values are sorted by name and come first, then each section in name order, each block
    // after a blank line.
    EXPECT_EQ(bytes.toStdString(),
        "\"CBF\"=sz:\"/home/u/a \\\"b\\\"\\\\c.wav\"\n"
        "\"Path\"=expand_sz:\"$HOME/x\"\n"
        "\"ShowStartUpTips\"=dword:00000001\n"
        "\"TrackEditUndoLimit\"=dword:fffffffb\n"
        "\n"
        "[\"Options\"]\n"
        "\"TrackDir\"=sz:\"/home/u/Tracks\\t\xC3\xA4\\n\\0\\x1f\"\n"
        "\n"
        "[\"Settings\"]\n"
        "\"InputLevel\"=sz:\"50\"\n");

    // Reading the output gives back the whole map, values and types included.
    EXPECT_EQ(Parse(bytes), map) << "what is written reads back the same";
}

TEST(RegistryFormat, ReadsTypedValuesOfKeyAndSections)
{
    // Lines starting with ";" are comments, and CRLF endings and surrounding spaces are accepted.
    // Hex digits may be upper case (2A is 42) and fewer than eight (dword:7). "A" in the key and
    // "A" in a section stay separate entries.
    const auto map = Parse("; a comment\r\n"
                           "\"A\"=dword:0000002A\r\n"
                           "  \"B\"=sz:\"x\\\\y\"  \n"
                           "\n"
                           "[\"Settings\"]\n"
                           "\"A\"=expand_sz:\"%TEMP%\"\n"
                           "\"Z\"=dword:7\n");
    ASSERT_EQ(map.size(), 4);
    EXPECT_EQ(ValueOf(map, QStringLiteral("A")), RegistryValue::Dword(42));
    EXPECT_EQ(ValueOf(map, QStringLiteral("B")), RegistryValue::Sz(QStringLiteral("x\\y")));
    EXPECT_EQ(ValueOf(map, QStringLiteral("Settings/A")),
        RegistryValue::ExpandSz(QStringLiteral("%TEMP%")));
    EXPECT_EQ(ValueOf(map, QStringLiteral("Settings/Z")), RegistryValue::Dword(7));
}

TEST(RegistryFormat, SkipsLinesThatDoNotParseAndKeepsTheRest)
{
    // Each rejected line is dropped on its own: no type, unknown type, a non-hex digit, nine hex
    // digits, an unclosed quote, text after the closing quote, an unknown escape, \x with one
    // digit, an empty name and a bare word.
    const auto map = Parse("\"Good\"=dword:00000001\n"
                           "\"NoType\"=00000001\n"
                           "\"BadType\"=qword:1\n"
                           "\"BadHex\"=dword:12345g\n"
                           "\"TooLong\"=dword:123456789\n"
                           "\"Open\"=sz:\"no end\n"
                           "\"Tail\"=sz:\"x\" junk\n"
                           "\"BadEscape\"=sz:\"\\q\"\n"
                           "\"ShortHex\"=sz:\"\\x1\"\n"
                           "\"\"=sz:\"no name\"\n"
                           "garbage\n"
                           "[\"Broken\"\n"
                           "\"UnderBroken\"=sz:\"lost\"\n"
                           "[\"Fine\"]\n"
                           "\"Kept\"=sz:\"yes\"\n");
    // A header without its closing bracket also drops the values under it until the next valid
    // header, so only two entries survive.
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(ValueOf(map, QStringLiteral("Good")), RegistryValue::Dword(1));
    EXPECT_EQ(ValueOf(map, QStringLiteral("Fine/Kept")), RegistryValue::Sz(QStringLiteral("yes")));
}

TEST(RegistryFormat, RefusesValuesWithoutRegistryType)
{
    QSettings::SettingsMap map;
    // A plain QString variant has no registry type.
    map.insert(QStringLiteral("Plain"), QStringLiteral("text"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(WriteRegistryFormat(buffer, map));
    // The refused write leaves the buffer empty rather than half written.
    EXPECT_TRUE(bytes.isEmpty());
}

} // namespace
