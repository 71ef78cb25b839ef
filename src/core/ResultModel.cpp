/*
 * Presents an AdsQuery's result as a table model. The row count grows as the query reports fetched
 * rows, and the query's signals bracket resets, row changes and removals. Edits of stored rows are
 * written at once through the query; when a write fails, the input stays in m_pending for that row
 * until submit() or revert(). One new row can sit after the stored rows until submit() inserts it.
 * Cell colours come from a second query, the kind source, whose fields are matched to the shown
 * columns by name.
 */
#include "ResultModel.h"

#include "AdsQuery.h"
#include "UserPrompts.h"

#include <QLocale>

ResultModel::ResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ResultModel::setQuery(AdsQuery *query)
{
    // Setting the same query again keeps the model as it is.
    if (m_query == query)
        return;
    beginResetModel();
    // The old query's connections are cut inside the reset, so none of its signals reach the model
    // once the new query is in place.
    for (const QMetaObject::Connection &c : std::as_const(m_queryConnections))
        disconnect(c);
    m_queryConnections.clear();
    m_query = query;
    if (m_query) {
        // opened and resultReset arrive without a matching begin, so each resets in one go;
        // aboutToClose and closed bracket a close.
        m_queryConnections = {
            connect(m_query, &AdsQuery::opened, this, [this] { beginReset(); endReset(); }),
            connect(m_query, &AdsQuery::aboutToClose, this, &ResultModel::beginReset),
            connect(m_query, &AdsQuery::closed, this, &ResultModel::endReset),
            connect(m_query, &AdsQuery::resultReset, this, [this] { beginReset(); endReset(); }),
            connect(m_query, &AdsQuery::rowsFetched, this, &ResultModel::onRowsFetched),
            connect(m_query, &AdsQuery::rowChanged, this, &ResultModel::onRowChanged),
            connect(m_query, &AdsQuery::rowRemoved, this, &ResultModel::onRowRemoved),
            connect(m_query, &AdsQuery::kindsChanged, this, &ResultModel::onKindsChanged),
        };
    }
    resetFromQuery();
    endResetModel();
}

// Changing the kind source only repaints the colours; rows and columns stay.
void ResultModel::setKindSource(AdsQuery *query)
{
    if (m_kindSource == query)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_kindConnections))
        disconnect(c);
    m_kindConnections.clear();
    m_kindSource = query;
    if (m_kindSource) {
        // The shown result may be another query's: the colours follow the kind source's changes.
        m_kindConnections = {
            connect(m_kindSource, &AdsQuery::opened, this, &ResultModel::kindSourceChanged),
            connect(m_kindSource, &AdsQuery::closed, this, &ResultModel::kindSourceChanged),
            connect(m_kindSource, &AdsQuery::resultReset, this, &ResultModel::kindSourceChanged),
            connect(m_kindSource, &AdsQuery::kindsChanged, this, &ResultModel::kindSourceChanged),
        };
    }
    kindSourceChanged();
}

void ResultModel::kindSourceChanged()
{
    // Positions are rebuilt on the next colour request.
    m_kindPositionsValid = false;
    // During a reset of the shown result the views ask again anyway.
    if (!m_resetting && m_rows > 0 && m_columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1), {Qt::ForegroundRole, Qt::BackgroundRole});
}

// Maps a shown column to the kind source's field of the same name, cached until invalidated. Gives
// -1 when there is no kind source, no such name, or the column is out of range.
int ResultModel::kindPosition(int column) const
{
    if (!m_kindPositionsValid) {
        m_kindPositions.clear();
        const QStringList names = m_query ? m_query->fieldNames() : QStringList();
        for (const QString &name : names)
            m_kindPositions << (m_kindSource ? m_kindSource->fieldIndex(name) : -1);
        m_kindPositionsValid = true;
    }
    return m_kindPositions.value(column, -1);
}

// A cell whose column has no match keeps changed false, so data() returns nothing and the view's
// own colours apply. A matched column is black on white. The font turns red for a negative number
// in a red-capable kind, or in an untyped column when the value itself is a number. Rows past the
// query's records, such as the new row, stay black on white.
ResultModel::CellColors ResultModel::DBGrid1CalcCellColors(const QModelIndex &index) const
{
    CellColors colors;
    if (!index.isValid() || !m_query || !m_kindSource)
        return colors;
    const int position = kindPosition(index.column());
    if (position < 0)
        return colors;
    colors.changed = true;
    colors.font = Qt::black;
    colors.background = Qt::white;
    const int row = index.row();
    if (row >= m_query->recordCount())
        return colors;
    const ColumnKind kind = m_kindSource->fieldKind(position);
    const ResultSet &shown = m_query->resultSet();
    const ResultSet::ValueType type = shown.type(row, index.column());
    const bool number = type == ResultSet::ValueType::Integer || type == ResultSet::ValueType::Double;
    // An expression column has no declared type: its values' own type counts.
    const bool redCapable = ColumnKinds::isRedCapable(kind) || (kind == ColumnKind::Untyped && number);
    if (redCapable && number && shown.isNegative(row, index.column()))
        colors.font = QColor(255, 0, 0);
    return colors;
}

void ResultModel::resetFromQuery()
{
    m_kindPositionsValid = false;
    m_rows = m_query ? m_query->recordCount() : 0;
    // An inactive query shows no columns; pending edits and the new row are dropped with the old
    // result.
    m_columns = m_query && m_query->isActive() ? m_query->fieldCount() : 0;
    m_pending.clear();
    m_newRow.clear();
    m_hasNewRow = false;
}

void ResultModel::beginReset()
{
    // The flag pairs each beginResetModel with one endResetModel even when a begin or an end comes
    // twice.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void ResultModel::endReset()
{
    if (!m_resetting)
        return;
    resetFromQuery();
    m_resetting = false;
    endResetModel();
}

void ResultModel::onRowsFetched(int count)
{
    // insertRecord reports the written row as fetched while the model already shows it as the new
    // row. With 10 stored rows and a new one, rowCount is 11 before and after, so no insert is
    // signalled.
    if (m_postingNewRow) {
        // The written new row is now a stored row at the same place.
        m_rows = count;
        return;
    }
    // Counts that do not grow, and counts that arrive during a reset, are left to the reset's end.
    if (count <= m_rows || m_resetting)
        return;
    beginInsertRows(QModelIndex(), m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

void ResultModel::onRowChanged(int row)
{
    if (row < m_rows)
        Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
}

void ResultModel::onRowRemoved(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    --m_rows;
    // Pending edits of later rows move up by one, and those of the removed row are dropped: edits
    // on rows 2 and 5 end on 2 and 4 when row 3 is removed.
    QHash<int, QMap<int, QVariant>> moved;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it.key() != row)
            moved.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
    }
    m_pending = moved;
    endRemoveRows();
}

void ResultModel::onKindsChanged()
{
    m_kindPositionsValid = false;
    // No roles are named, so text, colours and alignment are all asked for again; kinds steer the
    // last two.
    if (m_rows > 0 && m_columns > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    // The new row, if any, adds one after the stored rows.
    return parent.isValid() ? 0 : m_rows + (m_hasNewRow ? 1 : 0);
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ResultModel::storedValue(int row, int column) const
{
    // Rows past the stored rows, the new row included, have no stored value.
    if (!m_query || row >= m_rows)
        return {};
    return m_query->value(row, column);
}

namespace {

// A cell shows the start of a large text; laying out megabytes at every paint would freeze the
// grid. Editing still gets the whole value.
constexpr qsizetype kDisplayChars = 1000;
// Enough bytes for those characters in UTF-8, and one more to tell that there is more.
constexpr qsizetype kDisplayBytes = 4 * (kDisplayChars + 1);

QString shown(QString text, bool forEditing)
{
    // A text of 1500 characters shows as its first 1000 and an ellipsis; an edit gets all 1500.
    if (!forEditing && text.size() > kDisplayChars) {
        text.truncate(kDisplayChars);
        text.append(QChar(0x2026));
    }
    return text;
}

} // namespace

QString ResultModel::displayText(int row, int column, const QVariant &v, bool forEditing) const
{
    // A null value shows as empty text.
    if (!v.isValid() || v.isNull())
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (v.metaType().id()) {
    case QMetaType::Double:
        // Shown with 15 significant digits, as the engines' own shells do (a sum shows 55842.75,
        // not 55842.74999999999); an edit starts from the exact value so nothing is lost.
        return locale.toString(v.toDouble(), 'g', forEditing ? QLocale::FloatingPointShortest : 15);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray: {
        // Text kept as bytes (the statement library stores its texts so) reads as text;
        // anything else is shown as what it is.
        const QByteArray b = v.toByteArray();
        for (char ch : b) {
            const auto u = static_cast<unsigned char>(ch);
            // A control byte other than tab, CR or LF marks the value as binary: the grid shows
            // "(BLOB)" and an editor starts empty.
            if (u < 32 && ch != '\t' && ch != '\r' && ch != '\n')
                return forEditing ? QString() : QStringLiteral("(BLOB)");
        }
        return shown(ResultSet::textOfBytes(b), forEditing);
    }
    default:
        Q_UNUSED(row);
        Q_UNUSED(column);
        return shown(v.toString(), forEditing);
    }
}

// A cell's value comes, in this order, from the new row, a pending edit, the full stored value for
// editing, or a byte prefix for display.
QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query || index.column() >= m_columns)
        return {};
    const int row = index.row();
    const int column = index.column();
    if (row >= m_rows && !isNewRow(row))
        return {};
    // A row the model still counts but the query no longer holds shows nothing.
    if (row < m_rows && row >= m_query->recordCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        QVariant v;
        if (isNewRow(row))
            v = m_newRow.value(column);
        else if (m_pending.contains(row) && m_pending.value(row).contains(column))
            v = m_pending.value(row).value(column);
        else if (role == Qt::EditRole)
            v = m_query->value(row, column);
        else
            v = m_query->resultSet().valuePrefix(row, column, kDisplayBytes);
        return displayText(row, column, v, role == Qt::EditRole);
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        const CellColors colors = DBGrid1CalcCellColors(index);
        if (!colors.changed)
            return {};
        return role == Qt::ForegroundRole ? colors.font : colors.background;
    }
    case Qt::TextAlignmentRole: {
        // Numeric kinds align right.
        if (ColumnKinds::isNumeric(m_query->fieldKind(column)))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_query)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns ? QVariant(m_query->fieldNames().value(section)) : QVariant();
    // Rows are numbered from 1, and the new row shows "*".
    return isNewRow(section) ? QVariant(QStringLiteral("*")) : QVariant(section + 1);
}

bool ResultModel::isEditable() const
{
    // No editing while the query is not live or is still fetching.
    return m_query && m_query->isLive() && !m_query->isFetching();
}

Qt::ItemFlags ResultModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isEditable())
        f |= Qt::ItemIsEditable;
    return f;
}

bool ResultModel::hasPendingEdit(int row) const
{
    return m_pending.contains(row) || isNewRow(row);
}

void ResultModel::reportError(const QString &text)
{
    if (m_prompts)
        m_prompts->showError(text);
}

bool ResultModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !isEditable())
        return false;
    const int row = index.row();
    const int column = index.column();
    if (isNewRow(row)) {
        m_newRow.insert(column, value);
        Q_EMIT dataChanged(index, index);
        return true;
    }
    if (row >= m_rows)
        return false;
    // Changes start from the row's earlier failed edits, so a retry writes them all together.
    QMap<int, QVariant> changes = m_pending.value(row);
    // Only a row without pending edits is compared: if the typed text equals the stored value's
    // edit text, nothing is written.
    const bool unchanged = !m_pending.contains(row)
        && displayText(row, column, m_query->value(row, column), true) == value.toString();
    if (unchanged)
        return true;
    changes.insert(column, value);
    if (m_query->updateRecord(row, changes)) {
        m_pending.remove(row);
    } else {
        // The user's input stays in the row until it is written or dropped.
        m_pending.insert(row, changes);
        reportError(m_query->errorText());
    }
    Q_EMIT dataChanged(this->index(row, 0), this->index(row, m_columns - 1));
    // Returns true even when the write fails, so the view keeps showing the input held in
    // m_pending.
    return true;
}

bool ResultModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // Only one row can be added, at the very end, and only in a live query that is not fetching.
    if (parent.isValid() || count != 1 || row != rowCount() || !isEditable())
        return false;
    // An earlier new row is written first; if that fails, nothing is added.
    if (m_hasNewRow && !submit())
        return false;
    // Every stored row is fetched first, so the new row comes after all of them, at the count
    // fetchAll leaves.
    m_query->fetchAll();
    const int at = m_rows;
    beginInsertRows(QModelIndex(), at, at);
    m_hasNewRow = true;
    m_newRow.clear();
    endInsertRows();
    return true;
}

bool ResultModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count != 1 || !m_query)
        return false;
    // A new row is dropped without writing anything.
    if (isNewRow(row)) {
        beginRemoveRows(QModelIndex(), row, row);
        m_hasNewRow = false;
        m_newRow.clear();
        endRemoveRows();
        return true;
    }
    if (!isEditable() || row < 0 || row >= m_rows)
        return false;
    // For a stored row the model removes nothing itself; its row count changes only in
    // onRowRemoved.
    if (!m_query->deleteRecord(row)) {
        reportError(m_query->errorText());
        return false;
    }
    return true;
}

// Writes the new row first, then each row of pending edits. Every failure is reported and its
// input kept, and the result is false if any write failed.
bool ResultModel::submit()
{
    if (!m_query)
        return true;
    bool ok = true;
    if (m_hasNewRow) {
        const int at = m_rows;
        // m_postingNewRow tells onRowsFetched that the inserted row is the new row already shown.
        m_postingNewRow = true;
        const bool written = m_query->insertRecord(m_newRow);
        m_postingNewRow = false;
        if (written) {
            m_hasNewRow = false;
            m_newRow.clear();
            Q_EMIT dataChanged(index(at, 0), index(at, m_columns - 1));
            // The row's header turns from "*" into its number.
            Q_EMIT headerDataChanged(Qt::Vertical, at, at);
        } else {
            ok = false;
            reportError(m_query->errorText());
        }
    }
    const QList<int> rows = m_pending.keys();
    for (int row : rows) {
        if (m_query->updateRecord(row, m_pending.value(row))) {
            m_pending.remove(row);
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
        } else {
            ok = false;
            reportError(m_query->errorText());
        }
    }
    return ok;
}

// Drops the pending edits and repaints their rows; a new row is removed through removeRows.
void ResultModel::revert()
{
    const QList<int> rows = m_pending.keys();
    m_pending.clear();
    for (int row : rows)
        Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    if (m_hasNewRow)
        removeRows(m_rows, 1);
}
