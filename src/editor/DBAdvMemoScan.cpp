// DBAdvMemo: scans of the text's lines, kept up to date as lines change: web and mail addresses,
// and characters that the stored code page cannot hold.
#include "DBAdvMemo.h"

#include "StorableText.h"

#include <QRegularExpression>

namespace {

// Three indicator numbers: the address text colour, the address underline, and unstorable
// characters. scanLines clears and refills all three per line.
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

} // namespace

void DBAdvMemo::defineScanIndicators()
{
    // Web and mail addresses: blue text and a blue underline.
    SendScintilla(SCI_INDICSETSTYLE, kAddressText, INDIC_TEXTFORE);
    // An address needs two indicators because one colours the text and the other draws the
    // underline.
    SendScintilla(SCI_INDICSETFORE, kAddressText, QColor(Qt::blue));
    SendScintilla(SCI_INDICSETSTYLE, kAddressLine, INDIC_PLAIN);
    SendScintilla(SCI_INDICSETFORE, kAddressLine, QColor(Qt::blue));
    // Characters that will be stored as "?": a red wavy underline.
    SendScintilla(SCI_INDICSETSTYLE, kUnstorable, INDIC_SQUIGGLE);
    SendScintilla(SCI_INDICSETFORE, kUnstorable, QColor(Qt::red));
}

QString DBAdvMemo::lineText(int line) const
{
    QString text = QsciScintilla::text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

void DBAdvMemo::rescanAll()
{
    // Clearing the named list first means every unstorable character in the whole text is reported
    // again.
    m_namedUnstorable.clear();
    scanLines(0, QsciScintilla::lines() - 1);
}

void DBAdvMemo::scanLines(int firstLine, int lastLine)
{
    // The range is clamped to existing lines, so a reversed or out-of-range request scans nothing.
    lastLine = qMin(lastLine, QsciScintilla::lines() - 1);
    QStringList fresh;
    for (int line = qMax(firstLine, 0); line <= lastLine; ++line) {
        const QString text = lineText(line);
        const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
        const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
        // The line's old indicators are cleared first, so a removed address or a replaced
        // character loses its mark.
        for (int indicator : {kAddressText, kAddressLine, kUnstorable}) {
            SendScintilla(SCI_SETINDICATORCURRENT, indicator);
            SendScintilla(SCI_INDICATORCLEARRANGE, start, end - start);
        }
        markAddresses(text, start);
        for (const QString &character : markUnstorable(text, start)) {
            // Each character is reported once: only if it was neither named before nor already
            // found in this pass.
            if (!m_namedUnstorable.contains(character) && !fresh.contains(character))
                fresh << character;
        }
    }
    if (fresh.isEmpty())
        return;
    m_namedUnstorable += fresh;
    // The signal carries only the new characters and is not emitted when there are none.
    Q_EMIT unstorableCharactersEntered(fresh);
}

void DBAdvMemo::markAddresses(const QString &text, long lineStart)
{
    auto it = addressPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Match offsets are UTF-16 indices, but indicator positions are UTF-8 bytes, so the prefix
        // is converted. For example, a match after "ü " starts 3 bytes into the line, not 2.
        const long from = lineStart + text.left(m.capturedStart()).toUtf8().size();
        const long length = m.captured().toUtf8().size();
        for (int indicator : {kAddressText, kAddressLine}) {
            SendScintilla(SCI_SETINDICATORCURRENT, indicator);
            SendScintilla(SCI_INDICATORFILLRANGE, from, length);
        }
    }
}

QStringList DBAdvMemo::markUnstorable(const QString &text, long lineStart)
{
    QStringList found;
    SendScintilla(SCI_SETINDICATORCURRENT, kUnstorable);
    long position = lineStart;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so it is tested and marked whole; a high
        // surrogate in the last unit is taken alone.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, width);
        const long bytes = character.toUtf8().size();
        if (!StorableText::isStorable(character)) {
            SendScintilla(SCI_INDICATORFILLRANGE, position, bytes);
            found << character.toString();
        }
        position += bytes;
        i += width;
    }
    return found;
}

QList<QPair<int, int>> DBAdvMemo::indicatorRanges(int indicator) const
{
    QList<QPair<int, int>> ranges;
    const long length = SendScintilla(SCI_GETLENGTH);
    long pos = 0;
    while (pos < length) {
        // The text is walked run by run: SCI_INDICATOREND gives where the current value ends, and
        // runs with a nonzero value are kept as (start, length) in bytes.
        const long end = SendScintilla(SCI_INDICATOREND, indicator, pos);
        if (SendScintilla(SCI_INDICATORVALUEAT, indicator, pos))
            ranges.append({int(pos), int(end - pos)});
        // Stops if the end does not advance, which keeps the loop finite.
        if (end <= pos)
            break;
        pos = end;
    }
    return ranges;
}

QList<QPair<int, int>> DBAdvMemo::addressRanges() const
{
    return indicatorRanges(kAddressText);
}

QList<QPair<int, int>> DBAdvMemo::unstorableRanges() const
{
    return indicatorRanges(kUnstorable);
}
