#pragma once
// Goes through the misspelt words of a document from its start, one at a time, and applies the
// user's answer to each: replace, skip, ignore everywhere, add to the personal dictionary.

#include "Result.h"

#include <QPointer>
#include <QString>
#include <QTextCursor>

class QTextDocument;
class Speller;

class SpellWalk
{
public:
    SpellWalk(QTextDocument *document, Speller *speller);

    // Moves to the next misspelt word after the current one; false when there is none left.
    bool next();
    // The current word, selected.
    QTextCursor current() const { return m_current; }
    QString word() const { return m_current.selectedText(); }
    // The text around the current word within its paragraph; `wordStart` is where the word begins in it.
    QString context(int *wordStart) const;
    QStringList suggestions() const;

    // Replaces the current word (one undo step); the walk goes on after the replacement.
    void replace(const QString &with);
    // The current word counts as correct everywhere until the program ends.
    void ignoreAll();
    Status addToPersonal();

private:
    QPointer<QTextDocument> m_document;
    Speller *m_speller;
    QTextCursor m_current;
    int m_position = 0; // the search for the next word starts here
};
