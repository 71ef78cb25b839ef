#pragma once
// The SQL behind the statement table: creating SQL_ABFRAGEN and its indexes, reading the key list
// and single records, and the short write transactions, for SQLite and PostgreSQL.

#include "StatementRecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

class QSqlError;

class StatementStore
{
public:
    enum class Engine { SQLite, PostgreSQL };
    enum class Order { Natural, Label, ChangedNewestFirst };

    // Outcome of one store call: the error text and whether the database refused a duplicate key.
    struct Result
    {
        bool ok = true;
        QString errorText;
        bool uniqueViolation = false;
        qint64 id = 0; // the new row's ID after an insert

        static Result failure(const QString &text, bool unique = false)
        {
            return Result{false, text, unique, 0};
        }
    };

    StatementStore(const QSqlDatabase &db, Engine engine);

    // The engine behind a Qt SQL driver name, or nothing for engines the library cannot live on.
    static std::optional<Engine> engineOf(const QSqlDatabase &db);

    const QSqlDatabase &database() const { return m_db; }
    Engine engine() const { return m_engine; }

    // Creates the table and whichever of its two indexes is missing.
    Result ensureSchema();
    // Names of the table's own indexes (not the primary key), sorted.
    Result indexNames(QStringList *names);

    Result loadKeys(Order order, QList<StatementKey> *keys);
    // `found` is false when no row has that ID (deleted elsewhere).
    Result loadRecord(qint64 id, StatementValues *values, bool *found);

    Result insertRecord(const StatementValues &values);
    // Writes the fields whose bit (1 << StatementFields::Field) is set in `fields`.
    Result updateRecord(qint64 id, const StatementValues &values, unsigned fields);
    Result deleteRecord(qint64 id);

private:
    Result fromError(const QSqlError &error) const;
    Result loadKeysFromIndexes(Order order, QList<StatementKey> *keys);
    Result exec(const QString &sql);
    Result begin();
    void rollback();
    Result commit();
    Result tableExists(bool *exists);
    QString stampColumn() const;
    QString bytesColumn(const QString &name) const;
    QString stampParameter() const;

    QSqlDatabase m_db;
    Engine m_engine;
};
