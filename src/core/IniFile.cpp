#include "IniFile.h"

#include "CodePage.h"
#include "TextFile.h"

#include <limits>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Splits bytes into lines at CR LF, CR or LF, keeping each line's bytes untouched.
QList<QByteArray> splitRaw(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

} // namespace

IniFile::Line IniFile::parseLine(const QByteArray &raw, const QString &text)
{
    Line line;
    line.raw = raw;
    const QString t = text.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        line.isSection = true;
        line.section = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
        return line;
    }
    if (t.isEmpty() || t.startsWith(u';'))
        return line;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return line;
    line.isKey = true;
    line.key = t.left(eq).trimmed();
    QString value = t.mid(eq + 1).trimmed();
    // Profile readers drop one pair of quotes around a value.
    if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"'))
                              || (value.startsWith(u'\'') && value.endsWith(u'\''))))
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    QByteArray body = bytes;
    // A file with a byte-order mark is decoded whole; its lines are written back in our code page.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        body = CodePage::fromUnicode(TextFile::decode(bytes));
    for (const QByteArray &raw : splitRaw(body))
        ini.m_lines.append(parseLine(raw, CodePage::toUnicode(raw)));
    return ini;
}

bool IniFile::load(const QString &path, QString *reason)
{
    QByteArray bytes;
    if (!TextFile::readBytes(path, &bytes, reason)) {
        m_lines.clear();
        return false;
    }
    *this = fromBytes(bytes);
    return true;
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

bool IniFile::parseWholeNumber(const QString &text, int *out)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        v = digits.isEmpty() ? 0 : digits.toLongLong(&ok, 16);
        ok = ok && !digits.isEmpty();
    } else {
        for (QChar c : t) {
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
        }
        v = t.toLongLong(&ok, 10);
    }
    if (!ok)
        return false;
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *out = static_cast<int>(v);
    return true;
}

int IniFile::intValue(const QString &section, const QString &key, int def) const
{
    bool found = false;
    const QString text = value(section, key, &found);
    int v = def;
    if (!found || !parseWholeNumber(text, &v))
        return def;
    return v;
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
    const QString text = key + u'=' + value;
    Line line = parseLine(CodePage::fromUnicode(text), text);
    qsizetype s = findSection(section);
    if (s < 0) {
        const QString header = u'[' + section + u']';
        m_lines.append(parseLine(CodePage::fromUnicode(header), header));
        m_lines.append(line);
        return;
    }
    const qsizetype end = sectionEnd(s);
    for (qsizetype i = s + 1; i < end; ++i) {
        if (m_lines[i].isKey && sameName(m_lines[i].key, key)) {
            m_lines[i] = line;
            return;
        }
    }
    // New keys go after the section's last entry, before any blank lines that separate sections.
    qsizetype at = end;
    while (at > s + 1 && m_lines[at - 1].raw.trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Line &line : m_lines) {
        out += line.raw;
        out += "\r\n";
    }
    return out;
}

bool IniFile::save(const QString &path, QString *reason) const
{
    return TextFile::writeBytes(path, toBytes(), reason);
}
