/*
 * Converts between a QSettings map of RegistryValue entries and a line-based UTF-8 text. Reading
 * tracks the current section header and turns each value line into a "section/name" key. Writing
 * groups keys by the part before their last slash and emits the top-level values, then one
 * bracketed block per section. Quote and Unquote share the Escapes table, so each letter escape
 * written reads back as the same character.
 */
#include "RegistryFormat.h"

#include "platform/settings/RegistryValue.h"

#include <QIODevice>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// The type tags between "=" and ":" on a value line, used by both ParseValue and FormatValue.
const QString DwordTag = QStringLiteral("dword");
const QString SzTag = QStringLiteral("sz");
const QString ExpandSzTag = QStringLiteral("expand_sz");

struct Escape
{
    char16_t ch;
    char cLetter;
};
// Pairs a character with the letter after its backslash; Quote searches by character and Unquote
// by letter, so each entry works both ways.
constexpr Escape Escapes[] = {
    { u'\\', '\\' },
    { u'"', '"' },
    { u'\n', 'n' },
    { u'\r', 'r' },
    { u'\t', 't' },
    { u'\0', '0' },
};

QString Quote(const QString &strText)
{
    QString strQuoted = QStringLiteral("\"");
    for (const QChar ch : strText) {
        const auto escape = std::find_if(std::begin(Escapes), std::end(Escapes),
            [ch](const Escape &e) { return e.ch == ch.unicode(); });
        // Characters in the table get their letter escape. Other control characters (below 0x20,
        // and 0x7F) become \x and two lowercase hex digits, so 0x01 is written as \x01 and no raw
        // control character reaches the file.
        if (escape != std::end(Escapes))
            strQuoted += QStringLiteral("\\") + QLatin1Char(escape->cLetter);
        else if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            strQuoted += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QLatin1Char('0'));
        else
            strQuoted += ch;
    }
    return strQuoted + QLatin1Char('"');
}

int HexDigit(QChar ch)
{
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
        return ch.unicode() - '0';
    if (ch >= QLatin1Char('a') && ch <= QLatin1Char('f'))
        return ch.unicode() - 'a' + 10;
    if (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'))
        return ch.unicode() - 'A' + 10;
    return -1;
}

// Reads the quoted text that starts at nPos and moves nPos past its closing quote.
std::optional<QString> Unquote(const QString &strLine, qsizetype &nPos)
{
    if (nPos >= strLine.size() || strLine[nPos] != QLatin1Char('"'))
        return std::nullopt;
    QString strText;
    // A backslash consumes the next character: x takes two hex digits, and any other letter must
    // be in Escapes. Anything else, or text that ends before the closing quote, fails the whole
    // read.
    for (++nPos; nPos < strLine.size(); ++nPos) {
        const QChar ch = strLine[nPos];
        if (ch == QLatin1Char('"')) {
            ++nPos;
            return strText;
        }
        if (ch != QLatin1Char('\\')) {
            strText += ch;
            continue;
        }
        if (++nPos >= strLine.size())
            return std::nullopt;
        const QChar chLetter = strLine[nPos];
        if (chLetter == QLatin1Char('x')) {
            // Needs both digits plus at least one more character, which the closing quote must
            // supply anyway; "\x4" at the end of a line fails.
            if (nPos + 2 >= strLine.size())
                return std::nullopt;
            const int nHigh = HexDigit(strLine[nPos + 1]);
            const int nLow = HexDigit(strLine[nPos + 2]);
            if (nHigh < 0 || nLow < 0)
                return std::nullopt;
            strText += QChar(static_cast<char16_t>(nHigh * 16 + nLow));
            nPos += 2;
            continue;
        }
        const auto escape = std::find_if(std::begin(Escapes), std::end(Escapes),
            [chLetter](const Escape &e) { return QLatin1Char(e.cLetter) == chLetter; });
        if (escape == std::end(Escapes))
            return std::nullopt;
        strText += QChar(escape->ch);
    }
    return std::nullopt;
}

std::optional<QString> ParseSection(const QString &strLine)
{
    // Starts after the "[" the caller found; the quoted name must be followed by "]" as the line's
    // last character, so ["A"]x is rejected.
    qsizetype nPos = 1;
    auto strSection = Unquote(strLine, nPos);
    if (!strSection || nPos + 1 != strLine.size() || strLine[nPos] != QLatin1Char(']'))
        return std::nullopt;
    return strSection;
}

std::optional<std::uint32_t> ParseDword(QStringView strDigits)
{
    // More than eight digits would overflow 32 bits, so they are refused; "ffffffff" gives
    // 0xFFFFFFFF, and an empty or non-hex tail fails.
    if (strDigits.isEmpty() || strDigits.size() > 8)
        return std::nullopt;
    std::uint32_t dwValue = 0;
    for (const QChar ch : strDigits) {
        const int nDigit = HexDigit(ch);
        if (nDigit < 0)
            return std::nullopt;
        dwValue = dwValue * 16 + static_cast<std::uint32_t>(nDigit);
    }
    return dwValue;
}

struct NamedValue
{
    QString strName;
    RegistryValue value;
};

std::optional<NamedValue> ParseValue(const QString &strLine)
{
    qsizetype nPos = 0;
    auto strName = Unquote(strLine, nPos);
    if (!strName || strName->isEmpty() || nPos >= strLine.size()
        || strLine[nPos] != QLatin1Char('='))
        return std::nullopt;
    // The type is the text between "=" and the first colon after it; "A"=dword:0000002a gives type
    // "dword" and the value 42.
    const qsizetype nColon = strLine.indexOf(QLatin1Char(':'), nPos + 1);
    if (nColon < 0)
        return std::nullopt;
    const QString strType = strLine.mid(nPos + 1, nColon - nPos - 1);
    if (strType == DwordTag) {
        const auto dwValue = ParseDword(QStringView(strLine).mid(nColon + 1));
        if (!dwValue)
            return std::nullopt;
        return NamedValue { *strName, RegistryValue::Dword(*dwValue) };
    }
    if (strType != SzTag && strType != ExpandSzTag)
        return std::nullopt;
    nPos = nColon + 1;
    auto strText = Unquote(strLine, nPos);
    // Anything after the closing quote makes the line invalid rather than being ignored.
    if (!strText || nPos != strLine.size())
        return std::nullopt;
    return NamedValue { *strName,
        strType == SzTag ? RegistryValue::Sz(*strText) : RegistryValue::ExpandSz(*strText) };
}

QString FormatValue(const QString &strName, const RegistryValue &value)
{
    QString strLine = Quote(strName) + QLatin1Char('=');
    if (value.type == RegistryType::Dword)
        return strLine + DwordTag + QLatin1Char(':')
            + QStringLiteral("%1").arg(value.dwValue, 8, 16, QLatin1Char('0'));
    return strLine + (value.type == RegistryType::Sz ? SzTag : ExpandSzTag) + QLatin1Char(':')
        + Quote(value.strValue);
}

} // namespace

QSettings::Format RegistryFormat()
{
    // A function-local static registers the format only once, and C++ makes its initialisation
    // thread-safe.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("kreg"), ReadRegistryFormat, WriteRegistryFormat);
    return format;
}

bool ReadRegistryFormat(QIODevice &device, QSettings::SettingsMap &map)
{
    const QStringList vLines = QString::fromUtf8(device.readAll()).split(QLatin1Char('\n'));
    QString strPrefix;
    bool bSectionValid = true;
    for (const QString &strRawLine : vLines) {
        // Trimming first means indentation and the "\r" of CRLF files do not break parsing.
        const QString strLine = strRawLine.trimmed();
        if (strLine.isEmpty() || strLine.startsWith(QLatin1Char(';')))
            continue;
        if (strLine.startsWith(QLatin1Char('['))) {
            // Values under a broken section header would land in the wrong key: skip them.
            const auto strSection = ParseSection(strLine);
            // A header with an empty name is refused as well, and every value up to the next valid
            // header is skipped.
            bSectionValid = strSection.has_value() && !strSection->isEmpty();
            strPrefix = bSectionValid ? *strSection + QLatin1Char('/') : QString();
            continue;
        }
        if (!bSectionValid)
            continue;
        // Lines that fail to parse are dropped; for a duplicate name in one section, the later
        // line wins because insert replaces.
        if (const auto namedValue = ParseValue(strLine))
            map.insert(strPrefix + namedValue->strName, QVariant::fromValue(namedValue->value));
    }
    // Always reports success, so malformed content never makes QSettings report a read error.
    return true;
}

bool WriteRegistryFormat(QIODevice &device, const QSettings::SettingsMap &map)
{
    QMap<QString, QStringList> mapSections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // One value of another type fails the whole write before anything reaches the device.
        if (it.value().metaType() != QMetaType::fromType<RegistryValue>())
            return false;
        // The name is the part after the last slash: "Settings/InputLevel" goes to section
        // "Settings" with the name "InputLevel", and a key without a slash goes to the empty
        // section.
        const qsizetype nSlash = it.key().lastIndexOf(QLatin1Char('/'));
        const QString strSection = nSlash < 0 ? QString() : it.key().left(nSlash);
        mapSections[strSection].append(
            FormatValue(it.key().mid(nSlash + 1), it.value().value<RegistryValue>()));
    }
    QString strText;
    // QMap keeps keys sorted and the empty section sorts first, so top-level values precede every
    // bracketed block, as the reader expects.
    for (auto it = mapSections.cbegin(); it != mapSections.cend(); ++it) {
        if (!it.key().isEmpty()) {
            // A blank line separates blocks, but none is written before the first header.
            if (!strText.isEmpty())
                strText += QLatin1Char('\n');
            strText += QLatin1Char('[') + Quote(it.key()) + QStringLiteral("]\n");
        }
        for (const QString &strLine : it.value())
            strText += strLine + QLatin1Char('\n');
    }
    const QByteArray bytes = strText.toUtf8();
    // A short write counts as failure.
    return device.write(bytes) == bytes.size();
}
