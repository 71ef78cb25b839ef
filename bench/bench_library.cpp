// Opening a large statement library and moving to its last label, against the engine's own
// key query in the same run: time (median of several rounds), resident memory and bytes held.
//
//   bench_library [statements=100000] [rounds=5]
// PostgreSQL is measured too when OXNET_TEST_PG_URL names a server.

#include "StatementTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Resident set size in bytes, taken from the second field of /proc/self/statm, which counts pages:
// with 4096-byte pages a field of 2500 gives 10,240,000. It returns 0 when the file can't be
// opened or has fewer than two fields.
long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Heap bytes in use: unlike the resident size it also sees memory reused from earlier rounds.
long heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return long(info.uordblks + info.hblkhd); // small blocks plus large mmapped ones
}

// Sorts its own copy of the vector and needs at least one value. With an even count it returns the
// upper of the two middle values, so {3, 1, 4, 2} gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The engine's own work: run the key query and read every value, holding nothing.
double engineQueryMs(const QSqlDatabase &db, qint64 *checksum)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q(db);
    // Forward-only keeps the driver from caching rows it has already passed.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ID, SUCHBEGRIFF, GEAENDERT FROM SQL_ABFRAGEN ORDER BY SUCHBEGRIFF"))) {
        std::fprintf(stderr, "query failed: %s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    // Each row's id, label length and GEAENDERT null flag are folded into the checksum. This
    // forces every value to be fetched and converted, and main prints the sum. A failed exec
    // returns -1 instead of a time.
    while (q.next())
        *checksum += q.value(0).toLongLong() + q.value(1).toString().size() + q.value(2).isNull();
    return timer.nsecsElapsed() / 1e6;
}

double tableOpenMs(const QSqlDatabase &db, qint64 *checksum, long *rssDelta, long *heapDelta, qint64 *bytesHeld)
{
    const long rssBefore = residentBytes();
    const long heapBefore = heapInUse();
    QElapsedTimer timer;
    timer.start();
    StatementTable table(db);
    if (!table.open() || !table.last()) {
        std::fprintf(stderr, "table failed: %s\n", qPrintable(table.lastError()));
        return -1;
    }
    // The time is read before the memory probes, so reading /proc and mallinfo2 is not timed. The
    // probes run while the table is still alive, so the keys it keeps are included in the deltas.
    const double ms = timer.nsecsElapsed() / 1e6;
    *rssDelta = residentBytes() - rssBefore;
    *heapDelta = heapInUse() - heapBefore;
    *checksum += table.currentId();
    // This is an estimate, not a measurement: one StatementKey per record, plus 16 bytes of string
    // header and two bytes per UTF-16 unit of capacity for each label. A filled label such as
    // "Befehl 0012345" has 14 units, so it costs at least 44 bytes beyond sizeof(StatementKey).
    qint64 held = qint64(table.recordCount()) * qint64(sizeof(StatementKey));
    for (int i = 0; i < table.recordCount(); ++i)
        held += 16 + table.keyAt(i).label.capacity() * 2; // string header and UTF-16 data
    *bytesHeld = held;
    return ms;
}

void measure(const char *engine, const QSqlDatabase &db, int count, int rounds)
{
    qint64 checksum = 0;
    engineQueryMs(db, &checksum); // warm the caches for both sides alike
    long rssDelta = 0;
    long heapDelta = 0;
    qint64 bytesHeld = 0;
    tableOpenMs(db, &checksum, &rssDelta, &heapDelta, &bytesHeld); // first open: its memory figures count
    std::vector<double> engineTimes, tableTimes;
    for (int i = 0; i < rounds; ++i) {
        engineTimes.push_back(engineQueryMs(db, &checksum));
        // Later opens can reuse heap freed by earlier tables, so their deltas would come out low.
        // Their memory figures go into these ignored variables.
        long ignoredRss = 0;
        long ignoredHeap = 0;
        qint64 ignoredBytes = 0;
        tableTimes.push_back(tableOpenMs(db, &checksum, &ignoredRss, &ignoredHeap, &ignoredBytes));
    }
    const double engineMs = median(engineTimes);
    const double tableMs = median(tableTimes);
    std::printf("%-10s engine key query %8.1f ms | table open + last %8.1f ms | ratio %.2f (limit 1.50)\n",
                engine, engineMs, tableMs, tableMs / engineMs);
    // Bytes per statement is the first open's heap delta divided by the count. For example, 12 MiB
    // over 100,000 statements is about 126 bytes.
    std::printf("%-10s table memory: heap in use +%.1f MiB, resident +%.1f MiB, keys held %.1f MiB "
                "(%.0f bytes per statement; checksum %lld)\n",
                engine, heapDelta / 1048576.0, rssDelta / 1048576.0, bytesHeld / 1048576.0,
                double(heapDelta) / count, static_cast<long long>(checksum));
}

bool fill(const QSqlDatabase &db, bool postgres, int count)
{
    // Create through the table so the layout is the one the program uses.
    {
        // The table lives only in this block: it creates the schema and is destroyed before the
        // bulk insert runs.
        StatementTable table(db);
        if (!table.open()) {
            std::fprintf(stderr, "create failed: %s\n", qPrintable(table.lastError()));
            return false;
        }
    }
    // Payloads differ by engine. On PostgreSQL, repeat gives 40 × 22 = 880 description bytes and
    // 25 × 21 = 525 SQL bytes. On SQLite, printf('%.*c') repeats one character to 800 and 500
    // bytes.
    QSqlQuery q(db);
    // Each label is "Befehl " plus seven digits of (n * 7919) % count, so label order differs from
    // id order. For count 100,000, which shares no factor with 7919, every label is distinct; n =
    // 1 gives "Befehl 0007919". GEAENDERT advances one second per row.
    const QString sql = postgres
        ? QStringLiteral("INSERT INTO SQL_ABFRAGEN (ALIASNAME, BESCHREIBUNG, GEAENDERT, SQL_BEFEHL, SUCHBEGRIFF) "
                         "SELECT 'VERKAUF', convert_to(repeat('{\\rtf1 Beschreibung } ', 40), 'UTF8'), "
                         "TIMESTAMP '2024-01-01' + n * INTERVAL '1 second', "
                         "convert_to(repeat('SELECT * FROM KUNDEN ', 25), 'UTF8'), "
                         "'Befehl ' || lpad(((n * 7919) % COUNT)::text, 7, '0') "
                         "FROM generate_series(0, COUNT - 1) AS n")
        : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < COUNT - 1) "
                         "INSERT INTO SQL_ABFRAGEN (ALIASNAME, BESCHREIBUNG, GEAENDERT, SQL_BEFEHL, SUCHBEGRIFF) "
                         "SELECT 'VERKAUF', CAST(printf('%.*c', 800, 'x') AS BLOB), "
                         "strftime('%Y-%m-%dT%H:%M:%f', '2024-01-01', '+' || n || ' seconds'), "
                         "CAST(printf('%.*c', 500, 'y') AS BLOB), "
                         "printf('Befehl %07d', (n * 7919) % COUNT) FROM s");
    // Every COUNT in the text is replaced before exec, so with count 1000 "n < COUNT - 1" becomes
    // "n < 1000 - 1".
    if (!q.exec(QString(sql).replace(QStringLiteral("COUNT"), QString::number(count)))) {
        std::fprintf(stderr, "fill failed: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A missing argument gives the default. A non-numeric one becomes 0 through toInt.
    const int count = args.size() > 1 ? args[1].toInt() : 100000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 5;
    std::printf("%d statements, median of %d rounds\n", count, rounds);

    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_sqlite"));
        db.setDatabaseName(dir.filePath(QStringLiteral("library.sqlite")));
        if (db.open() && fill(db, false, count))
            measure("SQLite", db, count, rounds);
        db.close();
    }
    // The handle was closed and its block left first, because Qt expects no QSqlDatabase for the
    // name to remain when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("bench_sqlite"));

    const QString pgUrl = qEnvironmentVariable("OXNET_TEST_PG_URL");
    if (pgUrl.isEmpty()) {
        std::printf("PostgreSQL skipped (OXNET_TEST_PG_URL not set)\n");
        return 0;
    }
    // Only host, port and user name are read from the URL. The port defaults to 5432 and the user
    // to postgres, and both connections use these values.
    const QUrl url(pgUrl);
    const QString dbName = QStringLiteral("oxnet_bench_library");
    {
        // The session on the maintenance database drops and recreates the bench database, since no
        // session can drop the database it is connected to. WITH (FORCE) ends other sessions still
        // attached.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
        admin.setHostName(url.host());
        admin.setPort(url.port(5432));
        admin.setUserName(url.userName().isEmpty() ? QStringLiteral("postgres") : url.userName());
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery q(admin);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName));
            q.exec(QStringLiteral("CREATE DATABASE %1").arg(dbName));
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_pg"));
        db.setHostName(url.host());
        db.setPort(url.port(5432));
        db.setUserName(admin.userName());
        db.setDatabaseName(dbName);
        if (db.open() && fill(db, true, count)) {
            // VACUUM ANALYZE after the bulk load refreshes planner statistics before any timing
            // starts.
            QSqlQuery(db).exec(QStringLiteral("VACUUM ANALYZE SQL_ABFRAGEN"));
            measure("PostgreSQL", db, count, rounds);
        }
        db.close();
        // The bench database is dropped only after its own connection is closed.
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_pg"));
    QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
    return 0;
}
