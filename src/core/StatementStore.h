#pragma once
// The SQL behind the statement table: creating SQL_ABFRAGEN and its indexes, reading the key list
// and single records, and the short write transactions, for SQLite and PostgreSQL.

#include "Result.h"
#include "StatementRecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

class QSqlError;

// The outcome of a write: a Result whose failure also tells whether the database refused a
// second row with an existing label (the window reports that one differently).
template<typename T>
class [[nodiscard]] WriteResult : public Result<T>
{
public:
    using Result<T>::Result;
    WriteResult() = default;
    WriteResult(Result<T> result) : Result<T>(std::move(result)) {}
    WriteResult(ResultError error, bool uniqueViolation)
        : Result<T>(std::move(error))
        , m_uniqueViolation(uniqueViolation)
    {
    }

    bool isUniqueViolation() const { return m_uniqueViolation; }

private:
    bool m_uniqueViolation = false;
};

class StatementStore
{
public:
    using Engine = StatementEngine;
    using Order = StatementOrder;

    StatementStore(const QSqlDatabase &db, Engine engine);

    // The engine behind a Qt SQL driver name, or nothing for engines the library cannot live on.
    static std::optional<Engine> engineOf(const QSqlDatabase &db);

    const QSqlDatabase &database() const { return m_db; }
    Engine engine() const { return m_engine; }

    // Every call below that finds its PostgreSQL connection dropped (server restart, a killed
    // session, a network that timed out) opens it again and runs once more; a write whose COMMIT
    // was already sent is not repeated, since it may have been stored.

    // Creates the table and whichever of its two indexes is missing.
    Status ensureSchema();
    // Names of the table's own indexes (not the primary key), sorted.
    Result<QStringList> indexNames();

    Result<QList<StatementKey>> loadKeys(Order order);
    // Nothing when no row has that ID (deleted elsewhere).
    Result<std::optional<StatementValues>> loadRecord(qint64 id);

    // The new row's ID.
    WriteResult<qint64> insertRecord(const StatementValues &values);
    // Writes the fields whose bit (1 << StatementFields::Field) is set in `fields`.
    WriteResult<void> updateRecord(qint64 id, const StatementValues &values, unsigned fields);
    Status deleteRecord(qint64 id);

private:
    template<typename Op>
    auto withReconnect(Op op) -> decltype(op());
    ResultError fail(const QSqlError &error, bool *uniqueViolation = nullptr);
    Status tryEnsureSchema();
    Result<QStringList> tryIndexNames();
    Result<QList<StatementKey>> tryLoadKeys(Order order);
    Result<QList<StatementKey>> loadKeysFromIndexes(Order order);
    Result<std::optional<StatementValues>> tryLoadRecord(qint64 id);
    WriteResult<qint64> tryInsertRecord(const StatementValues &values);
    WriteResult<void> tryUpdateRecord(qint64 id, const StatementValues &values, unsigned fields);
    Status tryDeleteRecord(qint64 id);
    Status exec(const QString &sql);
    Status begin();
    void rollback();
    Status commit();
    Result<bool> tableExists();
    QString stampColumn() const;
    QString bytesColumn(const QString &name) const;
    QString stampParameter() const;
    QString labelOrder() const;

    QSqlDatabase m_db;
    Engine m_engine;
    // What the last failure showed about the connection, and whether a COMMIT went out.
    bool m_connectionLost = false;
    bool m_commitSent = false;
};
