/*
 * Keeps an INI file as a list of lines, each holding its exact bytes and line break next to its
 * parsed meaning (section header, key and value, blank, or other), so toBytes can write unchanged
 * lines back byte for byte. fromBytes fixes the encoding from the byte-order mark once; encode
 * uses it for every line the program builds, and toBytes puts the mark back. Lookups scan the
 * lines in order. A section runs from its first header to the next header. setValue never edits a
 * line's bytes; it replaces or inserts whole lines built by makeLine.
 */
#include "IniFile.h"

#include "CodePage.h"
#include "TextFile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cctype>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct RawLine
{
    QByteArray bytes;
    QByteArray eol;
};

// Splits bytes into lines at CR LF, CR or LF, keeping each line's bytes and its break untouched.
// Used for Windows-1252 and UTF-8, where CR and LF are single bytes that occur nowhere else.
QList<RawLine> splitRaw(QByteArrayView bytes)
{
    QList<RawLine> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        const qsizetype end = i;
        // Example: "a\r\nb\rc" splits into a with CR LF, b with CR, and c with no break.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        lines.append({bytes.sliced(start, end - start).toByteArray(),
                      bytes.sliced(end, i + 1 - end).toByteArray()});
        start = i + 1;
    }
    // A file ending in a break yields no empty last line, and empty input yields no lines at all.
    if (start < bytes.size())
        lines.append({bytes.sliced(start).toByteArray(), QByteArray()});
    return lines;
}

// The same split on decoded text, for UTF-16 files.
QList<QPair<QString, QString>> splitText(QStringView text)
{
    // In UTF-16, CR and LF take two bytes each, and those byte values can occur inside other
    // characters, so this split runs on decoded text.
    QList<QPair<QString, QString>> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype end = i;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        lines.append({text.sliced(start, end - start).toString(), text.sliced(end, i + 1 - end).toString()});
        start = i + 1;
    }
    if (start < text.size())
        lines.append({text.sliced(start).toString(), QString()});
    return lines;
}

} // namespace

IniFile::Line IniFile::parseLine(const QByteArray &raw, const QString &text)
{
    Line line;
    line.raw = raw;
    QString t = text.trimmed();
    // A second byte-order mark stays in the line as read, but is no part of its name.
    while (t.startsWith(QChar(0xFEFF)))
        t = t.mid(1).trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.isSection = true;
        // A header without a closing bracket still names a section: "[Main" gives Main, and
        // "[Main] ; note" also gives Main because text after the bracket is dropped.
        line.section = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
        return line;
    }
    line.isBlank = t.isEmpty();
    // Comment lines starting with ; are neither keys nor blank, so setValue's backward search over
    // blank lines stops at them.
    if (t.isEmpty() || t.startsWith(u';'))
        return line;
    const qsizetype eq = t.indexOf(u'=');
    // A line without '=', or one that starts with it, is kept as it is but is no key.
    if (eq <= 0)
        return line;
    line.isKey = true;
    line.key = t.left(eq).trimmed();
    QString value = t.mid(eq + 1).trimmed();
    // Profile readers drop one pair of quotes around a value.
    if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"'))
                              || (value.startsWith(u'\'') && value.endsWith(u'\''))))
        value = value.mid(1, value.size() - 2);
    // Example: Name = "a b" gives key Name and value a b; a value that is a single quote
    // character, or one with mismatched quotes, keeps its quotes.
    line.value = value;
    return line;
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The UTF-8 mark is stripped before splitting and restored by toBytes, so no line holds
        // it.
        ini.m_encoding = Encoding::Utf8;
        for (const RawLine &raw : splitRaw(QByteArrayView(bytes).sliced(3))) {
            Line line = parseLine(raw.bytes, QString::fromUtf8(raw.bytes));
            line.eol = raw.eol;
            ini.m_lines.append(line);
        }
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        ini.m_encoding = bytes.startsWith("\xFF\xFE") ? Encoding::Utf16LE : Encoding::Utf16BE;
        // Only the first mark is the file's; a mark after it is text, kept as it is.
        QStringDecoder decoder(ini.m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        // The two mark bytes are sliced off. Because the split happens after decoding, raw and eol
        // are re-encoded from the decoded text.
        const QString decoded = decoder(QByteArrayView(bytes).sliced(2));
        for (const auto &[text, eol] : splitText(decoded)) {
            Line line = parseLine(ini.encode(text), text);
            line.eol = ini.encode(eol);
            ini.m_lines.append(line);
        }
    } else {
        for (const RawLine &raw : splitRaw(bytes)) {
            Line line = parseLine(raw.bytes, CodePage::toUnicode(raw.bytes));
            line.eol = raw.eol;
            ini.m_lines.append(line);
        }
    }
    return ini;
}

QByteArray IniFile::encode(const QString &text) const
{
    switch (m_encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        // No WriteBom flag is given, so each line is encoded without a mark; toBytes writes the
        // file's one mark.
        QStringEncoder encoder(m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                               : QStringConverter::Utf16BE,
                               QStringConverter::Flag::Stateless);
        return encoder(text);
    }
    case Encoding::Cp1252:
        break;
    }
    return CodePage::fromUnicode(text);
}

IniFile::Line IniFile::makeLine(const QString &text) const
{
    Line line = parseLine(encode(text), text);
    line.eol = encode(QStringLiteral("\r\n"));
    return line;
}

Result<IniFile> IniFile::readFile(const QString &path)
{
    const Result<QByteArray> bytes = TextFile::readBytes(path);
    if (!bytes)
        return errorResult(bytes.error());
    return fromBytes(*bytes);
}

qsizetype IniFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].isSection && sameName(m_lines[i].section, section))
            return i;
    }
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype sectionLine) const
{
    qsizetype i = sectionLine + 1;
    while (i < m_lines.size() && !m_lines[i].isSection)
        ++i;
    // Returns the index of the next section header, or the line count when the section is last:
    // for [A], x=1, [B], sectionEnd(0) is 2.
    return i;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

QString IniFile::value(const QString &section, const QString &key, bool *found) const
{
    if (found)
        *found = false;
    // Entries of a section that appears twice are looked up in its first appearance.
    const qsizetype s = findSection(section);
    if (s < 0)
        return {};
    const qsizetype end = sectionEnd(s);
    for (qsizetype i = s + 1; i < end; ++i) {
        if (m_lines[i].isKey && sameName(m_lines[i].key, key)) {
            if (found)
                *found = true;
            return m_lines[i].value;
        }
    }
    return {};
}

std::optional<qint64> IniFile::parseWholeNumber(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    bool ok = false;
    qlonglong v = 0;
    // After the sign, "0x" in either case selects hex: "-0x10" gives -16, and "+7" gives 7.
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        // Only hex digits: toLongLong would also take a sign, blanks or a second "0x" here.
        for (QChar c : digits) {
            // The check below 128 comes first because std::isxdigit only accepts values that fit
            // in unsigned char.
            if (c.unicode() >= 128 || !std::isxdigit(int(c.unicode())))
                return std::nullopt;
        }
        // "0x" with no digits is rejected, not read as zero.
        v = digits.isEmpty() ? 0 : digits.toLongLong(&ok, 16);
        ok = ok && !digits.isEmpty();
    } else {
        // Decimal text must be digits only after the sign, so inner blanks, a second sign or an
        // empty text all fail.
        for (QChar c : t) {
            if (c.unicode() < '0' || c.unicode() > '9')
                return std::nullopt;
        }
        v = t.toLongLong(&ok, 10);
    }
    // toLongLong fails beyond qint64, and the sign is applied after parsing, so
    // -9223372036854775808 is rejected while -9223372036854775807 is accepted.
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

qint64 IniFile::intValue(const QString &section, const QString &key, qint64 def) const
{
    bool found = false;
    const QString text = value(section, key, &found);
    if (!found)
        return def;
    // A key that is present but is not a whole number also gives def.
    return parseWholeNumber(text).value_or(def);
}

QList<QPair<QString, QString>> IniFile::entries(const QString &section) const
{
    QList<QPair<QString, QString>> out;
    const qsizetype s = findSection(section);
    if (s < 0)
        return out;
    const qsizetype end = sectionEnd(s);
    for (qsizetype i = s + 1; i < end; ++i) {
        if (m_lines[i].isKey)
            out.append({m_lines[i].key, m_lines[i].value});
    }
    return out;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // The whole line is rebuilt from key and value, so a replaced entry loses its old spacing,
    // quotes and line break and ends in CR LF.
    const Line line = makeLine(key + u'=' + value);
    // A last line without a break gets one before anything is added after it.
    const auto appendLine = [this](const Line &added) {
        if (!m_lines.isEmpty() && m_lines.last().eol.isEmpty())
            m_lines.last().eol = encode(QStringLiteral("\r\n"));
        m_lines.append(added);
    };
    qsizetype s = findSection(section);
    if (s < 0) {
        // A missing section is added at the end of the file, first its header and then the entry.
        appendLine(makeLine(u'[' + section + u']'));
        appendLine(line);
        return;
    }
    const qsizetype end = sectionEnd(s);
    for (qsizetype i = s + 1; i < end; ++i) {
        if (m_lines[i].isKey && sameName(m_lines[i].key, key)) {
            // Only the section's first entry of that key is replaced; later duplicates stay as
            // they are.
            m_lines[i] = line;
            return;
        }
    }
    // New keys go after the section's last entry, before any blank lines that separate sections.
    qsizetype at = end;
    // Example: for [A], x=1, a blank line, [B], end is 3 and at moves back to 2, so the new key
    // lands right after x=1. In a section holding only blanks, at stops at the line after the
    // header.
    while (at > s + 1 && m_lines[at - 1].isBlank)
        --at;
    // Only the file's last line can lack a break, so only an append needs appendLine's fix.
    if (at == m_lines.size())
        appendLine(line);
    else
        m_lines.insert(at, line);
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    switch (m_encoding) {
    case Encoding::Utf8:
        out = "\xEF\xBB\xBF";
        break;
    case Encoding::Utf16LE:
        out = "\xFF\xFE";
        break;
    case Encoding::Utf16BE:
        out = "\xFE\xFF";
        break;
    case Encoding::Cp1252:
        break;
    }
    for (const Line &line : m_lines) {
        out += line.raw;
        out += line.eol;
    }
    return out;
}

Status IniFile::save(const QString &path) const
{
    return TextFile::writeBytes(path, toBytes());
}
