#pragma once
// The find dialog AdvFindDialog1: modeless and on top, searches DBAdvMemo1 as the user asks,
// highlights every occurrence while the search text is typed, toggles bookmarks.

#include "DBAdvMemo.h"
#include "EditorSearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class UserPrompts;

class FindDialog : public QDialog
{
    Q_OBJECT

public:
    FindDialog(DBAdvMemo *editor, UserPrompts *prompts, QWidget *parent = nullptr);

    void setSearchText(const QString &text);
    // One search in the chosen direction (`reverse` for "vorherige"); true when a hit was selected.
    bool search(bool reverse = false);

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    EditorSearch::Options options() const;
    void refreshHighlights();
    void toggleMore();
    bool searchFrom(bool forward, long from);

    DBAdvMemo *m_editor;
    EditorSearch m_search;
    UserPrompts *m_prompts;
    QLineEdit *m_text;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWords;
    QCheckBox *m_expression;
    QCheckBox *m_wrap;
    QCheckBox *m_closeOnHit;
    QCheckBox *m_nextFile;
    QRadioButton *m_up;
    QRadioButton *m_down;
    QPushButton *m_more;
    QWidget *m_moreOptions;
    // After a search without hit the next one starts at the start (or end) of the text.
    bool m_restartAtEdge = false;
};
