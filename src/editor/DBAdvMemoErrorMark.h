#pragma once
// The place of a run's error in the SQL editor: a marker in the marker margin and a wavy red
// line under the word there, scrolled into view. It goes when the text changes.

#include <QObject>

class QsciScintilla;

class ErrorMark : public QObject
{
    Q_OBJECT

public:
    static constexpr int Marker = 7;
    static constexpr int Indicator = 15;

    // Lives as long as the editor (its parent).
    explicit ErrorMark(QsciScintilla *editor);

    // Marks the place: line from 0, column from 0 in UTF-16 units of the line's text.
    void show(int line, int column);
    void clear();
    bool isShown() const { return m_line >= 0; }
    int line() const { return m_line; }

    // The byte range the wavy line covers, for tests and for painting checks.
    int underlineStart() const { return m_start; }
    int underlineLength() const { return m_length; }

private:
    QsciScintilla *m_editor;
    int m_line = -1;
    int m_start = 0;
    int m_length = 0;
};
