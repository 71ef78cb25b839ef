#pragma once
// The record navigator DBAdvGlowNavigator1: one row of buttons that move through the statement
// table, insert, delete (after asking), edit, save, cancel and re-read. The save button only
// reports its click: the window does the saving.

#include <QWidget>
#include <QPointer>

class QToolButton;
class StatementTable;
class UserPrompts;

class StatementNavigator : public QWidget
{
    Q_OBJECT

public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    explicit StatementNavigator(StatementTable *table, QWidget *parent = nullptr);
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }

    QToolButton *button(Button which) const { return m_buttons[which]; }
    // Runs a button's action as a click would (a disabled button does nothing).
    void click(Button which);
    void updateButtons();

Q_SIGNALS:
    // The post button was clicked; it replaces the table's own post.
    void postClicked();

private:
    void perform(Button which);

    QPointer<StatementTable> m_table; // the window deletes the table before its children
    UserPrompts *m_prompts = nullptr;
    QToolButton *m_buttons[ButtonCount] = {};
};
