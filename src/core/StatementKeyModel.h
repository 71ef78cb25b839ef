#pragma once
// The statement chooser's rows: a read-only view of the statement table's key list in its active
// order (label, time stamp). It keeps nothing of its own, so a large library is held only once.

#include <QAbstractTableModel>
#include <QPointer>

class StatementTable;

class StatementKeyModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { LabelColumn = 0, ChangedColumn = 1, ColumnCount };

    explicit StatementKeyModel(StatementTable *table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    struct Match
    {
        int row = -1;    // -1: no label begins with the typed text
        int length = 0;  // characters of the row's label that the typed text covers
        bool endsInside = false; // the typed text ends half-way through a two-letter character
    };
    // The first row from `from` on, in the active order, whose label begins with `typed`
    // (German type-ahead rules).
    Match firstRowStartingWith(QStringView typed, int from = 0) const;

    // The time stamp as the list shows it; empty for a statement never saved with one.
    static QString changedText(qint64 stamp);

private:
    QPointer<StatementTable> m_table;
};
