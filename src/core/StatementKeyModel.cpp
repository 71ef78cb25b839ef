/*
 * Presents the statement table's key list to Qt views as a flat two-column table of label and
 * change time, and reads every row from the table on each call. A reset signal from the table is
 * passed on as a model reset. The prefix search walks the rows in the table's active order, for
 * type-ahead.
 */
#include "StatementKeyModel.h"

#include "LabelMatch.h"
#include "StatementTable.h"

StatementKeyModel::StatementKeyModel(StatementTable *table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{
    // The table has already swapped its list when it reports; views read nothing in between.
    connect(table, &StatementTable::keysReset, this, [this] {
        // Begin and end come back to back, so views drop their cached rows and read rowCount and
        // data again from the new list.
        beginResetModel();
        endResetModel();
    });
}

int StatementKeyModel::rowCount(const QModelIndex &parent) const
{
    // After the table is destroyed the QPointer turns null, which yields zero rows. A valid parent
    // also yields zero, which keeps the model flat.
    return parent.isValid() || !m_table ? 0 : m_table->recordCount();
}

int StatementKeyModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StatementKeyModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !m_table || index.row() >= m_table->recordCount())
        return {};
    const StatementKey &key = m_table->keyAt(index.row());
    return index.column() == LabelColumn ? QVariant(key.label) : QVariant(changedText(key.changed));
}

QVariant StatementKeyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    if (section == LabelColumn)
        return QStringLiteral("Suchbegriff");
    if (section == ChangedColumn)
        return QStringLiteral("geändert");
    return {};
}

StatementKeyModel::Match StatementKeyModel::firstRowStartingWith(QStringView typed, int from) const
{
    if (!m_table)
        return {};
    const int rows = m_table->recordCount();
    // A negative `from` is clamped to 0, and the first match wins. Passing the row after a match
    // as `from` therefore finds the next one.
    for (int row = qMax(0, from); row < rows; ++row) {
        bool endsInside = false;
        const int length = LabelMatch::prefixLength(m_table->keyAt(row).label, typed, &endsInside);
        if (length >= 0)
            return {row, length, endsInside};
    }
    return {};
}

QString StatementKeyModel::changedText(qint64 stamp)
{
    if (stamp == StatementFields::kNoStamp)
        return {};
    return StatementFields::dateTimeOf(stamp).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}
