#pragma once
// Table model over the result of an AdsQuery: one column per field, titled with the field names,
// cells decoded on demand and coloured by DBGrid1CalcCellColors. Follows the query while it fills.
// A live result can be edited here: changes go to the result's table at once; a change the
// database refuses stays in the row as a pending edit and its error text goes to the user.

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QPointer>

class AdsQuery;
class UserPrompts;

class ResultModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ResultModel(QObject *parent = nullptr);

    void setQuery(AdsQuery *query);
    AdsQuery *query() const { return m_query; }
    // The query whose field kinds decide the colours (the run query, whichever result is shown):
    // a shown column counts by the kind source's field of the same name.
    void setKindSource(AdsQuery *query);

    struct CellColors
    {
        bool changed = false; // false: the view's own colours apply
        QColor font;
        QColor background;
    };
    // The per-cell colour rule: red on white for a negative value of a signed number column,
    // black on white for every other cell of a column the kind source has. Cell state (current,
    // selected) plays no part. Answered as Qt::ForegroundRole and Qt::BackgroundRole.
    CellColors DBGrid1CalcCellColors(const QModelIndex &index) const;
    // Where refused writes are reported; without one they stay silent (only kept as pending).
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Only appending one row is possible: the new row is written by submit().
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Writes the new row and retries refused edits; false when anything is still pending.
    bool submit() override;
    void revert() override;

    bool isEditable() const;
    bool hasPendingEdit(int row) const;
    bool isNewRow(int row) const { return m_hasNewRow && row == m_rows; }
    // The stored value (not a pending edit) of a cell.
    QVariant storedValue(int row, int column) const;

private:
    void resetFromQuery();
    void beginReset();
    void endReset();
    void onRowsFetched(int count);
    void onRowChanged(int row);
    void onRowRemoved(int row);
    void onKindsChanged();
    void reportError(const QString &text);
    QString displayText(int row, int column, const QVariant &v, bool forEditing) const;
    int kindPosition(int column) const;
    void kindSourceChanged();

    QPointer<AdsQuery> m_query;
    QPointer<AdsQuery> m_kindSource;
    // Shown column -> kind source field, found by name once per result rather than per cell.
    mutable QList<int> m_kindPositions;
    mutable bool m_kindPositionsValid = false;
    QList<QMetaObject::Connection> m_queryConnections;
    QList<QMetaObject::Connection> m_kindConnections;
    UserPrompts *m_prompts = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    bool m_resetting = false;
    bool m_postingNewRow = false;
    bool m_hasNewRow = false;
    QMap<int, QVariant> m_newRow;
    QHash<int, QMap<int, QVariant>> m_pending;
};
