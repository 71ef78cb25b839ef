// DBAdvMemo: searching for the find and replace dialogs (Scintilla's target search, byte positions).
#include "DBAdvMemo.h"

namespace {

// The indicator number for highlighted hits; clearOccurrenceHighlights wipes it over the whole
// text.
constexpr int kOccurrence = 10;

int searchFlags(DBAdvMemo::SearchOptions options)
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

int DBAdvMemo::highlightOccurrences(const QString &text, SearchOptions options)
{
    // Old highlights are cleared even for an empty needle, so an empty search leaves none.
    clearOccurrenceHighlights();
    if (text.isEmpty())
        return 0;
    const QByteArray needle = text.toUtf8();
    const long length = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_SETSEARCHFLAGS, searchFlags(options));
    int found = 0;
    long pos = 0;
    // Each search runs from pos to the end and resumes at the hit's end, or one byte past an empty
    // hit. For example, an expression matching empty at 0 moves on to 1 instead of repeating.
    while (pos <= length) {
        SendScintilla(SCI_SETTARGETSTART, pos);
        SendScintilla(SCI_SETTARGETEND, length);
        if (SendScintilla(SCI_SEARCHINTARGET, needle.size(), needle.constData()) < 0)
            break;
        const long start = SendScintilla(SCI_GETTARGETSTART);
        const long end = SendScintilla(SCI_GETTARGETEND);
        // Empty hits are neither highlighted nor counted.
        if (end > start) {
            SendScintilla(SCI_SETINDICATORCURRENT, kOccurrence);
            SendScintilla(SCI_INDICATORFILLRANGE, start, end - start);
            ++found;
        }
        pos = end > start ? end : start + 1;
    }
    return found;
}

void DBAdvMemo::clearOccurrenceHighlights()
{
    SendScintilla(SCI_SETINDICATORCURRENT, kOccurrence);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0UL, SendScintilla(SCI_GETLENGTH));
}

bool DBAdvMemo::findAndSelect(const QString &text, SearchOptions options, bool forward, long from)
{
    if (text.isEmpty())
        return false;
    const QByteArray needle = text.toUtf8();
    const long length = SendScintilla(SCI_GETLENGTH);
    // from is a byte position, clamped into the text.
    from = qBound(0L, from, length);
    SendScintilla(SCI_SETSEARCHFLAGS, searchFlags(options));
    // A backward target (start after end) makes Scintilla search upwards.
    SendScintilla(SCI_SETTARGETSTART, from);
    SendScintilla(SCI_SETTARGETEND, forward ? length : 0L);
    if (SendScintilla(SCI_SEARCHINTARGET, needle.size(), needle.constData()) < 0)
        return false;
    const long start = SendScintilla(SCI_GETTARGETSTART);
    const long end = SendScintilla(SCI_GETTARGETEND);
    // The hit is selected with the caret at its end and scrolled into view.
    SendScintilla(SCI_SETSEL, start, end);
    SendScintilla(SCI_SCROLLCARET);
    return true;
}

bool DBAdvMemo::selectionIsHit(const QString &text, SearchOptions options) const
{
    const long selStart = SendScintilla(SCI_GETSELECTIONSTART);
    const long selEnd = SendScintilla(SCI_GETSELECTIONEND);
    if (text.isEmpty() || selEnd <= selStart)
        return false;
    const QByteArray needle = text.toUtf8();
    SendScintilla(SCI_SETSEARCHFLAGS, searchFlags(options));
    SendScintilla(SCI_SETTARGETSTART, selStart);
    SendScintilla(SCI_SETTARGETEND, selEnd);
    // True only when a search confined to the selection finds a hit that starts and ends exactly
    // at the selection's bounds.
    return SendScintilla(SCI_SEARCHINTARGET, needle.size(), needle.constData()) == selStart
           && SendScintilla(SCI_GETTARGETEND) == selEnd;
}

int DBAdvMemo::replaceAllHits(const QString &text, const QString &with, SearchOptions options)
{
    if (text.isEmpty())
        return 0;
    const QByteArray needle = text.toUtf8();
    const QByteArray replacement = with.toUtf8();
    const int flags = searchFlags(options);
    SendScintilla(SCI_SETSEARCHFLAGS, flags);
    SendScintilla(SCI_SETTARGETSTART, 0UL);
    SendScintilla(SCI_SETTARGETEND, SendScintilla(SCI_GETLENGTH));
    // A first search checks for any hit before asking to edit. No hits returns 0 without asking,
    // and a refusal returns -1.
    if (SendScintilla(SCI_SEARCHINTARGET, needle.size(), needle.constData()) < 0)
        return 0;
    if (!beginUserChange())
        return -1;
    int line = 0;
    int index = 0;
    // The caret's line and index are put back afterwards, so it stays at the same line and column
    // while the text around it changes.
    getCursorPosition(&line, &index);
    // All replacements form one undo step.
    beginUndoAction();
    int count = 0;
    long pos = 0;
    for (;;) {
        // The length is read again each round because every replacement changes it.
        const long length = SendScintilla(SCI_GETLENGTH);
        SendScintilla(SCI_SETSEARCHFLAGS, flags);
        SendScintilla(SCI_SETTARGETSTART, pos);
        SendScintilla(SCI_SETTARGETEND, length);
        if (pos > length || SendScintilla(SCI_SEARCHINTARGET, needle.size(), needle.constData()) < 0)
            break;
        const long start = SendScintilla(SCI_GETTARGETSTART);
        const long end = SendScintilla(SCI_GETTARGETEND);
        // The replacement is inserted as given, with no group substitution. Resuming at the new
        // target end skips the inserted text, so a replacement that contains the needle is not
        // replaced again.
        SendScintilla(SCI_REPLACETARGET, replacement.size(), replacement.constData());
        ++count;
        // An empty hit (possible with expressions) must still move the search on.
        pos = SendScintilla(SCI_GETTARGETEND) + (end == start ? 1 : 0);
    }
    endUndoAction();
    setCursorPosition(line, index);
    endUserChange();
    return count;
}
