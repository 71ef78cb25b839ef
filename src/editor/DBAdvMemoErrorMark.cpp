/*
 * Shows an error place in a QScintilla editor. show() clamps the line and column to the text and
 * picks the word there, or one character, as the range. It then sets a margin marker on the line,
 * draws a squiggle indicator over the range in bytes, moves the caret there and scrolls it into
 * view. The constructor connects clear() to textChanged, so any edit removes both; the editor owns
 * the object as its parent.
 */
#include "DBAdvMemoErrorMark.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

namespace {

// Must match the editor's picture margin, because the constructor adds this marker's bit to that
// margin's mask.
constexpr int kMarkerMargin = 1; // DBAdvMemo's picture margin

// Letters, digits, '_' and '$' count as word characters for the underline.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

ErrorMark::ErrorMark(QsciScintilla *editor)
    : QObject(editor)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("ErrorMark"));
    m_editor->markerDefine(QsciScintilla::RightTriangle, Marker);
    m_editor->setMarkerBackgroundColor(QColor(200, 0, 0), Marker);
    m_editor->setMarkerForegroundColor(QColor(128, 0, 0), Marker);
    // ORing in the bit keeps the margin's existing markers visible.
    m_editor->setMarginMarkerMask(kMarkerMargin, m_editor->marginMarkerMask(kMarkerMargin) | (1 << Marker));
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, Indicator, QsciScintillaBase::INDIC_SQUIGGLE);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, Indicator, QColor(Qt::red));
    // Any change of the text (typing, another statement) makes the old place meaningless.
    connect(m_editor, &QsciScintilla::textChanged, this, &ErrorMark::clear);
}

void ErrorMark::show(int line, int column)
{
    clear();
    const int lines = m_editor->lines();
    if (lines <= 0)
        return;
    line = qBound(0, line, lines - 1);
    QString text = m_editor->text(line);
    // Line breaks are removed so the column and the underline stay within the visible text.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    column = qBound(0, column, int(text.size()));
    // The wavy line covers the word at the place; at a line's end or a lone sign, one character
    // (the last one of the line when the place lies behind it).
    int from = column;
    int to = column;
    while (to < text.size() && isWordChar(text[to]))
        ++to;
    // Worked example: in "ab cd" with column 5, from steps back to 4 and then over 'c' to 3, so
    // the underline covers "cd", 3..5.
    if (to == from) {
        if (from < text.size())
            to = from + 1;
        else if (from > 0) {
            from = from - 1;
            while (from > 0 && isWordChar(text[from]) && isWordChar(text[from - 1]))
                --from;
            to = column;
        }
    }
    const int lineStart = int(m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    // UTF-16 columns become UTF-8 byte counts, because Scintilla positions count bytes.
    m_start = lineStart + int(text.left(from).toUtf8().size());
    m_length = int(text.mid(from, to - from).toUtf8().size());
    m_line = line;
    m_editor->markerAdd(line, Marker);
    // An empty line gives length 0, so only the marker is set.
    if (m_length > 0) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, Indicator);
        m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, m_start, m_length);
    }
    // The caret goes to the clamped column itself, not to the start of the underline.
    const int caret = lineStart + int(text.left(column).toUtf8().size());
    m_editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret);
    m_editor->ensureLineVisible(line);
}

void ErrorMark::clear()
{
    // When nothing is shown this returns at once, so textChanged does no work on each keystroke.
    if (m_line < 0)
        return;
    m_editor->markerDeleteAll(Marker);
    const int length = int(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, Indicator);
    // Clears the indicator over the whole document rather than the stored range, since edits may
    // have moved it.
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, length);
    m_line = -1;
    m_start = 0;
    m_length = 0;
}
