#pragma once
// Marks on the SQL editor's text that follow its lines as they change: web and mail addresses
// (blue, underlined) and characters the stored code page cannot hold (a red wavy line).

#include <QList>
#include <QPair>
#include <QStringList>

class DBAdvMemo;

class TextMarks
{
public:
    explicit TextMarks(DBAdvMemo *editor);

    // Forgets which characters were named, then marks every line; returns the characters to name.
    QStringList rescanAll();
    // Marks the lines; returns the unstorable characters on them not named since the last rescanAll.
    QStringList scanLines(int firstLine, int lastLine);

    // Byte ranges of the marked addresses and of the marked unstorable characters.
    QList<QPair<int, int>> addressRanges() const;
    QList<QPair<int, int>> unstorableRanges() const;

private:
    QStringList scanLines(int firstLine, int lastLine, bool clearFirst);
    void markAddresses(const QString &text, long lineStart);
    QStringList markUnstorable(const QString &text, long lineStart);
    QList<QPair<int, int>> ranges(int indicator) const;

    DBAdvMemo *m_editor;
    QStringList m_named;
};
