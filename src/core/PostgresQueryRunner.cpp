/*
 * Runs a query text over libpq and turns its single-row results into ResultSet rows, converting
 * each value from the server's text form by the column's type number. start() resets the
 * per-request state and sends the text, and fetch() is called until Done or Failed. finish() then
 * reads the catalogue for serial or identity columns and, for live editing, the table and primary
 * key. beginSet() records each column's type, table and table column number, which appendRow() and
 * finish() rely on. cancel() and the destructor drain outstanding results so the connection is
 * left idle.
 */
#include "PostgresQueryRunner.h"

#include "PgTypeOids.h"

#include <libpq-fe.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// from_chars takes the whole field when it is a plain number. The comparisons after it need the
// field to end in a NUL, which libpq's values do.
bool parseDouble(const char *s, int len, double *out)
{
    const auto r = std::from_chars(s, s + len, *out);
    if (r.ec == std::errc() && r.ptr == s + len)
        return true;
    // from_chars does not read the server's spellings of the special values.
    if (std::strcmp(s, "NaN") == 0)
        *out = std::nan("");
    else if (std::strcmp(s, "Infinity") == 0)
        *out = HUGE_VAL;
    else if (std::strcmp(s, "-Infinity") == 0)
        *out = -HUGE_VAL;
    else
        *out = std::strtod(s, nullptr);
    return true;
}

// Any character that is not a hex digit reads as 0.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

} // namespace

// The cancel object is taken once from a live connection. With a null connection there is none,
// and interrupt() does nothing.
PostgresQueryRunner::PostgresQueryRunner(pg_conn *conn)
    : m_conn(conn)
    , m_cancel(conn ? PQgetCancel(conn) : nullptr)
{
}

PostgresQueryRunner::~PostgresQueryRunner()
{
    // A running request is stopped and its results drained before the cancel object is freed.
    cancel();
    if (m_cancel)
        PQfreeCancel(m_cancel);
}

void PostgresQueryRunner::interrupt()
{
    // PQcancel sends its request on a connection of its own: safe beside a thread in PQgetResult.
    if (m_cancel) {
        char buffer[256];
        // libpq writes its error text into the buffer; that text is not used.
        PQcancel(m_cancel, buffer, int(sizeof buffer));
    }
}

// Walks the UTF-8 text one character at a time: each step passes a lead byte and then any
// continuation bytes (10xxxxxx). For "äb" (C3 A4 62) and server position 2, one step gives offset
// 2, the 'b'.
void PostgresQueryRunner::takeErrorPosition(PGresult *res)
{
    // The server counts characters from 1; the runners report UTF-8 byte offsets.
    const char *field = PQresultErrorField(res, PG_DIAG_STATEMENT_POSITION);
    if (!field)
        return;
    long characters = std::strtol(field, nullptr, 10) - 1;
    // A field that holds no number reads as 0, so the position becomes -1 and no offset is set.
    if (characters < 0)
        return;
    qsizetype i = 0;
    const qsizetype n = m_sql.size();
    while (i < n && characters > 0) {
        ++i;
        while (i < n && (uchar(m_sql.at(i)) & 0xC0) == 0x80)
            ++i;
        --characters;
    }
    m_errorOffset = i;
}

int PostgresQueryRunner::socket() const
{
    return m_conn ? PQsocket(m_conn) : -1;
}

QString PostgresQueryRunner::connectionError() const
{
    const QString text = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QString();
    const QString lost = QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen.");
    // A lost server leaves no message at times; the user still needs to hear why nothing ran.
    if (text.isEmpty())
        return lost;
    // libpq's own words ("could not receive data from server: Connection timed out") go along.
    if (m_conn && PQstatus(m_conn) == CONNECTION_BAD)
        return lost + QStringLiteral(" (") + text + u')';
    return text;
}

bool PostgresQueryRunner::start(const QByteArray &sqlUtf8, ResultSet &result)
{
    // A request still running from earlier is stopped first, since libpq takes only one query at a
    // time.
    cancel();
    m_error.clear();
    m_errorOffset = -1;
    // Every per-request value is reset before sending, so a failed send leaves the error text, an
    // offset of -1 and an empty result.
    m_hasResultSet = false;
    m_rowsAffected = 0;
    m_inSet = false;
    m_statements = 0;
    m_sql = sqlUtf8;
    result.clear();
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK || !PQsendQuery(m_conn, sqlUtf8.constData())) {
        m_error = connectionError();
        return false;
    }
    // Single-row mode has to be set after the send and before the first PQgetResult; each row then
    // arrives as a result of its own.
    PQsetSingleRowMode(m_conn);
    m_running = true;
    return true;
}

// Kinds are taken here without the auto-increment flag; finish() sets it once the catalogue is
// read. A table number of 0 marks a column that is not a plain table column.
void PostgresQueryRunner::beginSet(PGresult *res, ResultSet &result)
{
    const int n = PQnfields(res);
    QStringList names;
    QList<ColumnKind> kinds;
    m_types.clear();
    m_tables.clear();
    m_tableColumns.clear();
    for (int c = 0; c < n; ++c) {
        names << QString::fromUtf8(PQfname(res, c));
        m_types << PQftype(res, c);
        m_tables << PQftable(res, c);
        m_tableColumns << PQftablecol(res, c);
        kinds << ColumnKinds::fromPostgresType(PQftype(res, c), false);
    }
    result.reset(names, kinds);
    // A new result set replaces the count of any earlier command.
    m_rowsAffected = 0;
    m_inSet = true;
    m_hasResultSet = true;
}

void PostgresQueryRunner::appendRow(PGresult *res, ResultSet &result)
{
    const int n = int(m_types.size());
    result.beginRow();
    for (int c = 0; c < n; ++c) {
        if (PQgetisnull(res, 0, c)) {
            result.addNull();
            continue;
        }
        const char *v = PQgetvalue(res, 0, c);
        const int len = PQgetlength(res, 0, c);
        switch (m_types.at(c)) {
        case PgTypeOids::Int2:
        case PgTypeOids::Int4:
        case PgTypeOids::Int8:
        case PgTypeOids::Oid: {
            std::int64_t i = 0;
            // A value from_chars cannot read stays 0.
            std::from_chars(v, v + len, i);
            result.addInteger(i);
            break;
        }
        case PgTypeOids::Float4:
        case PgTypeOids::Float8: {
            double d = 0;
            parseDouble(v, len, &d);
            result.addDouble(d);
            break;
        }
        case PgTypeOids::Money: {
            double d = 0;
            if (ResultSet::parseMoney(v, len, &d))
                result.addDouble(d);
            else
                result.addText(v, std::size_t(len));
            break;
        }
        case PgTypeOids::Bool:
            // The server writes booleans as 't' or 'f'.
            result.addInteger(v[0] == 't' ? 1 : 0);
            break;
        case PgTypeOids::Bytea:
            // The hex form "\x4142" is 6 bytes long and gives (6 - 2) / 2 = 2 bytes; m_scratch is
            // reused from row to row. Other forms go through PQunescapeBytea, whose buffer is
            // freed right after addBlob.
            if (len >= 2 && v[0] == '\\' && v[1] == 'x') {
                m_scratch.resize(std::size_t(len - 2) / 2);
                for (std::size_t i = 0; i < m_scratch.size(); ++i)
                    m_scratch[i] = char(hexDigit(v[2 + 2 * i]) << 4 | hexDigit(v[3 + 2 * i]));
                result.addBlob(m_scratch.data(), m_scratch.size());
            } else {
                std::size_t size = 0;
                unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(v), &size);
                result.addBlob(reinterpret_cast<const char *>(raw), size);
                PQfreemem(raw);
            }
            break;
        default:
            result.addText(v, std::size_t(len));
            break;
        }
    }
    result.endRow();
}

// Reads results until maxRows rows have come in, every result of the text is read, or (when not
// blocking) the socket has nothing more. The row check follows each result, so a maxRows of 0 or
// less returns More after the first one.
QueryRunner::Step PostgresQueryRunner::fetch(ResultSet &result, int maxRows, bool block)
{
    if (!m_running)
        return m_error.isEmpty() ? Step::Done : Step::Failed;
    int rows = 0;
    for (;;) {
        // Read from the socket only when nothing complete is buffered: every read compacts
        // libpq's input buffer, which costs a copy of all unread rows.
        if (!block && PQisBusy(m_conn)) {
            if (!PQconsumeInput(m_conn)) {
                m_error = connectionError();
                m_running = false;
                return Step::Failed;
            }
            if (PQisBusy(m_conn))
                return Step::WouldBlock;
        }
        PGresult *res = PQgetResult(m_conn);
        // No result left means every statement of the text has been read.
        if (!res) {
            m_running = false;
            return m_error.isEmpty() ? Step::Done : Step::Failed;
        }
        switch (PQresultStatus(res)) {
        case PGRES_SINGLE_TUPLE:
            if (!m_inSet)
                beginSet(res, result);
            appendRow(res, result);
            ++rows;
            break;
        case PGRES_TUPLES_OK:
            // A statement's end also starts the set when it had no rows, so an empty result still
            // gets its column names.
            if (!m_inSet)
                beginSet(res, result);
            m_inSet = false;
            ++m_statements;
            break;
        case PGRES_COMMAND_OK:
            ++m_statements;
            // A later statement without result set makes the text's result "rows affected".
            if (m_hasResultSet)
                result.clear();
            m_hasResultSet = false;
            m_inSet = false;
            // PQcmdTuples gives an empty text for commands without a count, which reads as 0.
            m_rowsAffected = std::atoll(PQcmdTuples(res));
            break;
        case PGRES_EMPTY_QUERY:
            break;
        case PGRES_COPY_IN:
            m_error = QStringLiteral("COPY wird hier nicht unterstützt.");
            // Ending the copy lets the server move on to the rest of the text.
            PQputCopyEnd(m_conn, "COPY is not supported here");
            break;
        case PGRES_COPY_OUT: {
            m_error = QStringLiteral("COPY wird hier nicht unterstützt.");
            char *buffer = nullptr;
            // The last argument 0 makes PQgetCopyData wait, so the copy's rows are read and
            // dropped in full.
            while (PQgetCopyData(m_conn, &buffer, 0) > 0)
                PQfreemem(buffer);
            break;
        }
        default:
            // The server stops at the first error; the remaining results are drained all the same.
            if (m_error.isEmpty() && PQstatus(m_conn) == CONNECTION_BAD)
                m_error = connectionError();
            if (m_error.isEmpty()) {
                m_error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
                takeErrorPosition(res);
            }
            if (m_error.isEmpty())
                m_error = connectionError();
            break;
        }
        PQclear(res);
        // rows counts only data rows, so More comes right after the maxRows-th row.
        if (rows >= maxRows)
            return Step::More;
    }
}

void PostgresQueryRunner::cancel()
{
    // Interrupts, then reads every remaining result with blocking calls until libpq has none,
    // which leaves the connection ready for the next start().
    if (!m_running || !m_conn)
        return;
    interrupt();
    while (PGresult *res = PQgetResult(m_conn))
        PQclear(res);
    m_running = false;
}

void PostgresQueryRunner::abandon()
{
    // The handle is dropped without any libpq call; the cancel object stays until the destructor.
    m_running = false;
    m_conn = nullptr;
}

void PostgresQueryRunner::finish(ResultSet &result, LiveTableInfo *live)
{
    // live is cleared first, so every early return leaves no table for editing.
    if (live)
        *live = {};
    // Runs only after the request is over and only if it ended with a result set.
    if (!m_hasResultSet || m_running || !m_conn)
        return;
    // Collects the distinct table numbers; 0 stands for a computed column and is left out.
    QSet<unsigned int> tables;
    for (unsigned int t : m_tables)
        if (t)
            tables.insert(t);
    if (tables.isEmpty())
        return;
    // The numbers become an array literal: "{" then "16384,", with the last comma replaced, gives
    // "{16384}".
    QByteArray oids = "{";
    for (unsigned int t : tables)
        oids += QByteArray::number(t) + ',';
    oids[oids.size() - 1] = '}';
    // Serial and identity columns, and the primary key: the row description does not carry them.
    static const char sql[] =
        "SELECT a.attrelid, a.attnum, a.attname, c.oid::regclass::text,"
        " (a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false)),"
        " coalesce(a.attnum = ANY(i.indkey::int2[]), false)"
        " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
        " LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
        " LEFT JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary"
        " WHERE a.attrelid = ANY($1::oid[]) AND a.attnum > 0 AND NOT a.attisdropped";
    const char *params[] = {oids.constData()};
    PGresult *res = PQexecParams(m_conn, sql, 1, nullptr, params, nullptr, nullptr, 0);
    // A failing lookup leaves the kinds as streamed and offers no live editing.
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        PQclear(res);
        return;
    }
    struct Attribute { QString name; bool autoIncrement; bool key; };
    QHash<quint64, Attribute> attributes;
    QHash<unsigned int, QString> tableNames;
    QHash<unsigned int, int> keyCount;
    for (int r = 0; r < PQntuples(res); ++r) {
        const unsigned int rel = unsigned(std::strtoul(PQgetvalue(res, r, 0), nullptr, 10));
        const int num = std::atoi(PQgetvalue(res, r, 1));
        const bool key = PQgetvalue(res, r, 5)[0] == 't';
        // The key puts the table number in the upper 32 bits and the column number in the lower,
        // one entry per table column.
        attributes.insert(quint64(rel) << 32 | quint32(num),
                          {QString::fromUtf8(PQgetvalue(res, r, 2)), PQgetvalue(res, r, 4)[0] == 't', key});
        tableNames.insert(rel, QString::fromUtf8(PQgetvalue(res, r, 3)));
        // keyCount ends as the number of primary key columns of each table.
        if (key)
            keyCount[rel] += 1;
    }
    PQclear(res);

    for (int c = 0; c < m_types.size(); ++c) {
        const auto it = attributes.constFind(quint64(m_tables.at(c)) << 32 | quint32(m_tableColumns.at(c)));
        if (it != attributes.constEnd() && it->autoIncrement)
            result.setColumnKind(c, ColumnKinds::fromPostgresType(m_types.at(c), true));
    }
    // Live editing needs every result column to come from the same single table.
    if (!live || tables.size() != 1 || m_tables.contains(0u))
        return;
    const unsigned int rel = *tables.begin();
    LiveTableInfo info;
    QSet<int> seen;
    // Each result column must name a different column of that table; a column shown twice, or one
    // not found, ends without live info.
    for (int c = 0; c < m_types.size(); ++c) {
        const auto it = attributes.constFind(quint64(rel) << 32 | quint32(m_tableColumns.at(c)));
        if (it == attributes.constEnd() || seen.contains(m_tableColumns.at(c)))
            return;
        seen.insert(m_tableColumns.at(c));
        info.columns << it->name;
        if (it->key)
            info.keyColumns << c;
    }
    // All primary key columns must be in the result: a key (a, b) with only a selected gives 1
    // against 2.
    if (info.keyColumns.isEmpty() || info.keyColumns.size() != keyCount.value(rel))
        return;
    if (!readsOneTableInstance())
        return;
    info.table = tableNames.value(rel);
    *live = info;
}

namespace {

// Table scans of the outer query in a plan of EXPLAIN (FORMAT JSON); subplans do not count.
int outerScans(const QJsonObject &node)
{
    // Counts nodes that name a relation and goes down into the children, except the inner side of
    // a semi or anti join. A join of a table with itself has two scans; a plain select on one
    // table has one.
    const QString link = node.value(QLatin1String("Parent Relationship")).toString();
    if (link == QLatin1String("SubPlan") || link == QLatin1String("InitPlan"))
        return 0;
    int scans = node.contains(QLatin1String("Relation Name")) ? 1 : 0;
    // A semi or anti join only tests its inner side: the rows come from the outer one.
    const QString join = node.value(QLatin1String("Join Type")).toString();
    const bool testsInner = join == QLatin1String("Semi") || join == QLatin1String("Anti");
    const QJsonArray children = node.value(QLatin1String("Plans")).toArray();
    for (const QJsonValue &child : children) {
        const QJsonObject c = child.toObject();
        if (!testsInner || c.value(QLatin1String("Parent Relationship")).toString() != QLatin1String("Inner"))
            scans += outerScans(c);
    }
    return scans;
}

} // namespace

// Plans the text again with EXPLAIN, which does not run it, and accepts it only when the outer
// query scans one table once. A failed EXPLAIN or unreadable JSON gives an empty array and false.
bool PostgresQueryRunner::readsOneTableInstance()
{
    // The row description names the table, not its instance: in a self-join the key and the
    // other columns of a row may come from different rows, and a write by that key would change
    // the wrong one. Only a text of one statement can be planned again on its own.
    if (m_statements != 1)
        return false;
    PGresult *res = PQexec(m_conn, (QByteArrayLiteral("EXPLAIN (FORMAT JSON) ") + m_sql).constData());
    const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
    const QByteArray json = ok ? QByteArray(PQgetvalue(res, 0, 0)) : QByteArray();
    PQclear(res);
    const QJsonArray plans = QJsonDocument::fromJson(json).array();
    return plans.size() == 1 && outerScans(plans.at(0).toObject().value(QLatin1String("Plan")).toObject()) == 1;
}
