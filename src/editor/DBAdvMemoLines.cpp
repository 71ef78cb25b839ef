// DBAdvMemo: lines, loading, change marks, markers, folding, font and completion.
#include "DBAdvMemo.h"

#include "TextFile.h"

#include <Qsci/qscilexer.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Marker numbers 0 to 3 are the line pictures, and this mask selects their bits in a line's marker
// set. For example, a line with pictures 1 and 3 gives 0b1010 under the mask, whatever other
// markers it carries.
constexpr int kPictureMask = 0x0F;
// The margin number that setFolding draws the fold tree into.
constexpr int kFoldMargin = 3;

// The system's fixed-pitch face, or the first monospaced face installed.
QFont fixedPitchFallback(int pointSize)
{
    // Candidates are tried in order: the system fixed font, then a generic monospace hint, then
    // named faces. The first one that QFontInfo reports as fixed pitch at the asked size wins.
    QList<QFont> candidates{QFontDatabase::systemFont(QFontDatabase::FixedFont)};
    QFont hinted(QStringLiteral("monospace"));
    hinted.setStyleHint(QFont::Monospace);
    hinted.setFixedPitch(true);
    candidates << hinted;
    for (const char *name : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Noto Sans Mono", "Courier New"})
        candidates << QFont(QString::fromLatin1(name));
    for (QFont font : candidates) {
        font.setPointSize(pointSize);
        if (QFontInfo(font).fixedPitch())
            return font;
    }
    // When no candidate resolves to fixed pitch, the system fixed font is still returned at the
    // asked size.
    candidates.first().setPointSize(pointSize);
    return candidates.first();
}

} // namespace

QStringList DBAdvMemo::textLines() const
{
    // Every line the editor shows, the empty one after a final break included; an empty editor has none.
    const QString whole = text();
    // Checked first because splitting an empty string would give one empty line instead of none.
    if (whole.isEmpty())
        return {};
    // "\r\n" comes first in the alternation, so a Windows break counts as one break, not two. For
    // example, "a\r\nb\n" gives a, b and an empty last line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return whole.split(breaks);
}

QString DBAdvMemo::lineText(int line) const
{
    // QsciScintilla::text(line) keeps the line's break, and the loop strips any mix of trailing \r
    // and \n.
    QString text = QsciScintilla::text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

int DBAdvMemo::caretLine() const
{
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    return line;
}

void DBAdvMemo::replaceWholeText(const QStringList &lines)
{
    // Markers stay by line number; Scintilla would merge them onto line 0 when the text goes.
    const QList<int> marked = markerLines();
    // Only the picture bits (0 to 3) are saved per marked line; other markers on that line are not
    // part of this save.
    QList<int> pictures;
    for (int line : marked)
        pictures << int(SendScintilla(SCI_MARKERGET, line) & kPictureMask);
    {
        // m_loading is set only around setText, so the marker restore and rescans below run with
        // it cleared.
        ProgrammaticEdit edit(this);
        m_loading = true;
        // The lines are joined with "\r\n", so after a replace the buffer uses Windows breaks
        // throughout.
        QsciScintilla::setText(lines.join(QStringLiteral("\r\n")));
        m_loading = false;
    }
    // All pictures are cleared, then put back on their saved line numbers rather than wherever
    // setText left them.
    removeAllMarkers();
    const int count = QsciScintilla::lines();
    for (int i = 0; i < marked.size(); ++i) {
        // A saved line past the new text's end is dropped, not clamped to the last line.
        if (marked.at(i) >= count)
            continue;
        // Only the lowest set picture bit is restored, matching the one-picture-per-line rule of
        // addMarker. For example, a saved value of 6 (pictures 1 and 2) restores picture 1 only.
        for (int bit = 0; bit < 4; ++bit) {
            if (pictures.at(i) & (1 << bit)) {
                markerAdd(marked.at(i), bit);
                break;
            }
        }
    }
    clearChangeMarks();
    nameUnstorable(m_marks.rescanAll());
}

void DBAdvMemo::clearAllText()
{
    // Pending completion is stopped and any open list is closed before the text disappears under
    // it.
    m_completionTimer->stop();
    cancelList();
    removeAllMarkers();
    // Unlike replaceWholeText, this also removes bookmarks, so nothing marks the empty editor.
    markerDeleteAll(BookmarkMarker);
    {
        ProgrammaticEdit edit(this);
        m_loading = true;
        QsciScintilla::setText(QString());
        m_loading = false;
    }
    clearChangeMarks();
    nameUnstorable(m_marks.rescanAll());
    setCursorPosition(0, 0);
    // Scrolls back to the first line and column 0, so the empty editor is shown from its start.
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0UL);
    SendScintilla(SCI_SETXOFFSET, 0UL);
}

bool DBAdvMemo::loadFile(const QString &path, QString *error)
{
    m_completionTimer->stop();
    cancelList();
    setCursorPosition(0, 0);
    // The undo buffer is emptied both before and after the replace, so neither the old text nor
    // the load itself can be undone.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    const Result<QByteArray> bytes = TextFile::readBytes(path);
    // On a read failure the current text stays as it is, and error is written only when a pointer
    // is given.
    if (!bytes) {
        if (error)
            *error = bytes.error();
        return false;
    }
    QStringList lines = TextFile::splitLines(TextFile::decode(*bytes));
    // Each tab becomes four spaces regardless of its column. For example, "a\tb" becomes "a    b".
    for (QString &line : lines)
        line.replace(QLatin1Char('\t'), QStringLiteral("    "));
    // Old bookmarks are removed here, while picture markers are carried over by line number inside
    // replaceWholeText.
    markerDeleteAll(BookmarkMarker);
    replaceWholeText(lines);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setCursorPosition(0, 0);
    SendScintilla(SCI_SETXOFFSET, 0UL);
    clearChangeMarks();
    foldPass();
    return true;
}

void DBAdvMemo::trimTrailingBlanks()
{
    ProgrammaticEdit edit(this);
    // The undo group opens only at the first line that needs trimming, so text with nothing to
    // trim adds no empty undo step.
    bool grouped = false;
    for (int line = QsciScintilla::lines() - 1; line >= 0; --line) {
        const QString text = lineText(line);
        int keep = int(text.size());
        // Any code unit up to 32 counts as blank, which covers space, tab and other control
        // characters.
        while (keep > 0 && text.at(keep - 1).unicode() <= 32)
            --keep;
        if (keep == text.size())
            continue;
        if (!grouped) {
            beginUndoAction();
            grouped = true;
        }
        // Scintilla positions are UTF-8 bytes, so the kept prefix is measured in bytes. For
        // example, "äb  " keeps 2 characters but 3 bytes, so the cut starts 3 bytes into the line.
        const long start = SendScintilla(SCI_POSITIONFROMLINE, line) + text.left(keep).toUtf8().size();
        SendScintilla(SCI_SETTARGETSTART, start);
        SendScintilla(SCI_SETTARGETEND, SendScintilla(SCI_GETLINEENDPOSITION, line));
        // Replaces everything from the cut to the line end, before the break, with nothing.
        SendScintilla(SCI_REPLACETARGET, 0UL, "");
    }
    if (grouped)
        endUndoAction();
}

// --- change marks ----------------------------------------------------------------------------

void DBAdvMemo::markLines(int first, int last)
{
    // The range is inclusive and stops at the last line. A line loses its saved mark and gains a
    // changed mark only if it lacks one, so repeated calls add no duplicates.
    for (int line = first; line <= last && line < QsciScintilla::lines(); ++line) {
        const unsigned mask = unsigned(markersAtLine(line));
        if (mask & (1u << SavedMarker))
            markerDelete(line, SavedMarker);
        if (!(mask & (1u << ChangedMarker)))
            markerAdd(line, ChangedMarker);
    }
}

void DBAdvMemo::clearChangeMarks()
{
    markerDeleteAll(ChangedMarker);
    markerDeleteAll(SavedMarker);
}

void DBAdvMemo::markChangesSaved()
{
    // Every changed mark becomes a saved mark, so changeMark reports Saved for those lines until
    // markLines touches them again.
    int line = markerFindNext(0, 1 << ChangedMarker);
    while (line >= 0) {
        markerDelete(line, ChangedMarker);
        markerAdd(line, SavedMarker);
        line = markerFindNext(line + 1, 1 << ChangedMarker);
    }
}

DBAdvMemo::ChangeMark DBAdvMemo::changeMark(int line) const
{
    // Changed wins if a line carries both marks.
    const unsigned mask = unsigned(markersAtLine(line));
    if (mask & (1u << ChangedMarker))
        return ChangeMark::Changed;
    if (mask & (1u << SavedMarker))
        return ChangeMark::Saved;
    return ChangeMark::Unchanged;
}

// --- markers and bookmarks -----------------------------------------------------------------

void DBAdvMemo::addMarker(int line, int picture)
{
    // Rejects lines outside the text, pictures outside 0 to 3, and lines that already carry any
    // picture, so this path leaves at most one picture per line.
    if (line < 0 || line >= QsciScintilla::lines() || picture < 0 || picture > 3 || hasMarker(line))
        return;
    markerAdd(line, picture);
}

void DBAdvMemo::removeAllMarkers()
{
    for (int picture = 0; picture < 4; ++picture)
        markerDeleteAll(picture);
}

bool DBAdvMemo::hasMarker(int line) const
{
    return (markersAtLine(line) & kPictureMask) != 0;
}

QList<int> DBAdvMemo::markerLines() const
{
    QList<int> lines;
    // Returns the lines carrying any picture, in ascending order.
    int line = markerFindNext(0, kPictureMask);
    while (line >= 0) {
        lines << line;
        line = markerFindNext(line + 1, kPictureMask);
    }
    return lines;
}

void DBAdvMemo::toggleBookmark(int line)
{
    if (line < 0 || line >= QsciScintilla::lines())
        return;
    if (hasBookmark(line))
        markerDelete(line, BookmarkMarker);
    else
        markerAdd(line, BookmarkMarker);
}

bool DBAdvMemo::hasBookmark(int line) const
{
    return (markersAtLine(line) & (1 << BookmarkMarker)) != 0;
}

// --- folding -------------------------------------------------------------------------------

void DBAdvMemo::setAutoCodeFolding()
{
    setFolding(BoxedTreeFoldStyle, kFoldMargin);
    foldPass();
}

void DBAdvMemo::foldPass()
{
    // Fold regions come from the lexer's fold levels; restyling builds them. Nothing is collapsed here:
    // the highlighting scheme defines no regions, so the text and its display stay as they are.
    recolor();
}

// --- font, lexer, completion, correction ------------------------------------------------------

void DBAdvMemo::setEditorFont(const QString &family, int pointSize)
{
    // The requested face is kept only if Qt resolves it to the same family name (ignoring case)
    // and it is fixed pitch.
    QFont font(family);
    font.setPointSize(pointSize);
    const QFontInfo info(font);
    if (info.family().compare(family, Qt::CaseInsensitive) != 0 || !info.fixedPitch()) {
        // A missing face (Fixedsys exists only on some systems) would give a proportional font.
        font = fixedPitchFallback(pointSize);
    }
    // m_font is what applyFontToLexer copies into the lexer styles, so it is set before that call.
    m_font = font;
    QsciScintilla::setFont(font);
    applyFontToLexer();
    applyMarginLook();
}

void DBAdvMemo::setLexer(QsciLexer *lexer)
{
    // The new lexer takes the editor's font and margin look at once; otherwise its own style fonts
    // would show.
    QsciScintilla::setLexer(lexer);
    applyFontToLexer();
    applyMarginLook();
}

void DBAdvMemo::applyFontToLexer()
{
    QsciLexer *scheme = lexer();
    if (!scheme)
        return;
    scheme->setDefaultFont(m_font);
    // Styles 0 to 127 are tried, and a style with no description is taken as unused and skipped.
    for (int style = 0; style < 128; ++style) {
        if (scheme->description(style).isEmpty())
            continue;
        // Keep the scheme's weight and slant, take the editor's face and size.
        const QFont current = scheme->font(style);
        QFont font = m_font;
        font.setBold(current.bold());
        font.setItalic(current.italic());
        font.setUnderline(current.underline());
        scheme->setFont(font, style);
    }
}

void DBAdvMemo::showCompletionList()
{
    if (m_completionEntries.isEmpty())
        return;
    const long pos = SendScintilla(SCI_GETCURRENTPOS);
    // The typed part of the word is pos - wordStart bytes, which the list uses for matching and
    // replacing. For example, with the caret after "SEL" it is 3.
    const long wordStart = SendScintilla(SCI_WORDSTARTPOSITION, pos, 1L);
    // The entries are joined by newlines, so the newline is the separator. The custom order shows
    // entries in the order given, and case is ignored when matching.
    SendScintilla(SCI_AUTOCSETSEPARATOR, '\n');
    SendScintilla(SCI_AUTOCSETTYPESEPARATOR, 0x1E);
    SendScintilla(SCI_AUTOCSETORDER, SC_ORDER_CUSTOM);
    SendScintilla(SCI_AUTOCSETIGNORECASE, 1UL);
    SendScintilla(SCI_AUTOCSETDROPRESTOFWORD, 0UL);
    SendScintilla(SCI_AUTOCSHOW, pos - wordStart, m_completionEntries.join(QLatin1Char('\n')).toUtf8().constData());
    // After showing, the popup list is found among the editor's child QListWidgets and given a
    // small fixed font.
    QFont listFont(QStringLiteral("Tahoma"));
    listFont.setPixelSize(11);
    const auto lists = findChildren<QListWidget *>();
    for (QListWidget *list : lists)
        list->setFont(listFont);
}

void DBAdvMemo::onCharAdded(int ch)
{
    // A dot or an opening parenthesis starts the completion timer instead of showing the list at
    // once.
    if (ch == '.' || ch == '(')
        m_completionTimer->start();
    static const QByteArray enders = QByteArrayLiteral("\t \"!(,.:;=?[");
    // Only ASCII characters in the set end a word; the correction then looks at the word ending
    // one position before the typed character.
    if (ch > 0 && ch < 128 && enders.contains(char(ch)))
        autoCorrectBefore(SendScintilla(SCI_GETCURRENTPOS) - 1);
}

long DBAdvMemo::autoCorrectBefore(long wordEnd)
{
    const long wordStart = SendScintilla(SCI_WORDSTARTPOSITION, wordEnd, 1L);
    // Only a five-byte word can match. For example, typing "slect" and then a space replaces it
    // with "select" and returns its start plus 6.
    if (wordEnd - wordStart != 5)
        return wordEnd;
    const QString word = text(int(wordStart), int(wordEnd));
    if (word != QLatin1String("selct") && word != QLatin1String("slect"))
        return wordEnd;
    // Part of the user's own keystroke, which already had its edit state granted.
    ProgrammaticEdit edit(this);
    SendScintilla(SCI_SETTARGETSTART, wordStart);
    SendScintilla(SCI_SETTARGETEND, wordEnd);
    // 6 is the byte length of "select".
    SendScintilla(SCI_REPLACETARGET, 6UL, "select");
    return wordStart + 6;
}
