/*
 * Chooses how an SQL text is run and, when no native handle is recognized, runs it through one
 * forward-only QSqlQuery. start resets the state and executes the whole text. takeResult skips
 * statements without rows until it finds a result set and sets up its columns. fetch then copies
 * rows in batches and switches to the driver's next result when one runs out. m_hasResultSet and
 * m_rowsAffected carry state between these calls.
 */
#include "GenericQueryRunner.h"

#include <sqlite3.h>
#include <libpq-fe.h>

#include "PostgresQueryRunner.h"
#include "SqliteQueryRunner.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// Maps the field's Qt type to a column kind; isAutoValue is consulted only for unlisted types, so
// an auto-valued Int column stays Integer32.
ColumnKind kindOf(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Short: return ColumnKind::Integer16;
    case QMetaType::Int: return ColumnKind::Integer32;
    case QMetaType::LongLong: return ColumnKind::Integer64;
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return ColumnKind::Unsigned;
    case QMetaType::Double: return ColumnKind::Float;
    case QMetaType::Float: return ColumnKind::Single;
    case QMetaType::Bool: return ColumnKind::Boolean;
    case QMetaType::QByteArray: return ColumnKind::Blob;
    case QMetaType::QDate: return ColumnKind::Date;
    case QMetaType::QTime: return ColumnKind::Time;
    case QMetaType::QDateTime: return ColumnKind::DateTime;
    default: return field.isAutoValue() ? ColumnKind::AutoIncrement : ColumnKind::Text;
    }
}

} // namespace

std::unique_ptr<QueryRunner> QueryRunner::create(const QSqlDatabase &db)
{
    // The driver's handle is a QVariant whose type name tells which native API it wraps; an
    // invalid database, a null pointer inside a known type or any other driver falls through to
    // the generic runner.
    if (db.isValid() && db.driver()) {
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            if (sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data()))
                return std::make_unique<SqliteQueryRunner>(h);
        } else if (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0) {
            if (PGconn *h = *static_cast<PGconn *const *>(handle.data()))
                return std::make_unique<PostgresQueryRunner>(h);
        }
    }
    return std::make_unique<GenericQueryRunner>(db);
}

GenericQueryRunner::GenericQueryRunner(const QSqlDatabase &db)
    : m_db(db)
    , m_query(db)
{
}

bool GenericQueryRunner::start(const QByteArray &sqlUtf8, ResultSet &result)
{
    m_error.clear();
    m_hasResultSet = false;
    m_rowsAffected = 0;
    result.clear();
    if (!m_db.isOpen()) {
        m_error = m_db.lastError().text().trimmed();
        if (m_error.isEmpty())
            m_error = QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet.");
        return false;
    }
    // A fresh QSqlQuery drops whatever the previous run left active, and forward-only mode lets
    // the driver skip caching rows that are read only once.
    m_query = QSqlQuery(m_db);
    m_query.setForwardOnly(true);
    if (!m_query.exec(QString::fromUtf8(sqlUtf8))) {
        m_error = m_query.lastError().text().trimmed();
        return false;
    }
    // Both More (a result set is ready) and Done (only row counts) count as success; a failure
    // leaves its message in m_error.
    return takeResult(result) != Step::Failed;
}

QueryRunner::Step GenericQueryRunner::takeResult(ResultSet &result)
{
    // Statements without a result set before the last one only count their rows.
    while (!m_query.isSelect()) {
        // A driver reports -1 when the count is unknown; clamping keeps the count at zero or more,
        // and each later statement overwrites it.
        m_rowsAffected = qMax(0, m_query.numRowsAffected());
        if (!m_query.nextResult())
            return m_query.lastError().isValid() ? failed() : Step::Done;
    }
    m_hasResultSet = true;
    const QSqlRecord rec = m_query.record();
    QStringList names;
    QList<ColumnKind> kinds;
    for (int c = 0; c < rec.count(); ++c) {
        names << rec.fieldName(c);
        kinds << kindOf(rec.field(c));
    }
    result.reset(names, kinds);
    return Step::More;
}

QueryRunner::Step GenericQueryRunner::failed()
{
    m_error = m_query.lastError().text().trimmed();
    return Step::Failed;
}

// The block flag is not used; a maxRows of zero or less reads nothing and returns More.
QueryRunner::Step GenericQueryRunner::fetch(ResultSet &result, int maxRows, bool)
{
    if (!m_hasResultSet || !m_query.isActive())
        return Step::Done;
    for (int n = 0; n < maxRows; ++n) {
        if (!m_query.next()) {
            if (m_query.lastError().isValid())
                return failed();
            // A text of several statements yields the last one's result: move on to the next, if
            // the driver has one (the rows read so far make way for it).
            if (!m_query.nextResult()) {
                if (m_query.lastError().isValid())
                    return failed();
                m_query.finish();
                return Step::Done;
            }
            // If the next result holds only row counts, takeResult returns Done with
            // m_hasResultSet still false, so this call reports More and the following fetch
            // returns Done.
            m_hasResultSet = false;
            result.clear();
            return takeResult(result) == Step::Failed ? Step::Failed : Step::More;
        }
        result.beginRow();
        for (int c = 0; c < result.columnCount(); ++c)
            result.addVariant(m_query.value(c), result.columnKind(c));
        result.endRow();
    }
    return Step::More;
}

void GenericQueryRunner::cancel()
{
    // finish makes the query inactive, so a later fetch returns Done at once.
    m_query.finish();
}

void GenericQueryRunner::finish(ResultSet &, LiveTableInfo *live)
{
    if (live)
        *live = {};
}
