/*
 * Reads and writes the SQL_ABFRAGEN library table through a QSqlDatabase on SQLite or PostgreSQL,
 * and hides their differences in SQL text, time stamp and byte columns, label order and table
 * creation. Each public call wraps a try* method in withReconnect, which runs it once more after
 * reopening a lost connection, unless a COMMIT had been sent. Writes run between begin and commit
 * and roll back on any failure. fail() turns a QSqlError into the error text and records
 * connection loss and unique violations in member flags that withReconnect and the writers read.
 */
#include "StatementStore.h"

#include "ConnectionWatch.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

using namespace StatementFields;

namespace {

const QString kLabelIndex = QStringLiteral("SUCHBEGRIFF");
const QString kChangedIndex = QStringLiteral("GEAENDERT");

QVariant textValue(const QString &text)
{
    // A typed null QVariant binds as SQL NULL, so a null string stays NULL while an empty string
    // stays empty.
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant bytesValue(const QByteArray &bytes)
{
    return bytes.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

QVariant stampValue(qint64 stamp)
{
    // Stamps are bound as their text form; on PostgreSQL, stampParameter casts that text to
    // TIMESTAMP(3).
    return stamp == kNoStamp ? QVariant(QMetaType::fromType<QString>()) : QVariant(stampText(stamp));
}

} // namespace

StatementStore::StatementStore(const QSqlDatabase &db, Engine engine)
    : m_db(db)
    , m_engine(engine)
{
}

std::optional<StatementStore::Engine> StatementStore::engineOf(const QSqlDatabase &db)
{
    // Names are matched by prefix, so any driver name beginning with these counts; every other
    // driver yields nullopt.
    const QString driver = db.driverName();
    if (driver.startsWith(QLatin1String("QSQLITE")))
        return Engine::SQLite;
    if (driver.startsWith(QLatin1String("QPSQL")))
        return Engine::PostgreSQL;
    return std::nullopt;
}

template<typename Op>
auto StatementStore::withReconnect(Op op) -> decltype(op())
{
    // Both flags are cleared before each attempt, so only that attempt's failures decide whether
    // to retry. fail() and commit() set them.
    m_connectionLost = m_commitSent = false;
    auto result = op();
    // There is no retry once a COMMIT was sent, because the transaction may already have been
    // applied, and repeating an insert would add the row twice.
    if (result.ok() || !m_connectionLost || m_commitSent)
        return result;
    // If reopening fails, the first attempt's error is returned, not the error from reopening.
    if (!ConnectionWatch::reopen(m_db).ok())
        return result;
    m_connectionLost = m_commitSent = false;
    return op();
}

ResultError StatementStore::fail(const QSqlError &error, bool *uniqueViolation)
{
    // The unique flag is set only for the native codes listed for each engine; any other failure
    // leaves it false.
    const QString code = error.nativeErrorCode();
    // By native code only: SQLite reports a constraint as a connection error type.
    const bool unique = m_engine == Engine::SQLite
        ? (code == QLatin1String("2067") || code == QLatin1String("1555"))
        : code == QLatin1String("23505");
    // Once set during an attempt, the flag stays set through later failures, such as the rollback
    // that fails too on a dead connection.
    m_connectionLost = m_connectionLost || ConnectionWatch::isConnectionLost(m_db, error);
    // The text is taken from the database text first, then the driver's combined text, then a
    // fixed message.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty()) // what a dead PostgreSQL connection reports
        text = QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.");
    if (uniqueViolation)
        *uniqueViolation = unique;
    return errorResult(text);
}

Status StatementStore::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        return fail(q.lastError());
    return {};
}

Status StatementStore::begin()
{
    // A deferred BEGIN on SQLite fails with 517 once another workstation has committed.
    return exec(m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

void StatementStore::rollback()
{
    // PostgreSQL refuses every later statement until the failed transaction is rolled back.
    (void)exec(QStringLiteral("ROLLBACK"));
}

Status StatementStore::commit()
{
    // The flag is set before the COMMIT runs, so even a COMMIT that fails on a lost connection
    // blocks withReconnect's retry.
    m_commitSent = true;
    Status r = exec(QStringLiteral("COMMIT"));
    // Rolling back after a failed COMMIT ends any transaction that may still be open before the
    // error is returned.
    if (!r.ok())
        rollback();
    return r;
}

QString StatementStore::stampColumn() const
{
    // PostgreSQL formats the timestamp as the same text that SQLite stores, so stampFromText
    // parses both in the same way.
    return m_engine == Engine::SQLite ? QStringLiteral("GEAENDERT")
                                      : QStringLiteral("to_char(GEAENDERT, 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')");
}

QString StatementStore::bytesColumn(const QString &name) const
{
    // A value written as SQLite text (by hand, or an old tool) still reads back as its bytes.
    return m_engine == Engine::SQLite ? QStringLiteral("CAST(%1 AS BLOB)").arg(name) : name;
}

QString StatementStore::stampParameter() const
{
    // On SQLite the stamp text goes in as it is; PostgreSQL receives it as text cast to a
    // timestamp with milliseconds.
    return m_engine == Engine::SQLite ? QStringLiteral("?") : QStringLiteral("CAST(? AS TIMESTAMP(3))");
}

QString StatementStore::labelOrder() const
{
    // Labels sort by one rule on both engines, so a library shared between them reads alike: by
    // character code, which is the byte order of the stored UTF-8 text. The server's collation
    // would sort by language rules instead ("a" beside "A", "Ä" beside "A"). The program's own
    // tables declare their label column so (SQLite's BINARY is its default, PostgreSQL's column is
    // COLLATE "C"), and the unique index serves the order; a table made elsewhere with another
    // collation still sorts by this rule, through a sort. (A PostgreSQL database not in UTF-8
    // compares its own encoding's bytes: the same order for every Latin-1 letter.)
    return m_engine == Engine::SQLite ? QStringLiteral("SUCHBEGRIFF COLLATE BINARY")
                                      : QStringLiteral("SUCHBEGRIFF COLLATE \"C\"");
}

Result<bool> StatementStore::tableExists()
{
    QSqlQuery q(m_db);
    // NOCASE finds the table under any letter case. to_regclass folds the unquoted name to lower
    // case and yields NULL when no such table exists, in which case no row comes back.
    const QString sql = m_engine == Engine::SQLite
        ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'SQL_ABFRAGEN' "
                         "COLLATE NOCASE")
        : QStringLiteral("SELECT 1 WHERE to_regclass('sql_abfragen') IS NOT NULL");
    if (!q.exec(sql))
        return fail(q.lastError());
    // One row means true, and an empty result means false.
    return q.next();
}

Status StatementStore::ensureSchema()
{
    return withReconnect([this] { return tryEnsureSchema(); });
}

Status StatementStore::tryEnsureSchema()
{
    const Result<bool> exists = tableExists();
    if (!exists.ok())
        return errorResult(exists.error());
    QStringList present;
    if (*exists) {
        Result<QStringList> names = tryIndexNames();
        if (!names.ok())
            return errorResult(names.error());
        present = std::move(names).value();
    }
    const bool hasLabelIndex = present.contains(kLabelIndex, Qt::CaseInsensitive);
    const bool hasChangedIndex = present.contains(kChangedIndex, Qt::CaseInsensitive);
    // Only a table with both indexes skips the transaction. Otherwise only the missing pieces are
    // created, so a table made elsewhere keeps its columns.
    if (*exists && hasLabelIndex && hasChangedIndex)
        return {};

    QStringList ddl;
    if (m_engine == Engine::SQLite) {
        if (!*exists)
            ddl << QStringLiteral("CREATE TABLE SQL_ABFRAGEN (ALIASNAME VARCHAR(30), BESCHREIBUNG BLOB, "
                                  "GEAENDERT TEXT, SQL_BEFEHL BLOB, SUCHBEGRIFF VARCHAR(60), "
                                  "ID INTEGER PRIMARY KEY AUTOINCREMENT)");
        // Each index is named like its column, and tryIndexNames looks for exactly these names
        // when deciding what to create.
        if (!hasLabelIndex)
            ddl << QStringLiteral("CREATE UNIQUE INDEX SUCHBEGRIFF ON SQL_ABFRAGEN (SUCHBEGRIFF)");
        if (!hasChangedIndex)
            ddl << QStringLiteral("CREATE INDEX GEAENDERT ON SQL_ABFRAGEN (GEAENDERT DESC)");
    } else {
        if (!*exists)
            ddl << QStringLiteral("CREATE TABLE SQL_ABFRAGEN (ALIASNAME VARCHAR(30), BESCHREIBUNG BYTEA, "
                                  "GEAENDERT TIMESTAMP(3), SQL_BEFEHL BYTEA, SUCHBEGRIFF VARCHAR(60) COLLATE \"C\", "
                                  "ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY)");
        // The name is quoted, so PostgreSQL keeps it in upper case instead of folding it.
        if (!hasLabelIndex)
            ddl << QStringLiteral("CREATE UNIQUE INDEX \"SUCHBEGRIFF\" ON SQL_ABFRAGEN (SUCHBEGRIFF)");
        if (!hasChangedIndex)
            ddl << QStringLiteral("CREATE INDEX \"GEAENDERT\" ON SQL_ABFRAGEN (GEAENDERT DESC NULLS LAST)");
    }

    // All statements run in one transaction, so if one fails, none of the table or indexes are
    // created.
    if (Status r = begin(); !r.ok())
        return r;
    for (const QString &sql : std::as_const(ddl)) {
        if (Status r = exec(sql); !r.ok()) {
            rollback();
            return r;
        }
    }
    return commit();
}

Result<QStringList> StatementStore::indexNames()
{
    return withReconnect([this] { return tryIndexNames(); });
}

Result<QStringList> StatementStore::tryIndexNames()
{
    QSqlQuery q(m_db);
    // The SQLite query leaves out automatic indexes and the PostgreSQL query leaves out the
    // primary key's index, so only the named secondary indexes are listed.
    const QString sql = m_engine == Engine::SQLite
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                         "AND tbl_name = 'SQL_ABFRAGEN' COLLATE NOCASE AND name NOT LIKE 'sqlite_autoindex%'")
        : QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                         "WHERE i.indrelid = to_regclass('sql_abfragen') AND NOT i.indisprimary");
    if (!q.exec(sql))
        return fail(q.lastError());
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    // The names are sorted ignoring case, which gives the same order on both engines.
    names.sort(Qt::CaseInsensitive);
    return names;
}

Result<QList<StatementKey>> StatementStore::loadKeys(Order order)
{
    return withReconnect([this, order] { return tryLoadKeys(order); });
}

Result<QList<StatementKey>> StatementStore::tryLoadKeys(Order order)
{
    // SQLite reads the keys through two index scans; PostgreSQL reads all three columns in one
    // ordered query.
    if (m_engine == Engine::SQLite)
        return loadKeysFromIndexes(order);
    QString orderBy;
    switch (order) {
    case Order::Natural:
        orderBy = QStringLiteral("ID");
        break;
    case Order::Label:
        // ID as the last sort key breaks ties, for example among NULL labels, so every read gives
        // the same order.
        orderBy = labelOrder() + QStringLiteral(", ID");
        break;
    case Order::ChangedNewestFirst:
        // Never-saved statements last, as on SQLite (PostgreSQL puts NULLs first by default).
        orderBy = QStringLiteral("GEAENDERT DESC NULLS LAST, ID");
        break;
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ID, SUCHBEGRIFF, %1 FROM SQL_ABFRAGEN ORDER BY %2")
                    .arg(stampColumn(), orderBy)))
        return fail(q.lastError());
    QList<StatementKey> keys;
    while (q.next()) {
        StatementKey &key = keys.emplace_back();
        key.id = q.value(0).toLongLong();
        key.label = q.value(1).toString();
        key.changed = stampFromText(q.value(2).toString());
    }
    // An error met while stepping through the rows leaves lastError set after next() returns
    // false; this reports that error instead of returning a cut-off list.
    if (q.lastError().isValid())
        return fail(q.lastError());
    return keys;
}

Result<QList<StatementKey>> StatementStore::loadKeysFromIndexes(Order order)
{
    // Each index covers its own column and the ID; reading the label and the time stamp together
    // would visit every table page (large rows) and is several times slower on a big library.
    // Both scans run in one read transaction, so they see the same rows.
    const bool inTransaction = exec(QStringLiteral("BEGIN")).ok();
    const bool byChanged = order == Order::ChangedNewestFirst;
    QList<StatementKey> keys;
    Status r;
    QSqlQuery primary(m_db);
    primary.setForwardOnly(true);
    const QString primarySql = byChanged
        ? QStringLiteral("SELECT ID, GEAENDERT FROM SQL_ABFRAGEN ORDER BY GEAENDERT DESC, ID")
        : QStringLiteral("SELECT ID, SUCHBEGRIFF FROM SQL_ABFRAGEN ORDER BY %1, ID").arg(labelOrder());
    if (!primary.exec(primarySql)) {
        r = fail(primary.lastError());
    } else {
        QHash<qint64, qsizetype> rowOfId;
        while (primary.next()) {
            StatementKey &key = keys.emplace_back();
            key.id = primary.value(0).toLongLong();
            if (byChanged)
                key.changed = stampFromText(primary.value(1).toString());
            else
                key.label = primary.value(1).toString();
        }
        // The map from ID to position lets the second scan fill in the other field of each key
        // directly.
        rowOfId.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            rowOfId.insert(keys.at(i).id, i);
        QSqlQuery secondary(m_db);
        secondary.setForwardOnly(true);
        // INDEXED BY forces the named index, so the scan reads only index pages; if that index
        // does not exist, the statement fails to prepare.
        const QString secondarySql = byChanged
            ? QStringLiteral("SELECT ID, SUCHBEGRIFF FROM SQL_ABFRAGEN INDEXED BY SUCHBEGRIFF")
            : QStringLiteral("SELECT ID, GEAENDERT FROM SQL_ABFRAGEN INDEXED BY GEAENDERT");
        if (!secondary.exec(secondarySql)) {
            r = fail(secondary.lastError());
        } else {
            while (secondary.next()) {
                const auto row = rowOfId.constFind(secondary.value(0).toLongLong());
                // An ID the first scan did not see is skipped, so the list holds exactly the first
                // scan's rows.
                if (row == rowOfId.cend())
                    continue;
                StatementKey &key = keys[*row];
                if (byChanged)
                    key.label = secondary.value(1).toString();
                else
                    key.changed = stampFromText(secondary.value(1).toString());
            }
        }
    }
    // If BEGIN failed, the scans still ran, only without a shared snapshot, and no COMMIT is sent.
    // Otherwise the read transaction is ended even after a failed scan.
    if (inTransaction)
        (void)exec(QStringLiteral("COMMIT"));
    if (!r.ok())
        return errorResult(r.error());
    // Natural order is ID order. The first scan ran by label, so the keys are sorted by ID here.
    if (order == Order::Natural)
        std::sort(keys.begin(), keys.end(), [](const StatementKey &a, const StatementKey &b) { return a.id < b.id; });
    return keys;
}

Result<std::optional<StatementValues>> StatementStore::loadRecord(qint64 id)
{
    return withReconnect([this, id] { return tryLoadRecord(id); });
}

Result<std::optional<StatementValues>> StatementStore::tryLoadRecord(qint64 id)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ALIASNAME, %1, %2, %3, SUCHBEGRIFF, ID FROM SQL_ABFRAGEN WHERE ID = ?")
                  .arg(bytesColumn(QStringLiteral("BESCHREIBUNG")), stampColumn(),
                       bytesColumn(QStringLiteral("SQL_BEFEHL"))));
    q.addBindValue(id);
    if (!q.exec())
        return fail(q.lastError());
    // A missing ID is not an error: the result holds an empty optional.
    if (!q.next())
        return std::optional<StatementValues>();
    StatementValues values;
    // The select list follows the Field enum, so the enum values serve as column positions.
    values.aliasName = q.value(AliasName).toString();
    values.description = q.value(Description).toByteArray();
    values.changed = stampFromText(q.value(Changed).toString());
    values.sqlText = q.value(SqlText).toByteArray();
    values.label = q.value(Label).toString();
    values.id = q.value(Id).toLongLong();
    return std::optional<StatementValues>(std::move(values));
}

WriteResult<qint64> StatementStore::insertRecord(const StatementValues &values)
{
    return withReconnect([this, &values] { return tryInsertRecord(values); });
}

WriteResult<qint64> StatementStore::tryInsertRecord(const StatementValues &values)
{
    if (Status r = begin(); !r.ok())
        return errorResult(r.error());
    QSqlQuery q(m_db);
    QString sql = QStringLiteral("INSERT INTO SQL_ABFRAGEN (ALIASNAME, BESCHREIBUNG, GEAENDERT, SQL_BEFEHL, "
                                 "SUCHBEGRIFF) VALUES (?, ?, %1, ?, ?)")
                      .arg(stampParameter());
    // PostgreSQL returns the new ID from the insert itself; SQLite reads it from lastInsertId
    // after exec.
    if (m_engine == Engine::PostgreSQL)
        sql += QStringLiteral(" RETURNING ID");
    q.prepare(sql);
    q.addBindValue(textValue(values.aliasName));
    q.addBindValue(bytesValue(values.description));
    q.addBindValue(stampValue(values.changed));
    q.addBindValue(bytesValue(values.sqlText));
    q.addBindValue(textValue(values.label));
    if (!q.exec()) {
        bool unique = false;
        ResultError failure = fail(q.lastError(), &unique);
        rollback();
        // The unique flag travels with the error, so a duplicate label under the unique index can
        // be told apart from other failures.
        return {std::move(failure), unique};
    }
    qint64 id = 0;
    if (m_engine == Engine::PostgreSQL)
        id = q.next() ? q.value(0).toLongLong() : 0;
    else
        id = q.lastInsertId().toLongLong();
    // The query is finished before COMMIT, so it holds no open statement on the connection.
    q.finish();
    if (Status r = commit(); !r.ok())
        return errorResult(r.error());
    return id;
}

WriteResult<void> StatementStore::updateRecord(qint64 id, const StatementValues &values, unsigned fields)
{
    return withReconnect([this, id, &values, fields] { return tryUpdateRecord(id, values, fields); });
}

WriteResult<void> StatementStore::tryUpdateRecord(qint64 id, const StatementValues &values, unsigned fields)
{
    QStringList sets;
    QVariantList binds;
    auto add = [&](Field field, const QString &placeholder, const QVariant &value) {
        // `fields` is a bit mask indexed by Field. For example, 1u << Label | 1u << SqlText (bits
        // 4 and 3) updates only those two columns, and their values are bound in SET order.
        if (fields & (1u << field)) {
            sets << name(field) + QStringLiteral(" = ") + placeholder;
            binds << value;
        }
    };
    add(AliasName, QStringLiteral("?"), textValue(values.aliasName));
    add(Description, QStringLiteral("?"), bytesValue(values.description));
    add(Changed, stampParameter(), stampValue(values.changed));
    add(SqlText, QStringLiteral("?"), bytesValue(values.sqlText));
    add(Label, QStringLiteral("?"), textValue(values.label));
    if (sets.isEmpty())
        sets << QStringLiteral("ID = ID"); // still proves the record exists

    if (Status r = begin(); !r.ok())
        return r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE SQL_ABFRAGEN SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))));
    for (const QVariant &value : std::as_const(binds))
        q.addBindValue(value);
    q.addBindValue(id);
    if (!q.exec()) {
        bool unique = false;
        ResultError failure = fail(q.lastError(), &unique);
        rollback();
        return {std::move(failure), unique};
    }
    // No row updated means another workstation deleted the record: that is no successful save.
    if (q.numRowsAffected() != 1) {
        // The transaction is rolled back rather than committed, since nothing was written.
        rollback();
        return errorResult(
            QStringLiteral("Der Datensatz wurde inzwischen von einer anderen Arbeitsstation gelöscht."));
    }
    q.finish();
    return commit();
}

Status StatementStore::deleteRecord(qint64 id)
{
    return withReconnect([this, id] { return tryDeleteRecord(id); });
}

Status StatementStore::tryDeleteRecord(qint64 id)
{
    // Even a single DELETE runs in its own transaction, so it gets begin's IMMEDIATE start on
    // SQLite and commit's rule that blocks a retry.
    if (Status r = begin(); !r.ok())
        return r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM SQL_ABFRAGEN WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        ResultError failure = fail(q.lastError());
        rollback();
        return failure;
    }
    // A record already deleted elsewhere is just as gone: not an error.
    q.finish();
    return commit();
}
