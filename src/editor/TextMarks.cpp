/*
 * Marks byte ranges of the Scintilla text with editor indicators. Addresses get two indicators
 * over the same range (blue text and a blue underline), and non-ASCII characters that StorableText
 * rejects get a red squiggle. rescanAll clears all three indicators over the whole text once,
 * empties m_named and scans every line without clearing line by line. scanLines clears each line's
 * marks before marking it again. m_named collects every unstorable character already reported, so
 * each scan returns only characters not returned since the last rescanAll. Fill positions are byte
 * offsets built from UTF-8 widths, and ranges() reads the marked runs back.
 */
#include "TextMarks.h"

#include "DBAdvMemo.h"
#include "StorableText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Indicator numbers shared by the constructor, the clears, the fills and ranges().
constexpr int kAddressText = 8;
constexpr int kAddressLine = 9;
constexpr int kUnstorable = 11;

const QRegularExpression &addressPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:\b(?:https?|ftp|file)://|\bwww\.|\bmailto:)[^\s"'<>()]+|\b[\w.+-]+@[\w-]+(?:\.[\w-]+)+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Every address holds "@", "://", "www." or "mailto:"; most lines of SQL hold none, and one pass
// over the line is far cheaper than the pattern.
bool mayHoldAddress(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Each test looks only at neighbours that exist: "://" needs two characters after the
        // colon, and "mailto" needs six before it. For example, in "mailto:x" the colon is at i =
        // 6 and mid(0, 6) is "mailto".
        const char16_t c = text[i].unicode();
        if (c == u'@')
            return true;
        if (c == u':' && ((i + 2 < n && text[i + 1] == u'/' && text[i + 2] == u'/')
                          || (i >= 6 && text.mid(i - 6, 6).compare(u"mailto", Qt::CaseInsensitive) == 0)))
            return true;
        if (c == u'.' && i >= 3 && text.mid(i - 3, 3).compare(u"www", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Bytes of a character in UTF-8, the editor's own encoding.
long utf8Width(char16_t c, bool pair)
{
    // A surrogate pair is 4 bytes; otherwise the width follows the code unit. For example, 'a' is
    // 1 byte, 'ä' (0xE4) is 2 and '€' (0x20AC) is 3.
    return pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

} // namespace

// Styles and colours are set on the three indicators once; fills made later only choose the
// indicator and the range.
TextMarks::TextMarks(DBAdvMemo *editor)
    : m_editor(editor)
{
    // Web and mail addresses: blue text and a blue underline.
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kAddressText, QsciScintillaBase::INDIC_TEXTFORE);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kAddressText, QColor(Qt::blue));
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kAddressLine, QsciScintillaBase::INDIC_PLAIN);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kAddressLine, QColor(Qt::blue));
    // Characters that will be stored as "?".
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kUnstorable, QsciScintillaBase::INDIC_SQUIGGLE);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kUnstorable, QColor(Qt::red));
}

QStringList TextMarks::rescanAll()
{
    // With m_named empty, every unstorable character in the text counts as new and is returned
    // again.
    m_named.clear();
    // One clear over the whole text instead of three per line: a statement of megabytes has
    // hundreds of thousands of lines.
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (int indicator : {kAddressText, kAddressLine, kUnstorable}) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
        // INDICATORCLEARRANGE acts on the indicator chosen by SETINDICATORCURRENT, so each clear
        // is preceded by its own selection.
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
    }
    // false: the whole text was just cleared, so per-line clears would repeat that work.
    return scanLines(0, m_editor->lines() - 1, false);
}

QStringList TextMarks::scanLines(int firstLine, int lastLine)
{
    return scanLines(firstLine, lastLine, true);
}

QStringList TextMarks::scanLines(int firstLine, int lastLine, bool clearFirst)
{
    // lastLine is clamped to the last line and firstLine to 0 below; an empty or inverted range
    // marks nothing and returns an empty list.
    lastLine = qMin(lastLine, m_editor->lines() - 1);
    QStringList fresh;
    for (int line = qMax(firstLine, 0); line <= lastLine; ++line) {
        const QString text = m_editor->lineText(line);
        // Byte position of the line's first character; every fill on the line is offset from it.
        const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        if (clearFirst) {
            // The line end position excludes the line break, so only the line's own text is
            // cleared.
            const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
            for (int indicator : {kAddressText, kAddressLine, kUnstorable}) {
                m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
                m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, start, end - start);
            }
        }
        markAddresses(text, start);
        // Duplicates within this scan and characters named earlier are dropped; the rest keep
        // their order of first appearance.
        for (const QString &character : markUnstorable(text, start)) {
            if (!m_named.contains(character) && !fresh.contains(character))
                fresh << character;
        }
    }
    m_named += fresh;
    return fresh;
}

void TextMarks::markAddresses(const QString &text, long lineStart)
{
    if (!mayHoldAddress(text))
        return;
    auto it = addressPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const long from = lineStart + text.left(m.capturedStart()).toUtf8().size();
        const long length = m.captured().toUtf8().size();
        for (int indicator : {kAddressText, kAddressLine}) {
            m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, indicator);
            m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, from, length);
        }
    }
}

QStringList TextMarks::markUnstorable(const QString &text, long lineStart)
{
    QStringList found;
    // Plain ASCII is always storable.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return found;
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kUnstorable);
    long position = lineStart;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character; a high surrogate in the last position is
        // taken alone.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, width);
        const long bytes = utf8Width(text.at(i).unicode(), width == 2);
        // ASCII characters are never passed to StorableText.
        if (text.at(i).unicode() >= 0x80 && !StorableText::isStorable(character)) {
            m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, position, bytes);
            found << character.toString();
        }
        // The position advances for every character, marked or not, so later fills stay on the
        // right bytes.
        position += bytes;
        i += width;
    }
    return found;
}

// INDICATOREND gives the end of the run that holds pos, whether the indicator is set there or not;
// VALUEAT tells which. For a 20-byte text marked on bytes 5–9, the runs are [0,5), [5,10) and
// [10,20), and only {5, 5} is returned.
QList<QPair<int, int>> TextMarks::ranges(int indicator) const
{
    QList<QPair<int, int>> found;
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    long pos = 0;
    while (pos < length) {
        const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, pos);
        if (m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, pos))
            found.append({int(pos), int(end - pos)});
        // No progress ends the walk instead of looping.
        if (end <= pos)
            break;
        pos = end;
    }
    return found;
}

QList<QPair<int, int>> TextMarks::addressRanges() const
{
    // Addresses fill both address indicators over the same range, so the text indicator alone is
    // enough.
    return ranges(kAddressText);
}

QList<QPair<int, int>> TextMarks::unstorableRanges() const
{
    return ranges(kUnstorable);
}
