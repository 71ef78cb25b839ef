#include "SqliteQueryRunner.h"

#include <sqlite3.h>

#include <QSet>

namespace {

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

SqliteQueryRunner::SqliteQueryRunner(sqlite3 *db)
    : m_db(db)
{
}

SqliteQueryRunner::~SqliteQueryRunner()
{
    cancel();
}

bool SqliteQueryRunner::fail()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    cancel();
    return false;
}

bool SqliteQueryRunner::isOnlyTrailingText(const char *tail)
{
    const char *end = m_sql.constData() + m_sql.size();
    while (tail < end && (*tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n' || *tail == ';'))
        ++tail;
    if (tail >= end)
        return true;
    // Only comments left prepare to no statement. A following statement that cannot be prepared
    // yet (it needs a table this one creates) is still a following statement.
    sqlite3_stmt *next = nullptr;
    const char *rest = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &next, &rest);
    const bool onlyComments = rc == SQLITE_OK && next == nullptr;
    sqlite3_finalize(next);
    return onlyComments;
}

bool SqliteQueryRunner::start(const QByteArray &sqlUtf8, ResultSet &result)
{
    cancel();
    m_sql = sqlUtf8;
    m_error.clear();
    m_errorOffset = -1;
    m_hasResultSet = false;
    m_rowsAffected = 0;
    m_live = {};
    result.clear();
    if (!m_db) {
        m_error = QStringLiteral("Keine Verbindung zur Datenbank.");
        return false;
    }
    const char *p = m_sql.constData();
    const char *end = p + m_sql.size();
    while (p < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_db, p, int(end - p), &stmt, &tail) != SQLITE_OK) {
            // The offset counts from the statement being prepared, not from the whole text.
            if (const int at = sqlite3_error_offset(m_db); at >= 0)
                m_errorOffset = (p - m_sql.constData()) + at;
            else if (qstrcmp(sqlite3_errmsg(m_db), "incomplete input") == 0)
                m_errorOffset = m_sql.size(); // the text ended before the statement did
            return fail();
        }
        p = tail;
        if (!stmt)
            continue;
        m_stmt = stmt;
        const bool last = isOnlyTrailingText(p);
        if (last && sqlite3_column_count(stmt) > 0) {
            m_hasResultSet = true;
            m_rowsAffected = 0;
            setUpColumns(result);
            return true;
        }
        const sqlite3_int64 before = sqlite3_total_changes64(m_db);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            return fail();
        // changes() keeps the count of the last INSERT/UPDATE/DELETE, so a DDL statement would
        // report an older count: only a statement that changed rows reports them.
        m_rowsAffected = sqlite3_total_changes64(m_db) != before ? sqlite3_changes64(m_db) : 0;
        sqlite3_finalize(stmt);
        m_stmt = nullptr;
    }
    return true;
}

bool SqliteQueryRunner::readsOneTableInstance()
{
    // The column origins name the table, not its instance: in a self-join the key and the other
    // columns of a row may come from different rows, and a write by that key would change the
    // wrong one. The plan shows one loop per table instance of the outer query; subqueries of
    // the WHERE clause hang below their own entries and do not count.
    const QByteArray sql = QByteArrayLiteral("EXPLAIN QUERY PLAN ") + sqlite3_sql(m_stmt);
    sqlite3_stmt *plan = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &plan, nullptr) != SQLITE_OK) {
        sqlite3_finalize(plan);
        return false;
    }
    int loops = 0;
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const auto *detail = reinterpret_cast<const char *>(sqlite3_column_text(plan, 3));
        const QByteArray d = detail ? QByteArray(detail) : QByteArray();
        if (sqlite3_column_int(plan, 1) == 0 && (d.startsWith("SCAN ") || d.startsWith("SEARCH ")))
            ++loops;
    }
    sqlite3_finalize(plan);
    return loops == 1;
}

namespace {

// The names of the table's primary key columns, in key order.
QStringList primaryKeyNames(sqlite3 *db, const QByteArray &table, const QByteArray &database)
{
    sqlite3_stmt *q = nullptr;
    QStringList names;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk",
                           -1, &q, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(q, 1, table.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 2, database.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(q) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
    }
    sqlite3_finalize(q);
    return names;
}

// Whether the column is its table's rowid: an INTEGER PRIMARY KEY is the rowid only in a rowid
// table with a one-column key.
bool isRowidAlias(sqlite3 *db, const char *database, const char *table, const char *column)
{
    const char *declared = nullptr;
    int notNull = 0, primaryKey = 0, autoInc = 0;
    if (sqlite3_table_column_metadata(db, database, table, column, &declared, nullptr, &notNull, &primaryKey,
                                      &autoInc) != SQLITE_OK
        || !primaryKey || !declared || qstricmp(declared, "INTEGER") != 0)
        return false;
    const char *rowidType = nullptr;
    int rowidPk = 0;
    const bool hasRowid = sqlite3_table_column_metadata(db, database, table, "rowid", &rowidType, nullptr, nullptr,
                                                        &rowidPk, nullptr) == SQLITE_OK;
    return hasRowid && primaryKeyNames(db, table, database).size() == 1;
}

} // namespace

void SqliteQueryRunner::setUpColumns(ResultSet &result)
{
    const int n = sqlite3_column_count(m_stmt);
    QStringList names;
    QList<ColumnKind> kinds;
    QStringList origins;
    QString tableName;
    QString dbName;
    bool singleTable = n > 0;
    for (int c = 0; c < n; ++c) {
        names << QString::fromUtf8(sqlite3_column_name(m_stmt, c));
        const char *table = sqlite3_column_table_name(m_stmt, c);
        const char *origin = sqlite3_column_origin_name(m_stmt, c);
        const char *database = sqlite3_column_database_name(m_stmt, c);
        bool rowidAlias = false;
        if (table && origin && database) {
            const QString t = QString::fromUtf8(table);
            const QString d = QString::fromUtf8(database);
            if (c == 0) {
                tableName = t;
                dbName = d;
            } else if (t != tableName || d != dbName) {
                singleTable = false;
            }
            origins << QString::fromUtf8(origin);
            rowidAlias = isRowidAlias(m_db, database, table, origin);
        } else {
            singleTable = false;
            origins << QString();
        }
        kinds << ColumnKinds::fromSqliteDeclaredType(QByteArray(sqlite3_column_decltype(m_stmt, c)),
                                                     rowidAlias);
        if (rowidAlias && singleTable)
            m_live.keyColumns = {c};
    }
    result.reset(names, kinds);

    if (!singleTable || QSet<QString>(origins.begin(), origins.end()).size() != origins.size()) {
        m_live = {};
        return;
    }
    if (m_live.keyColumns.isEmpty()) {
        // No rowid alias in the result: the table's primary key must be there in full.
        for (const QString &k : primaryKeyNames(m_db, tableName.toUtf8(), dbName.toUtf8())) {
            const qsizetype at = origins.indexOf(k);
            if (at < 0) {
                m_live.keyColumns.clear();
                break;
            }
            m_live.keyColumns << int(at);
        }
    }
    if (m_live.keyColumns.isEmpty() || !readsOneTableInstance()) {
        m_live = {};
        return;
    }
    m_live.table = quoted(dbName) + QLatin1Char('.') + quoted(tableName);
    m_live.columns = origins;
}

QueryRunner::Step SqliteQueryRunner::fetch(ResultSet &result, int maxRows, bool)
{
    if (!m_stmt)
        return m_error.isEmpty() ? Step::Done : Step::Failed;
    const int columns = result.columnCount();
    for (int n = 0; n < maxRows; ++n) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_DONE) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            return Step::Done;
        }
        if (rc != SQLITE_ROW) {
            fail();
            return Step::Failed;
        }
        result.beginRow();
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(m_stmt, c)) {
            case SQLITE_INTEGER:
                result.addInteger(sqlite3_column_int64(m_stmt, c));
                break;
            case SQLITE_FLOAT:
                result.addDouble(sqlite3_column_double(m_stmt, c));
                break;
            case SQLITE_TEXT: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, c));
                result.addText(text, std::size_t(sqlite3_column_bytes(m_stmt, c)));
                break;
            }
            case SQLITE_BLOB: {
                const auto *blob = static_cast<const char *>(sqlite3_column_blob(m_stmt, c));
                result.addBlob(blob, std::size_t(sqlite3_column_bytes(m_stmt, c)));
                break;
            }
            default:
                result.addNull();
                break;
            }
        }
        result.endRow();
    }
    return Step::More;
}

void SqliteQueryRunner::cancel()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

void SqliteQueryRunner::interrupt()
{
    if (m_db)
        sqlite3_interrupt(m_db);
}

void SqliteQueryRunner::abandon()
{
    if (!m_stmt)
        return; // nothing held: Qt closed the connection itself
    // Qt closed the connection while this statement was open: sqlite3_close refused, and Qt let
    // go of the handle all the same. The handle is ours now; once no statement is left on it,
    // close it, or the whole connection (and its file) stays open until the process ends.
    cancel();
    sqlite3_close(m_db);
    m_db = nullptr;
}

void SqliteQueryRunner::finish(ResultSet &, LiveTableInfo *live)
{
    if (live)
        *live = m_live;
}
