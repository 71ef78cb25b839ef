#pragma once
// The replace dialog of the SQL editor (find what, replace with, whole word, match case,
// find next, replace, replace all, cancel): modeless, searching downwards. Replacements are
// user changes of DBAdvMemo1 and ask the statement table for edit state first.

#include "DBAdvMemo.h"
#include "EditorSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class UserPrompts;

class ReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    ReplaceDialog(DBAdvMemo *editor, UserPrompts *prompts, QWidget *parent = nullptr);

    void setFindText(const QString &text);
    void setReplaceText(const QString &text);

    bool findNext();
    // Replaces the selected hit (when the selection is one) and finds the next.
    bool replaceOne();
    // Replaces every hit in the whole text; returns how many (0 shows the not-found box).
    int replaceAll();

private:
    EditorSearch::Options options() const;
    void notFound();

    DBAdvMemo *m_editor;
    EditorSearch m_search;
    UserPrompts *m_prompts;
    QLineEdit *m_find;
    QLineEdit *m_with;
    QCheckBox *m_wholeWord;
    QCheckBox *m_matchCase;
};
