/*
 * Wraps QTextDocument::find for one editor. findNext searches from the end of the selection, then
 * once more from the start. selectionIsHit checks that the selection is exactly a match.
 * replaceAll loops over matches inside one edit block. The last search is stored as dynamic
 * properties on the editor, so "weitersuchen" can repeat it without a dialog.
 */
#include "RichTextSearch.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace RichTextSearch {

namespace {

QTextDocument::FindFlags flags(Options options)
{
    QTextDocument::FindFlags f;
    if (options.matchCase)
        f |= QTextDocument::FindCaseSensitively;
    if (options.wholeWord)
        f |= QTextDocument::FindWholeWords;
    return f;
}

} // namespace

bool findNext(QTextEdit *editor, const QString &text, Options options)
{
    if (text.isEmpty())
        return false;
    QTextDocument *document = editor->document();
    // Starting at selectionEnd lets a repeated call move past the current hit instead of finding
    // it again.
    QTextCursor hit = document->find(text, editor->textCursor().selectionEnd(), flags(options));
    if (hit.isNull())
        hit = document->find(text, 0, flags(options));
    if (hit.isNull())
        return false;
    editor->setTextCursor(hit);
    return true;
}

bool selectionIsHit(const QTextEdit *editor, const QString &text, Options options)
{
    const QTextCursor cursor = editor->textCursor();
    if (!cursor.hasSelection() || text.isEmpty())
        return false;
    // Searching from the selection start finds the first match at or after it. Only a match with
    // exactly the same bounds counts as a hit.
    const QTextCursor hit = editor->document()->find(text, cursor.selectionStart(), flags(options));
    return !hit.isNull() && hit.selectionStart() == cursor.selectionStart() && hit.selectionEnd() == cursor.selectionEnd();
}

int replaceAll(QTextEdit *editor, const QString &text, const QString &with, Options options)
{
    if (text.isEmpty())
        return 0;
    QTextDocument *document = editor->document();
    QTextCursor edit(document);
    edit.beginEditBlock(); // every replacement is one undo step
    int count = 0;
    int from = 0;
    for (QTextCursor hit = document->find(text, from, flags(options)); !hit.isNull();
         hit = document->find(text, from, flags(options))) {
        hit.insertText(with); // takes the format of the hit's first character
        // Searching continues behind the inserted text, so a replacement containing the search
        // text is not matched again. For example, replacing "a" with "aa" in "a" gives "aa" and a
        // count of 1.
        from = hit.position();
        ++count;
    }
    edit.endEditBlock();
    return count;
}

void remember(QTextEdit *editor, const QString &text, Options options)
{
    // The properties live as long as the editor, so each dialog or command on the same editor sees
    // the same last search.
    editor->setProperty("richTextSearchText", text);
    editor->setProperty("richTextSearchCase", options.matchCase);
    editor->setProperty("richTextSearchWord", options.wholeWord);
}

QString lastText(const QTextEdit *editor)
{
    return editor->property("richTextSearchText").toString();
}

Options lastOptions(const QTextEdit *editor)
{
    return {editor->property("richTextSearchCase").toBool(), editor->property("richTextSearchWord").toBool()};
}

} // namespace RichTextSearch
