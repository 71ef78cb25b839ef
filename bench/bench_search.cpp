// The library's full-text search over 100,000 statements with RTF descriptions, from the search
// to its hits painted in the result grid, against the same run's scan floor: one query that
// touches every byte of the three searched fields and returns nothing.
//
//   bench_search [statements=100000] [rounds=5]
// PostgreSQL is measured too when OXNET_TEST_PG_URL names a server.

#include "AdsConnection.h"
#include "AdsQuery.h"
#include "AliasCatalogue.h"
#include "DataSource.h"
#include "FullTextSearch.h"
#include "ResultView.h"
#include "StatementTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The description editor's header, a body of German text with umlauts as \'xx and \uN, bold
// words, and every 1000th statement with the word that the first search looks for.
const char *const Header = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
                           "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\f0\\fs20 ";
// fill repeats Body six times into each description and Sql three times into each SQL text.
const char *const Body = "Ums\\'e4tze der Kunden je Monat, Stra\\u223?e und {\\b Lieferanten} nach Gr\\'f6\\'dfe, ";
const char *const Sql = "SELECT K.NAME, SUM(A.BETRAG) FROM KUNDEN K JOIN AUFTRAEGE A ON A.KUNDE = K.ID "
                        "WHERE K.ORT = 'M\xfcnchen' GROUP BY K.NAME ORDER BY 2 DESC ";

// name is the printed label with the expected share of hits, and text is the string handed to the
// search.
struct Term
{
    const char *name;
    QString text;
};

// The hit shares follow from fill. One row in 1000 carries the marked word, and "Befehl 00012"
// matches labels 0001200 to 0001299, which is 100 of 100,000 rows.
const Term Terms[] = {
    {"Übersicht (description, 0.1 %)", QStringLiteral("Übersicht")},
    {"Lieferanten (every description)", QStringLiteral("Lieferanten")},
    {"nirgends (no hit)", QStringLiteral("nirgends")},
    {"Befehl 00012 (labels, 0.1 %)", QStringLiteral("Befehl 00012")},
    {"AUFTRAEGE (every SQL text)", QStringLiteral("AUFTRAEGE")},
};

// Sorts its own copy and returns the upper middle value. main raises rounds to at least 5, so the
// vector is never empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

bool fill(const QSqlDatabase &db, bool postgres, int count)
{
    {
        StatementTable table(db);
        if (!table.open()) {
            std::fprintf(stderr, "create failed: %s\n", qPrintable(table.lastError()));
            return false;
        }
    }
    QString body;
    for (int i = 0; i < 6; ++i)
        body += QString::fromLatin1(Body);
    QString sql = QString::fromLatin1(Sql).repeated(3);
    // One INSERT with the placeholders HEADER, BODY, SQLTEXT and COUNT, filled in below. Each
    // description is the header, then on rows where n % 1000 is 7 an extra word, then the body,
    // the row number and \par}. The row number makes every description and SQL text distinct.
    // PostgreSQL encodes both as Latin-1 bytes; SQLite casts the text to a blob.
    QString text = postgres
        ? QStringLiteral("INSERT INTO SQL_ABFRAGEN (ALIASNAME, BESCHREIBUNG, GEAENDERT, SQL_BEFEHL, SUCHBEGRIFF) "
                         "SELECT 'VERKAUF', convert_to('HEADER' || CASE WHEN n % 1000 = 7 THEN '\\''dcbersicht ' ELSE '' END "
                         "|| 'BODY' || n || '\\par}', 'LATIN1'), "
                         "TIMESTAMP '2024-01-01' + n * INTERVAL '1 second', convert_to('SQLTEXT' || n, 'LATIN1'), "
                         "'Befehl ' || lpad(n::text, 7, '0') FROM generate_series(0, COUNT - 1) AS n")
        : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n < COUNT - 1) "
                         "INSERT INTO SQL_ABFRAGEN (ALIASNAME, BESCHREIBUNG, GEAENDERT, SQL_BEFEHL, SUCHBEGRIFF) "
                         "SELECT 'VERKAUF', CAST('HEADER' || CASE WHEN n % 1000 = 7 THEN '\\''dcbersicht ' ELSE '' END "
                         "|| 'BODY' || n || '\\par}' AS BLOB), "
                         "strftime('%Y-%m-%dT%H:%M:%f', '2024-01-01', '+' || n || ' seconds'), "
                         "CAST('SQLTEXT' || n AS BLOB), printf('Befehl %07d', n) FROM s");
    // Doubles every single quote so the inserted text stays inside its SQL literal. Sql contains
    // 'M…' quotes that would otherwise end the literal early.
    const auto literal = [](QString s) { return s.replace(u'\'', QStringLiteral("''")); };
    // The replacements run in order on the growing text. None of the inserted strings contains a
    // later placeholder name, so only the intended spots change.
    text.replace(QStringLiteral("HEADER"), literal(QString::fromLatin1(Header)))
        .replace(QStringLiteral("BODY"), literal(body))
        .replace(QStringLiteral("SQLTEXT"), literal(sql))
        .replace(QStringLiteral("COUNT"), QString::number(count));
    QSqlQuery q(db);
    if (!q.exec(text)) {
        std::fprintf(stderr, "fill failed: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// The floor: every byte of the three fields read by the engine, nothing returned.
double floorMs(const QSqlDatabase &db, bool postgres)
{
    // On PostgreSQL neither searched byte pattern occurs in the filled data, so each test must
    // look through its whole field and the count is 0. On SQLite the lengths are summed, which
    // also reads every value.
    const QString sql = postgres
        ? QStringLiteral("SELECT count(*) FROM SQL_ABFRAGEN WHERE position('\\x00ff00'::bytea IN SQL_BEFEHL) > 0 "
                         "OR strpos(SUCHBEGRIFF, chr(1)) > 0 OR position('\\x00ff00'::bytea IN BESCHREIBUNG) > 0")
        : QStringLiteral("SELECT sum(length(CAST(SQL_BEFEHL AS TEXT)) + length(SUCHBEGRIFF) "
                         "+ length(CAST(BESCHREIBUNG AS TEXT))) FROM SQL_ABFRAGEN");
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    // The timed span covers exec and fetching the single result row.
    if (!q.exec(sql) || !q.next())
        std::fprintf(stderr, "floor failed: %s\n", qPrintable(q.lastError().text()));
    return ms(t);
}

void paint(ResultView *view)
{
    // Renders the grid's viewport into an offscreen image of the same size. The painter ends when
    // it leaves scope.
    QImage image(view->DBGrid1->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    view->DBGrid1->viewport()->render(&painter);
}

// Ours: the search as the window runs it, to the first page of hits painted (*firstMs) and to
// every hit loaded and painted (the result).
double searchMs(AdsConnection *connection, ResultView *view, DataSource *source, const QString &term, int *hits,
                double *firstMs)
{
    // owner is the context of both connections, so they are cut when owner is destroyed at the end
    // of this call, and later signals reach no captured locals.
    QObject owner;
    FullTextSearch search(connection, &owner);
    QElapsedTimer t;
    AdsQuery *shown = nullptr;
    QObject::connect(&search, &FullTextSearch::succeeded, &owner, [&](AdsQuery *query) {
        shown = query;
        source->setDataSet(query);
    });
    QObject::connect(&search, &FullTextSearch::failed, &owner,
                     [](const QString &text) { std::fprintf(stderr, "search failed: %s\n", qPrintable(text)); });
    t.start();
    search.run(term);
    // firstMs spans run() and one paint. It shows this search's hits only if succeeded was emitted
    // before run() returned; otherwise shown is still null.
    paint(view);
    *firstMs = ms(t);
    // While the query is still fetching, the loop waits for fetchFinished, and then the grid is
    // painted again with every hit loaded.
    if (shown && shown->isFetching()) {
        QEventLoop loop;
        QObject::connect(shown, &AdsQuery::fetchFinished, &loop, &QEventLoop::quit);
        loop.exec();
        paint(view);
    }
    const double result = ms(t);
    *hits = shown ? shown->recordCount() : -1;
    // Detaching the query leaves the shared grid empty for the next search. hits is -1 when no
    // succeeded signal arrived.
    source->setDataSet(nullptr);
    return result;
}

void measure(const char *engine, AdsConnection *connection, bool postgres, int rounds)
{
    // One grid and one data source serve every search of this engine, so later searches paint into
    // a view that is already shown and sized.
    const QSqlDatabase db = connection->database();
    DataSource source;
    ResultView view;
    view.setDataSource(&source);
    view.resize(1000, 600);
    view.show();
    floorMs(db, postgres); // warm the caches for both sides alike
    std::vector<double> floors;
    for (int i = 0; i < rounds; ++i)
        floors.push_back(floorMs(db, postgres));
    const double floor = median(floors);
    std::printf("goal: first page of hits painted within 1.50 x the scan floor\n");
    std::printf("%-10s scan floor: min %8.1f ms, median %8.1f ms\n", engine,
                *std::min_element(floors.begin(), floors.end()), floor);
    // Each term gets one untimed search first, then rounds timed ones. firsts and times collect
    // the first-page and all-hits times of each round, and hits keeps the last round's count.
    for (const Term &term : Terms) {
        int hits = 0;
        double first = 0;
        searchMs(connection, &view, &source, term.text, &hits, &first);
        std::vector<double> times, firsts;
        for (int i = 0; i < rounds; ++i) {
            times.push_back(searchMs(connection, &view, &source, term.text, &hits, &first));
            firsts.push_back(first);
        }
        const double ours = median(firsts);
        const double all = median(times);
        // Pass compares the median first-page time with 1.5 times the median floor. For example,
        // 120 ms against an 80 ms floor gives 1.50, which still passes.
        std::printf("%-10s %-34s %7d hits | first page painted: min %8.1f, median %8.1f ms, ratio %5.2f %s"
                    " | all hits: median %8.1f ms, ratio %5.2f\n",
                    engine, term.name, hits, *std::min_element(firsts.begin(), firsts.end()), ours, ours / floor,
                    ours / floor <= 1.5 ? "pass" : "FAIL", all, all / floor);
    }
}

bool connect(AdsConnection *connection, const QTemporaryDir &dir, const QString &location)
{
    // Writes an ADS.ini into dir whose [DATABASES] section maps the alias BENCH to location, a
    // file path for SQLite or a URL for PostgreSQL. Each call rewrites the file before the
    // catalogue is loaded from it.
    QFile ini(dir.filePath(QStringLiteral("ADS.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[DATABASES]\r\nBENCH=" + location.toUtf8() + "\r\n");
    ini.close();
    connection->setCatalogue(AliasCatalogue::load(dir.path()));
    if (!connection->setAliasName(QStringLiteral("BENCH")) || !connection->connectToDatabase()) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(connection->errorText()));
        return false;
    }
    QString error;
    // On PostgreSQL, ensurePgContainsFunction must also succeed before the connection is treated
    // as ready, and its error text is printed otherwise.
    if (connection->engine() == AdsConnection::Engine::PostgreSQL && !connection->ensurePgContainsFunction(&error)) {
        std::fprintf(stderr, "contains(): %s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 100000;
    const int rounds = std::max(5, args.size() > 2 ? args[2].toInt() : 5);
    std::printf("%d statements, min and median of %d rounds\n", count, rounds);

    QTemporaryDir dir;
    {
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        {
            // The SQLite file is filled through a plain connection. That connection is closed and
            // removed before AdsConnection opens the same file through the catalogue.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_fill"));
            db.setDatabaseName(path);
            if (!db.open() || !fill(db, false, count))
                return 1;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
        AdsConnection connection;
        // If connecting fails, only the SQLite measurement is skipped, and PostgreSQL still runs.
        if (connect(&connection, dir, path))
            measure("SQLite", &connection, false, rounds);
    }

    const QString pgUrl = qEnvironmentVariable("OXNET_TEST_PG_URL");
    if (pgUrl.isEmpty()) {
        std::printf("PostgreSQL skipped (OXNET_TEST_PG_URL not set)\n");
        return 0;
    }
    QUrl url(pgUrl);
    const QString dbName = QStringLiteral("oxnet_bench_search");
    // The admin session uses host, port, user and password from the URL, with 5432 and postgres as
    // defaults. It drops and recreates the bench database before and after the run.
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
    admin.setHostName(url.host());
    admin.setPort(url.port(5432));
    admin.setUserName(url.userName().isEmpty() ? QStringLiteral("postgres") : url.userName());
    admin.setPassword(url.password());
    admin.setDatabaseName(QStringLiteral("postgres"));
    if (!admin.open()) {
        std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(admin.lastError().text()));
        return 1;
    }
    QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName));
    QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1").arg(dbName));
    // The URL path is pointed at the new database, so the catalogue entry written by connect names
    // it, e.g. "/oxnet_bench_search".
    url.setPath(u'/' + dbName);
    {
        AdsConnection connection;
        if (connect(&connection, dir, url.toString())) {
            // The PostgreSQL rows are filled through the measured connection itself, once connect
            // has succeeded.
            if (fill(connection.database(), true, count)) {
                QSqlQuery(connection.database()).exec(QStringLiteral("VACUUM ANALYZE SQL_ABFRAGEN"));
                measure("PostgreSQL", &connection, true, rounds);
            }
            // The connection is closed before the final drop, and WITH (FORCE) ends any session
            // that remains.
            connection.disconnectFromDatabase();
        }
    }
    QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbName));
    admin.close();
    return 0;
}
