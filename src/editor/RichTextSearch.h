#pragma once
// Find and replace over a rich-text editor: plain text, optionally whole words and letter case,
// downwards from the cursor with one wrap to the start. Replacements keep the hit's formatting.

#include <QString>

class QTextEdit;

namespace RichTextSearch {

struct Options
{
    bool matchCase = false;
    bool wholeWord = false;
};

// Selects the next hit after the cursor (or the selection), wrapping once; false when none.
bool findNext(QTextEdit *editor, const QString &text, Options options);
// True when the selection is exactly one hit of `text`.
bool selectionIsHit(const QTextEdit *editor, const QString &text, Options options);
// Replaces every hit as one undo step; returns how many.
int replaceAll(QTextEdit *editor, const QString &text, const QString &with, Options options);

// The search the editor last ran, for "weitersuchen".
void remember(QTextEdit *editor, const QString &text, Options options);
QString lastText(const QTextEdit *editor);
Options lastOptions(const QTextEdit *editor);

} // namespace RichTextSearch
