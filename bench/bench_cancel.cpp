// A long statement (a counting recursive CTE) on SQLite and PostgreSQL, run the way the window runs
// it (AdsQuery::openInBackground): the longest gap of a 10 ms timer of the GUI thread while the
// engine works, and the time from a stop to the connection answering the next statement.
// SQLite always; PostgreSQL when OXNET_TEST_PG_URL is set. Seconds per run: argv[1] (default 2).

#include "AdsQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Repeats = 5;

QString countingSql(qint64 n)
{
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1)"
                          " SELECT count(*) FROM c").arg(n);
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

struct Figures
{
    std::vector<double> values;
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

void row(const char *what, const Figures &f, double goal)
{
    std::printf("  %-40s min %8.2f ms   median %8.2f ms   goal <= %6.1f ms   %s\n", what, f.min(), f.median(),
                goal, f.median() <= goal ? "pass" : "FAIL");
}

// Runs the statement in the background until it ends (or is stopped `stopAfterMs` in) and
// returns the longest gap between two ticks of a 10 ms timer meanwhile; *stopToUsable, when
// given, gets the time from the stop to the answer of "SELECT 1" on the same connection.
double runOnce(AdsQuery &q, const QString &sql, int stopAfterMs, double *stopToUsable, double *runMs)
{
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    QElapsedTimer stopClock;
    QObject::connect(&q, &AdsQuery::openFinished, &loop, [&] { loop.quit(); });
    if (stopAfterMs > 0)
        QTimer::singleShot(stopAfterMs, &loop, [&] {
            stopClock.start();
            q.cancel();
        });
    QElapsedTimer run;
    run.start();
    q.setSqlText(sql);
    sinceTick.start();
    ticker.start();
    q.openInBackground();
    loop.exec();
    ticker.stop();
    if (runMs)
        *runMs = ms(run.nsecsElapsed());
    QObject::disconnect(&q, &AdsQuery::openFinished, &loop, nullptr);
    if (stopToUsable) {
        q.setSqlText(QStringLiteral("SELECT 1"));
        const bool ok = q.open() && q.value(0, 0).toInt() == 1;
        *stopToUsable = ok ? ms(stopClock.nsecsElapsed()) : 1e9;
    }
    return ms(longestGap);
}

void bench(const char *engine, const QSqlDatabase &db, double seconds, double stopGoal)
{
    AdsQuery q;
    q.setDatabase(db);
    q.setFetchMode(AdsQuery::FetchMode::Blocking);
    // Calibrate: rows per second of the counting statement on this engine and machine.
    const qint64 probe = 200000;
    QElapsedTimer t;
    t.start();
    q.setSqlText(countingSql(probe));
    if (!q.open()) {
        std::printf("%s: %s\n", engine, qPrintable(q.errorText()));
        return;
    }
    const double probeSeconds = std::max(1e-3, double(t.nsecsElapsed()) / 1e9);
    const qint64 n = qint64(double(probe) / probeSeconds * seconds);
    q.close();

    Figures runGaps, runTimes, stopGaps, stopTimes;
    for (int i = 0; i < Repeats; ++i) {
        double runMs = 0;
        runGaps.values.push_back(runOnce(q, countingSql(n), 0, nullptr, &runMs));
        runTimes.values.push_back(runMs);
        double usable = 0;
        // Ten times as long as a whole run: it is stopped well before its end.
        stopGaps.values.push_back(runOnce(q, countingSql(n * 10), int(seconds * 500), &usable, nullptr));
        stopTimes.values.push_back(usable);
    }
    std::printf("%s: %lld rows counted per run, %d runs (the engine's own time: median %.0f ms)\n", engine,
                static_cast<long long>(n), Repeats, runTimes.median());
    row("longest timer gap, run to its end", runGaps, 50);
    row("longest timer gap, run stopped halfway", stopGaps, 50);
    row("stop to next answer (SELECT 1)", stopTimes, stopGoal);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 2.0;
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lite"));
        db.setDatabaseName(dir.filePath(QStringLiteral("cancel.db")));
        if (db.open())
            bench("SQLite", db, seconds, 100);
        else
            std::printf("SQLite: %s\n", qPrintable(db.lastError().text()));
    }
    const QString url = qEnvironmentVariable("OXNET_TEST_PG_URL");
    if (url.isEmpty()) {
        std::printf("PostgreSQL: skipped (OXNET_TEST_PG_URL not set)\n");
        return 0;
    }
    const QUrl u(url);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg"));
    db.setHostName(u.host());
    db.setPort(u.port(5432));
    db.setUserName(u.userName().isEmpty() ? QStringLiteral("postgres") : u.userName());
    db.setDatabaseName(u.path().mid(1));
    if (db.open())
        bench("PostgreSQL", db, seconds, 250);
    else
        std::printf("PostgreSQL: cannot connect: %s\n", qPrintable(db.lastError().text()));
    return 0;
}
