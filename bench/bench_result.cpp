// Result loading against the engines' own C APIs, side by side in one run: first page ready,
// whole result loaded, memory against the payload, and scroll-to-last-row paint of the grid.
// SQLite always; PostgreSQL when OXNET_TEST_PG_URL is set. Rows: argv[1] (default 1,000,000).

#include "AdsQuery.h"
#include "DataSource.h"
#include "ResultModel.h"
#include "ResultView.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Repeats is the number of runs bestOf takes for first-page times. WholeRepeats is the number of
// alternating rounds for the whole-result, memory and paint figures.
constexpr int Repeats = 5;
constexpr int WholeRepeats = 5;
const char *const Query = "SELECT * FROM b";

// Returns the minimum over Repeats runs of a function that returns its own milliseconds. Each run
// therefore times only its measured part, and setup stays outside.
double bestOf(const std::function<double()> &run)
{
    double best = 1e300;
    for (int i = 0; i < Repeats; ++i)
        best = std::min(best, run());
    return best;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void line(const char *what, double ours, double engine, const char *goal)
{
    // The ratio prints as 0.00 when the engine time is not positive, which avoids dividing by
    // zero.
    std::printf("  %-34s ours %10.2f ms   engine %10.2f ms   ratio %5.2f   (goal %s)\n", what, ours,
                engine, engine > 0 ? ours / engine : 0.0, goal);
}

// Ours: open() returns with the first page.
double oursFirstPage(const QSqlDatabase &db)
{
    AdsQuery q;
    q.setDatabase(db);
    q.setSqlText(QString::fromLatin1(Query));
    QElapsedTimer t;
    t.start();
    // Only open() is inside the timed span. close() runs after the time is read, so teardown is
    // not counted.
    if (!q.open())
        std::printf("open failed: %s\n", qPrintable(q.errorText()));
    const double result = ms(t);
    q.close();
    return result;
}

// Ours: open() and the event loop until the count is exact; optionally with the grid attached.
double oursWhole(const QSqlDatabase &db, bool withView, qint64 *memory = nullptr, qint64 *payload = nullptr,
                 double *paintMs = nullptr)
{
    AdsQuery q;
    q.setDatabase(db);
    q.setSqlText(QString::fromLatin1(Query));
    DataSource source;
    // The view is declared after q and source, so it is destroyed before them and lets go of both
    // first.
    std::unique_ptr<ResultView> view;
    if (withView) {
        view = std::make_unique<ResultView>();
        view->setRunQuery(&q);
        view->setDataSource(&source);
        view->resize(1000, 600);
        view->show();
    }
    QEventLoop loop;
    // The quit connection is made before open() so that a later fetchFinished is caught. If open()
    // already fetched everything, isFetching() is false and the loop is skipped.
    QObject::connect(&q, &AdsQuery::fetchFinished, &loop, &QEventLoop::quit);
    QElapsedTimer t;
    t.start();
    if (!q.open())
        std::printf("open failed: %s\n", qPrintable(q.errorText()));
    // The grid gets the query after open() but inside the timed span, so attaching it counts
    // toward the "grid attached" time.
    if (withView)
        source.setDataSet(&q);
    if (q.isFetching())
        loop.exec();
    const double result = ms(t);
    // memory and payload are overwritten on every call, so the caller ends up with the last
    // round's figures.
    if (memory)
        *memory = q.resultSet().memoryUsed();
    if (payload)
        *payload = q.resultSet().payloadBytes();
    // The scroll-and-paint time is taken only after the whole result is loaded. It is kept as the
    // minimum with the caller's value, so *paintMs must start high; compareWithEngine passes
    // 1e300.
    if (paintMs && view) {
        QImage image(view->DBGrid1->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer p;
        p.start();
        view->DBGrid1->scrollToBottom();
        QPainter painter(&image);
        view->DBGrid1->viewport()->render(&painter);
        painter.end();
        *paintMs = std::min(*paintMs, ms(p));
    }
    return result;
}

// ---- SQLite ------------------------------------------------------------------------------

double sqliteEngine(sqlite3 *db, int rowsWanted)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    // A length of -1 makes SQLite read Query up to its terminating zero.
    sqlite3_prepare_v2(db, Query, -1, &st, nullptr);
    const int columns = sqlite3_column_count(st);
    // The volatile sink keeps the compiler from dropping column reads whose values are otherwise
    // unused.
    volatile std::int64_t sink = 0;
    int rows = 0;
    // A negative rowsWanted reads until sqlite3_step stops returning SQLITE_ROW. Otherwise reading
    // stops after rowsWanted rows, e.g. 256 for the first page.
    while ((rowsWanted < 0 || rows < rowsWanted) && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // Each column is read by its stored type. NULL and BLOB fall to default and cost only
            // the type check.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: sink = sink + sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: sink = sink + std::int64_t(sqlite3_column_double(st, c)); break;
            case SQLITE_TEXT: sink = sink + sqlite3_column_text(st, c)[0] + sqlite3_column_bytes(st, c); break;
            default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    return ms(t);
}

// First page, whole result (bare and with the grid), memory and the scroll to the end, each
// against the engine's own read of the same query. `engine(limit)` reads `limit` rows (-1: all).
template <typename EngineRead>
void compareWithEngine(QSqlDatabase &db, EngineRead engine, const char *wholeLabel, const char *wholeGoal)
{
    engine(-1); // warm the caches for both sides
    const double engineFirst = bestOf([&] { return engine(256); });
    const double oursFirst = bestOf([&] { return oursFirstPage(db); });
    line("first page (256 rows)", oursFirst, engineFirst, "<= engine + 16 ms");
    qint64 memory = 0, payload = 0;
    double paint = 1e300;
    double engineAll = 1e300, oursAll = 1e300, oursView = 1e300;
    // Taken in turns, so a busy moment of the machine hits all three alike.
    for (int i = 0; i < WholeRepeats; ++i) {
        // Each round takes all three measurements in turn and keeps the minimum of each.
        engineAll = std::min(engineAll, engine(-1));
        oursAll = std::min(oursAll, oursWhole(db, false, &memory, &payload));
        oursView = std::min(oursView, oursWhole(db, true, nullptr, nullptr, &paint));
    }
    line(wholeLabel, oursAll, engineAll, wholeGoal);
    line("whole result, grid attached", oursView, engineAll, wholeGoal);
    std::printf("  %-34s %.1f MB for %.1f MB payload   ratio %5.2f   (goal <= 1.2)\n", "memory",
                double(memory) / 1e6, double(payload) / 1e6, double(memory) / double(payload));
    std::printf("  %-34s %.2f ms   (goal <= 16 ms)\n", "scroll to last row and paint", paint);
}

void benchSqlite(int rows, const QString &folder)
{
    const QString path = folder + QStringLiteral("/bench.db");
    {
        // A separate "fill" connection creates and loads the table. It is closed and removed
        // before the bench connection opens the same file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY, a INT, c BIGINT, d DOUBLE, t TEXT,"
                              " u TEXT, n INT, r REAL)"));
        // The recursive CTE counts x from 1 to rows. a spans -1000 to 1000, and c = x * 7919 -
        // 4000000000, so x = 1 gives -3999992081, outside the 32-bit range. d falls to -249.75, u
        // is NULL on every third row and n on every fifth.
        q.exec(QStringLiteral(
            "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < %1)"
            " INSERT INTO b SELECT x, (x % 2001) - 1000, x * 7919 - 4000000000, (x % 1000) * -0.25,"
            " 'Kunde ' || x, CASE WHEN x % 3 = 0 THEN NULL ELSE 'Ort ' || (x % 97) END,"
            " CASE WHEN x % 5 = 0 THEN NULL ELSE -x END, x / 3.0 FROM s").arg(rows));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(path);
    db.open();
    // The driver handle is a QVariant holding the sqlite3 pointer. data() points at that pointer,
    // so one dereference yields the native connection the engine side reads through.
    sqlite3 *native = *static_cast<sqlite3 *const *>(db.driver()->handle().data());

    std::printf("SQLite, %d rows x 8 columns (negatives, NULLs):\n", rows);
    compareWithEngine(db, [native](int limit) { return sqliteEngine(native, limit); }, "whole result",
                      "<= 1.5x");
}

// ---- PostgreSQL --------------------------------------------------------------------------

double pgEngine(PGconn *conn, int rowsWanted)
{
    QElapsedTimer t;
    t.start();
    PQsendQuery(conn, Query);
    // PQsetSingleRowMode must follow PQsendQuery before any PQgetResult. Each row then arrives as
    // its own PGRES_SINGLE_TUPLE result holding row 0.
    PQsetSingleRowMode(conn);
    volatile std::int64_t sink = 0;
    int rows = 0;
    bool stopped = false;
    while (PGresult *res = PQgetResult(conn)) {
        if (PQresultStatus(res) == PGRES_SINGLE_TUPLE && !stopped) {
            for (int c = 0; c < PQnfields(res); ++c)
                if (!PQgetisnull(res, 0, c))
                    sink = sink + PQgetvalue(res, 0, c)[0] + PQgetlength(res, 0, c);
            // With rowsWanted -1, ++rows never equals it, so every row is read. With 256, the time
            // is taken at the 256th row.
            if (++rows == rowsWanted) {
                stopped = true;
                const double first = ms(t);
                // Stop the server's stream so the next round starts clean (not counted).
                if (PGcancel *cancel = PQgetCancel(conn)) {
                    char buffer[256];
                    PQcancel(cancel, buffer, sizeof buffer);
                    PQfreeCancel(cancel);
                }
                PQclear(res);
                // Pending results are drained until null, because libpq accepts no new query on
                // the connection while results remain.
                while (PGresult *rest = PQgetResult(conn))
                    PQclear(rest);
                return first;
            }
        }
        PQclear(res);
    }
    return ms(t);
}

void benchPostgres(int rows, const QString &url)
{
    const QUrl u(url);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pgbench"));
    db.setHostName(u.host());
    db.setPort(u.port(5432));
    db.setUserName(u.userName().isEmpty() ? QStringLiteral("postgres") : u.userName());
    // The database name is the URL path without its leading slash, so "/bench" gives "bench".
    db.setDatabaseName(u.path().mid(1));
    if (!db.open()) {
        std::printf("PostgreSQL: cannot connect: %s\n", qPrintable(db.lastError().text()));
        return;
    }
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP TABLE IF EXISTS b"));
        q.exec(QStringLiteral("CREATE TABLE b (id SERIAL PRIMARY KEY, a INT, c BIGINT, d DOUBLE PRECISION,"
                              " t TEXT, u TEXT, n INT, r DOUBLE PRECISION)"));
        // x::bigint makes the product 64-bit. In int, x = 1,000,000 would give 7,919,000,000,
        // beyond PostgreSQL's integer range, and the insert would fail.
        q.exec(QStringLiteral(
            "INSERT INTO b SELECT x, (x % 2001) - 1000, x::bigint * 7919 - 4000000000, (x % 1000) * -0.25,"
            " 'Kunde ' || x, CASE WHEN x % 3 = 0 THEN NULL ELSE 'Ort ' || (x % 97) END,"
            " CASE WHEN x % 5 = 0 THEN NULL ELSE -x END, x / 3.0 FROM generate_series(1, %1) AS x").arg(rows));
        q.exec(QStringLiteral("ANALYZE b"));
    }
    // A second, native libpq connection built from the same URL serves the engine side, while the
    // Qt connection serves ours.
    PGconn *native = PQconnectdb(url.toUtf8().constData());
    std::printf("PostgreSQL, %d rows x 8 columns (negatives, NULLs):\n", rows);
    compareWithEngine(db, [native](int limit) { return pgEngine(native, limit); },
                      "whole result (single-row mode)", "<= 1.3x");
    PQfinish(native);
}

} // namespace

int main(int argc, char **argv)
{
    // The variable is set before QApplication is constructed, because the platform plugin is
    // chosen then. An existing value is kept; otherwise offscreen lets the grid render without a
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // A given row count is raised to at least 1000. A non-numeric argument becomes 0 through atoi
    // and therefore 1000.
    const int rows = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    QTemporaryDir dir;
    benchSqlite(rows, dir.path());
    const QString pg = qEnvironmentVariable("OXNET_TEST_PG_URL");
    if (pg.isEmpty())
        std::printf("PostgreSQL: skipped (OXNET_TEST_PG_URL not set)\n");
    else
        benchPostgres(rows, pg);
    std::printf("payload: 8 bytes per number, the bytes of each text, nothing for NULL\n");
    return 0;
}
