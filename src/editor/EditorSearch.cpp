/*
 * Drives Scintilla's target search for the find and replace dialogs. Every search goes through
 * searchIn, which sets the flags and the target range and returns where the hit starts; callers
 * then read the hit's bounds back from the target. Positions are byte offsets into the document,
 * so each needle is converted with toUtf8 first. Occurrence highlights use indicator kOccurrence,
 * styled once in the constructor. Replace-all runs as one user change and one undo action.
 */
#include "EditorSearch.h"

#include "DBAdvMemo.h"

namespace {

// The indicator slot for occurrence highlights. Highlighting and clearing both select it before
// they fill or clear a range.
constexpr int kOccurrence = 10;

int searchFlags(EditorSearch::Options options)
{
    int flags = 0;
    if (options.matchCase)
        flags |= QsciScintillaBase::SCFIND_MATCHCASE;
    if (options.wholeWord)
        flags |= QsciScintillaBase::SCFIND_WHOLEWORD;
    if (options.regex)
        flags |= QsciScintillaBase::SCFIND_REGEXP | QsciScintillaBase::SCFIND_CXX11REGEX;
    return flags;
}

} // namespace

EditorSearch::EditorSearch(DBAdvMemo *editor)
    : m_editor(editor)
{
    // A translucent box (alpha 110 of 255) drawn under the text, so highlighted text stays
    // readable.
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kOccurrence, QsciScintillaBase::INDIC_STRAIGHTBOX);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kOccurrence, QColor(0xFF, 0xC0, 0x00));
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kOccurrence, 110);
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kOccurrence, 1);
}

long EditorSearch::searchIn(const QByteArray &needle, Options options, long start, long end) const
{
    // A backward target (start after end) makes Scintilla search upwards.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, searchFlags(options));
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, start);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, end);
    return m_editor->SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, needle.size(), needle.constData());
}

int EditorSearch::highlightOccurrences(const QString &text, Options options)
{
    clearOccurrenceHighlights();
    if (text.isEmpty())
        return 0;
    const QByteArray needle = text.toUtf8();
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    int found = 0;
    long pos = 0;
    // Each round searches from the end of the last hit. Example: "ab" in "abab" (length 4) hits
    // 0..2, then 2..4, then fails on [4,4), which gives 2. An empty hit moves one byte on, so the
    // loop always ends.
    while (pos <= length) {
        if (searchIn(needle, options, pos, length) < 0)
            break;
        const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_GETTARGETSTART);
        const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        // Empty hits, which only expressions produce, are neither marked nor counted.
        if (end > start) {
            m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kOccurrence);
            m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, start, end - start);
            ++found;
        }
        pos = end > start ? end : start + 1;
    }
    return found;
}

void EditorSearch::clearOccurrenceHighlights()
{
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kOccurrence);
    // Clears the indicator over the whole document, whatever was marked before.
    m_editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                            m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

bool EditorSearch::findAndSelect(const QString &text, Options options, bool forward, long from)
{
    if (text.isEmpty())
        return false;
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Keeps `from` inside the document: -5 becomes 0, and anything past the end becomes the
    // length.
    from = qBound(0L, from, length);
    // Upwards, the target runs from `from` back to 0, so the hit nearest before `from` is found.
    if (searchIn(text.toUtf8(), options, from, forward ? length : 0L) < 0)
        return false;
    const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_GETTARGETSTART);
    const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
    // Selects the hit and scrolls it into view.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    return true;
}

bool EditorSearch::selectionIsHit(const QString &text, Options options) const
{
    const long selStart = m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long selEnd = m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    if (text.isEmpty() || selEnd <= selStart)
        return false;
    // Searches only inside the selection, and the hit must cover it exactly. Example: selection
    // "abc" with needle "ab" starts at selStart but ends before selEnd, which gives false.
    return searchIn(text.toUtf8(), options, selStart, selEnd) == selStart
           && m_editor->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND) == selEnd;
}

int EditorSearch::replaceAllHits(const QString &text, const QString &with, Options options)
{
    if (text.isEmpty())
        return 0;
    const QByteArray needle = text.toUtf8();
    // Without any hit, no edit state is asked for and 0 is returned.
    if (searchIn(needle, options, 0, m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)) < 0)
        return 0;
    UserChange change(m_editor);
    // Refused edit state returns -1 before any text changes.
    if (!change.allowed())
        return -1;
    int line = 0;
    int index = 0;
    // The caret is saved as line and index and restored afterwards, because the replacements move
    // it.
    m_editor->getCursorPosition(&line, &index);
    // Groups all the replacements into one undo step.
    m_editor->beginUndoAction();
    int count = 0;
    replaceEveryHit(needle, with.toUtf8(), options, &count);
    m_editor->endUndoAction();
    m_editor->setCursorPosition(line, index);
    return count;
}

void EditorSearch::replaceEveryHit(const QByteArray &needle, const QByteArray &replacement, Options options,
                                   int *count)
{
    long pos = 0;
    for (;;) {
        // The length is read again each round because every replacement changes it.
        const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        if (pos > length || searchIn(needle, options, pos, length) < 0)
            break;
        const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_GETTARGETSTART);
        const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        // After the replacement, the target covers the new text, and the search goes on from its
        // end, so inserted text is not searched again. Example: replacing "a" with "aa" in "a"
        // leaves pos at 2, equal to the length, and stops after one replacement.
        m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, replacement.size(), replacement.constData());
        ++*count;
        // An empty hit (possible with expressions) must still move the search on.
        pos = m_editor->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND) + (end == start ? 1 : 0);
    }
}
