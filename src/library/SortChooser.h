#pragma once
// The sort-order chooser wwKeyCombo1: lists the statement table's index names and makes the
// chosen one the table's active order. It shows the active order and keeps no choice of its own.

#include <QComboBox>
#include <QPointer>

class StatementTable;
class UserPrompts;

class SortChooser : public QComboBox
{
    Q_OBJECT

public:
    // The name shown for the order by key field, for the natural order and for an unnamed index.
    static const QString kUnnamed;

    explicit SortChooser(StatementTable *table, QWidget *parent = nullptr);
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }

    // Re-reads the index names: sorted, an unnamed index as kUnnamed.
    void fillFromTable();
    // Shows the table's active order again.
    void showActiveOrder();
    // Makes the entry named `text` the active order; text that names no entry is ignored.
    void choose(const QString &text);

    void showPopup() override;

private:
    QPointer<StatementTable> m_table; // the window deletes the table before its children
    UserPrompts *m_prompts = nullptr;
};
