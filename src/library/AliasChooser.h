#pragma once
// The alias chooser ColumnComboBoxAliase: a drop-down list of the alias catalogue in three
// coloured columns (index, alias, value), in catalogue order. Only a user's choice is reported.

#include "AliasCatalogue.h"

#include <QComboBox>
#include <QList>

class QStandardItemModel;
class QTreeView;

class AliasChooser : public QComboBox
{
    Q_OBJECT

public:
    enum Column { IndexColumn = 0, AliasColumn = 1, ValueColumn = 2 };

    explicit AliasChooser(QWidget *parent = nullptr);

    // Clears columns and rows and shows the entries in the given order (never re-sorted);
    // afterwards nothing is selected.
    void fill(const QList<AliasEntry> &entries);

    // Selects the last row any of whose columns equals text exactly (letter case included);
    // none matching leaves no selection. Never emits aliasChosen().
    void selectByText(const QString &text);

    // The alias column of a row, and of the selected row (empty when none).
    QString aliasAt(int row) const;
    QString selectedAlias() const;

    QTreeView *listView() const { return m_view; }
    QStandardItemModel *entryModel() const { return m_model; }

Q_SIGNALS:
    // The user chose a row (mouse or keyboard); alias is the row's alias column.
    void aliasChosen(const QString &alias);

private:
    void defineColumns();

    QStandardItemModel *m_model;
    QTreeView *m_view;
};
