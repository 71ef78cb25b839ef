#include "StatementStore.h"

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
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant bytesValue(const QByteArray &bytes)
{
    return bytes.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

QVariant stampValue(qint64 stamp)
{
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
    const QString driver = db.driverName();
    if (driver.startsWith(QLatin1String("QSQLITE")))
        return Engine::SQLite;
    if (driver.startsWith(QLatin1String("QPSQL")))
        return Engine::PostgreSQL;
    return std::nullopt;
}

StatementStore::Result StatementStore::fromError(const QSqlError &error) const
{
    const QString code = error.nativeErrorCode();
    // By native code only: SQLite reports a constraint as a connection error type.
    const bool unique = m_engine == Engine::SQLite
        ? (code == QLatin1String("2067") || code == QLatin1String("1555"))
        : code == QLatin1String("23505");
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty()) // what a dead PostgreSQL connection reports
        text = QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.");
    return Result::failure(text, unique);
}

StatementStore::Result StatementStore::exec(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        return fromError(q.lastError());
    return {};
}

StatementStore::Result StatementStore::begin()
{
    // A deferred BEGIN on SQLite fails with 517 once another workstation has committed.
    return exec(m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

void StatementStore::rollback()
{
    // PostgreSQL refuses every later statement until the failed transaction is rolled back.
    exec(QStringLiteral("ROLLBACK"));
}

StatementStore::Result StatementStore::commit()
{
    Result r = exec(QStringLiteral("COMMIT"));
    if (!r.ok)
        rollback();
    return r;
}

QString StatementStore::stampColumn() const
{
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
    return m_engine == Engine::SQLite ? QStringLiteral("?") : QStringLiteral("CAST(? AS TIMESTAMP(3))");
}

StatementStore::Result StatementStore::tableExists(bool *exists)
{
    *exists = false;
    QSqlQuery q(m_db);
    const QString sql = m_engine == Engine::SQLite
        ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'SQL_ABFRAGEN' "
                         "COLLATE NOCASE")
        : QStringLiteral("SELECT 1 WHERE to_regclass('sql_abfragen') IS NOT NULL");
    if (!q.exec(sql))
        return fromError(q.lastError());
    *exists = q.next();
    return {};
}

StatementStore::Result StatementStore::ensureSchema()
{
    bool exists = false;
    if (Result r = tableExists(&exists); !r.ok)
        return r;
    QStringList present;
    if (exists) {
        const Result r = indexNames(&present);
        if (!r.ok)
            return r;
    }
    const bool hasLabelIndex = present.contains(kLabelIndex, Qt::CaseInsensitive);
    const bool hasChangedIndex = present.contains(kChangedIndex, Qt::CaseInsensitive);
    if (exists && hasLabelIndex && hasChangedIndex)
        return {};

    QStringList ddl;
    if (m_engine == Engine::SQLite) {
        if (!exists)
            ddl << QStringLiteral("CREATE TABLE SQL_ABFRAGEN (ALIASNAME VARCHAR(30), BESCHREIBUNG BLOB, "
                                  "GEAENDERT TEXT, SQL_BEFEHL BLOB, SUCHBEGRIFF VARCHAR(60), "
                                  "ID INTEGER PRIMARY KEY AUTOINCREMENT)");
        if (!hasLabelIndex)
            ddl << QStringLiteral("CREATE UNIQUE INDEX SUCHBEGRIFF ON SQL_ABFRAGEN (SUCHBEGRIFF)");
        if (!hasChangedIndex)
            ddl << QStringLiteral("CREATE INDEX GEAENDERT ON SQL_ABFRAGEN (GEAENDERT DESC)");
    } else {
        if (!exists)
            ddl << QStringLiteral("CREATE TABLE SQL_ABFRAGEN (ALIASNAME VARCHAR(30), BESCHREIBUNG BYTEA, "
                                  "GEAENDERT TIMESTAMP(3), SQL_BEFEHL BYTEA, SUCHBEGRIFF VARCHAR(60), "
                                  "ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY)");
        if (!hasLabelIndex)
            ddl << QStringLiteral("CREATE UNIQUE INDEX \"SUCHBEGRIFF\" ON SQL_ABFRAGEN (SUCHBEGRIFF)");
        if (!hasChangedIndex)
            ddl << QStringLiteral("CREATE INDEX \"GEAENDERT\" ON SQL_ABFRAGEN (GEAENDERT DESC NULLS LAST)");
    }

    Result r = begin();
    if (!r.ok)
        return r;
    for (const QString &sql : std::as_const(ddl)) {
        r = exec(sql);
        if (!r.ok) {
            rollback();
            return r;
        }
    }
    return commit();
}

StatementStore::Result StatementStore::indexNames(QStringList *names)
{
    names->clear();
    QSqlQuery q(m_db);
    const QString sql = m_engine == Engine::SQLite
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                         "AND tbl_name = 'SQL_ABFRAGEN' COLLATE NOCASE AND name NOT LIKE 'sqlite_autoindex%'")
        : QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                         "WHERE i.indrelid = to_regclass('sql_abfragen') AND NOT i.indisprimary");
    if (!q.exec(sql))
        return fromError(q.lastError());
    while (q.next())
        names->append(q.value(0).toString());
    names->sort(Qt::CaseInsensitive);
    return {};
}

StatementStore::Result StatementStore::loadKeys(Order order, QList<StatementKey> *keys)
{
    keys->clear();
    if (m_engine == Engine::SQLite)
        return loadKeysFromIndexes(order, keys);
    QString orderBy;
    switch (order) {
    case Order::Natural:
        orderBy = QStringLiteral("ID");
        break;
    case Order::Label:
        orderBy = QStringLiteral("SUCHBEGRIFF, ID");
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
        return fromError(q.lastError());
    while (q.next()) {
        StatementKey &key = keys->emplace_back();
        key.id = q.value(0).toLongLong();
        key.label = q.value(1).toString();
        key.changed = stampFromText(q.value(2).toString());
    }
    if (q.lastError().isValid())
        return fromError(q.lastError());
    return {};
}

StatementStore::Result StatementStore::loadKeysFromIndexes(Order order, QList<StatementKey> *keys)
{
    // Each index covers its own column and the ID; reading the label and the time stamp together
    // would visit every table page (large rows) and is several times slower on a big library.
    // Both scans run in one read transaction, so they see the same rows.
    const bool inTransaction = exec(QStringLiteral("BEGIN")).ok;
    const bool byChanged = order == Order::ChangedNewestFirst;
    QSqlQuery primary(m_db);
    primary.setForwardOnly(true);
    const QString primarySql = byChanged
        ? QStringLiteral("SELECT ID, GEAENDERT FROM SQL_ABFRAGEN ORDER BY GEAENDERT DESC, ID")
        : QStringLiteral("SELECT ID, SUCHBEGRIFF FROM SQL_ABFRAGEN ORDER BY SUCHBEGRIFF, ID");
    Result r;
    if (!primary.exec(primarySql)) {
        r = fromError(primary.lastError());
    } else {
        QHash<qint64, qsizetype> rowOfId;
        while (primary.next()) {
            StatementKey &key = keys->emplace_back();
            key.id = primary.value(0).toLongLong();
            if (byChanged)
                key.changed = stampFromText(primary.value(1).toString());
            else
                key.label = primary.value(1).toString();
        }
        rowOfId.reserve(keys->size());
        for (qsizetype i = 0; i < keys->size(); ++i)
            rowOfId.insert(keys->at(i).id, i);
        QSqlQuery secondary(m_db);
        secondary.setForwardOnly(true);
        const QString secondarySql = byChanged
            ? QStringLiteral("SELECT ID, SUCHBEGRIFF FROM SQL_ABFRAGEN INDEXED BY SUCHBEGRIFF")
            : QStringLiteral("SELECT ID, GEAENDERT FROM SQL_ABFRAGEN INDEXED BY GEAENDERT");
        if (!secondary.exec(secondarySql)) {
            r = fromError(secondary.lastError());
        } else {
            while (secondary.next()) {
                const auto row = rowOfId.constFind(secondary.value(0).toLongLong());
                if (row == rowOfId.cend())
                    continue;
                StatementKey &key = (*keys)[*row];
                if (byChanged)
                    key.label = secondary.value(1).toString();
                else
                    key.changed = stampFromText(secondary.value(1).toString());
            }
        }
    }
    if (inTransaction)
        exec(QStringLiteral("COMMIT"));
    if (!r.ok) {
        keys->clear();
        return r;
    }
    if (order == Order::Natural)
        std::sort(keys->begin(), keys->end(), [](const StatementKey &a, const StatementKey &b) { return a.id < b.id; });
    return {};
}

StatementStore::Result StatementStore::loadRecord(qint64 id, StatementValues *values, bool *found)
{
    *values = StatementValues();
    *found = false;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ALIASNAME, %1, %2, %3, SUCHBEGRIFF, ID FROM SQL_ABFRAGEN WHERE ID = ?")
                  .arg(bytesColumn(QStringLiteral("BESCHREIBUNG")), stampColumn(),
                       bytesColumn(QStringLiteral("SQL_BEFEHL"))));
    q.addBindValue(id);
    if (!q.exec())
        return fromError(q.lastError());
    if (!q.next())
        return {};
    *found = true;
    values->aliasName = q.value(AliasName).toString();
    values->description = q.value(Description).toByteArray();
    values->changed = stampFromText(q.value(Changed).toString());
    values->sqlText = q.value(SqlText).toByteArray();
    values->label = q.value(Label).toString();
    values->id = q.value(Id).toLongLong();
    return {};
}

StatementStore::Result StatementStore::insertRecord(const StatementValues &values)
{
    Result r = begin();
    if (!r.ok)
        return r;
    QSqlQuery q(m_db);
    QString sql = QStringLiteral("INSERT INTO SQL_ABFRAGEN (ALIASNAME, BESCHREIBUNG, GEAENDERT, SQL_BEFEHL, "
                                 "SUCHBEGRIFF) VALUES (?, ?, %1, ?, ?)")
                      .arg(stampParameter());
    if (m_engine == Engine::PostgreSQL)
        sql += QStringLiteral(" RETURNING ID");
    q.prepare(sql);
    q.addBindValue(textValue(values.aliasName));
    q.addBindValue(bytesValue(values.description));
    q.addBindValue(stampValue(values.changed));
    q.addBindValue(bytesValue(values.sqlText));
    q.addBindValue(textValue(values.label));
    if (!q.exec()) {
        r = fromError(q.lastError());
        rollback();
        return r;
    }
    qint64 id = 0;
    if (m_engine == Engine::PostgreSQL)
        id = q.next() ? q.value(0).toLongLong() : 0;
    else
        id = q.lastInsertId().toLongLong();
    q.finish();
    r = commit();
    r.id = r.ok ? id : 0;
    return r;
}

StatementStore::Result StatementStore::updateRecord(qint64 id, const StatementValues &values, unsigned fields)
{
    QStringList sets;
    QVariantList binds;
    auto add = [&](Field field, const QString &placeholder, const QVariant &value) {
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

    Result r = begin();
    if (!r.ok)
        return r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE SQL_ABFRAGEN SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))));
    for (const QVariant &value : std::as_const(binds))
        q.addBindValue(value);
    q.addBindValue(id);
    if (!q.exec()) {
        r = fromError(q.lastError());
        rollback();
        return r;
    }
    // No row updated means another workstation deleted the record: that is no successful save.
    if (q.numRowsAffected() != 1) {
        rollback();
        return Result::failure(
            QStringLiteral("Der Datensatz wurde inzwischen von einer anderen Arbeitsstation gelöscht."));
    }
    q.finish();
    return commit();
}

StatementStore::Result StatementStore::deleteRecord(qint64 id)
{
    Result r = begin();
    if (!r.ok)
        return r;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM SQL_ABFRAGEN WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        r = fromError(q.lastError());
        rollback();
        return r;
    }
    // A record already deleted elsewhere is just as gone: not an error.
    q.finish();
    return commit();
}
