#pragma once
// The statement library table SQL_ABFRAGEN (the window's Tbl_SQLDatenbank): key list in the active
// order, one current record with its edit buffer, the browse/edit/insert states and the four hooks.

#include "FieldLink.h"
#include "StatementRecord.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <memory>

class StatementStore;

class StatementTable : public QObject, public FieldLinkHost
{
    Q_OBJECT

public:
    using Engine = StatementEngine;
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    // The engine is taken from the connection's driver (QSQLITE or QPSQL).
    explicit StatementTable(const QSqlDatabase &db, QObject *parent = nullptr);
    StatementTable(const QSqlDatabase &db, Engine engine, QObject *parent = nullptr);
    ~StatementTable() override;

    // Re-points a closed table at another connection (the window's "database name").
    bool setDatabase(const QSqlDatabase &db);
    QSqlDatabase database() const { return m_db; }

    // Creates SQL_ABFRAGEN and its indexes when missing, reads the keys in label order (by key
    // field SUCHBEGRIFF) and makes the first record current (after-scroll only when not empty).
    bool open();
    // Drops a pending change without storing it.
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // True in edit or insert state: a change is pending that a post would store.
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Text of the last failure of any operation (post failures are also sent by postError).
    QString lastError() const { return m_lastError; }

    // Moves. Each first ends a pending change (posting a modified one) and returns false when
    // that post is refused; then before-scroll, the move, after-scroll.
    bool first();
    bool prior();
    bool next();
    bool last();
    bool moveTo(int index);
    // To the record with that ID; false (and no after-scroll) when there is none.
    bool locate(qint64 id);
    // To the first record whose key in the active order equals `key` (label text, time stamp,
    // or ID in natural order); false and no after-scroll when there is none.
    bool seek(const QVariant &key);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }

    int recordCount() const { return int(m_keys.size()); }
    int currentIndex() const { return m_pos; }
    // 0 when there is no stored current record (empty table, or an insert in progress).
    qint64 currentId() const;
    const StatementKey &keyAt(int index) const { return m_keys.at(index); }

    // "SUCHBEGRIFF", "GEAENDERT" (newest first), or empty for the natural order (by ID).
    bool setOrderByIndexName(const QString &indexName);
    // "SUCHBEGRIFF", "GEAENDERT" or "ID".
    bool setOrderByKeyFields(const QString &fieldNames);
    // Empty while the order was set by key field or is the natural order.
    QString activeIndexName() const;
    QString activeKeyFields() const;
    QStringList indexNames();

    bool edit();
    bool insert();
    bool post();
    void cancel();
    bool deleteRecord();
    // Re-reads the keys and the current record: picks up other workstations' saves and deletes.
    bool refresh();
    // True when a field was set or an attached editor holds a change since edit or insert began.
    bool isModified() const;
    bool requestEdit() override;

    // Fields of the current record by name; an empty table's fields read as empty.
    QString fieldAsString(const QString &field) const;
    QDateTime fieldAsDateTime(const QString &field) const;
    qint64 fieldAsInteger(const QString &field) const;
    QByteArray fieldAsBytes(const QString &field) const;
    bool fieldIsNull(const QString &field) const;
    // Only in edit or insert state. Text fields are cut to size silently; ID is not writable.
    bool setFieldString(const QString &field, const QString &value);
    bool setFieldDateTime(const QString &field, const QDateTime &value);
    bool setFieldBytes(const QString &field, const QByteArray &value);
    // Written as its decimal text into a text field.
    bool setFieldInteger(const QString &field, qint64 value);

    // Bound editors; the table does not own them. Detach before deleting a link.
    void attachLink(FieldLink *link);
    void detachLink(FieldLink *link);
    const QList<FieldLink *> &links() const { return m_links; }
    // True when code set the field since edit or insert began (an editor's own change is its link's).
    bool isFieldChanged(const QString &field) const
    {
        const int index = StatementFields::indexOf(field);
        return index >= 0 && (m_changedFields & (1u << index));
    }

Q_SIGNALS:
    // The four record hooks, emitted inside the operation that triggers them.
    void beforeScroll();
    void newRecord();
    void afterScroll();
    void postError(const QString &errorText, bool uniqueViolation);

    void stateChanged(StatementTable::State state);
    // The key list was re-read or re-ordered: rows may have come, gone or moved.
    void keysReset();
    // Another record became current, or the current record's stored content changed.
    void currentChanged();

private:
    using Order = StatementOrder;

    const StatementValues &current() const;
    bool checkOpen();
    bool checkEditing();
    bool endPendingChange();
    void dropPendingChange();
    void setState(State state);
    bool loadCurrent();
    void reloadLinks();
    void reloadLinks(int field);
    bool scrollTo(int index);
    bool rereadKeys(Order order, qint64 preferredId, bool *currentChanged);
    bool setOrder(Order order, bool byKeyField);
    void markChanged(int field);

    QSqlDatabase m_db;
    std::unique_ptr<StatementStore> m_store;
    State m_state = State::Inactive;
    Order m_order = Order::Label;
    bool m_orderByKeyField = true;
    QList<StatementKey> m_keys;
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    StatementValues m_stored;
    StatementValues m_buffer;
    unsigned m_changedFields = 0;
    QList<FieldLink *> m_links;
    QString m_lastError;
};
