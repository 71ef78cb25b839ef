#pragma once
// Plain-text and expression search over the SQL editor's document for the find and replace
// dialogs: Scintilla's target search on byte positions, the occurrence highlights, replace-all.

#include <QString>

class DBAdvMemo;

class EditorSearch
{
public:
    struct Options
    {
        bool matchCase = false;
        bool wholeWord = false;
        bool regex = false;
    };

    explicit EditorSearch(DBAdvMemo *editor);

    // Marks every occurrence; returns how many there are.
    int highlightOccurrences(const QString &text, Options options);
    void clearOccurrenceHighlights();
    // Finds the next hit from byte position `from` (downwards) or before it (upwards) and selects it.
    bool findAndSelect(const QString &text, Options options, bool forward, long from);
    // True when the selection is exactly one hit of `text`.
    bool selectionIsHit(const QString &text, Options options) const;
    // Replaces every hit as one user change; the caret stays. -1 when the change was refused.
    int replaceAllHits(const QString &text, const QString &with, Options options);

private:
    // Points the target at [start, end) and searches it; the hit's start or -1.
    long searchIn(const QByteArray &needle, Options options, long start, long end) const;
    void replaceEveryHit(const QByteArray &needle, const QByteArray &replacement, Options options, int *count);

    DBAdvMemo *m_editor;
};
