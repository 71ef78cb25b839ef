// The query object on SQLite and PostgreSQL alike: every case runs on both engines.

#include "AdsQuery.h"
#include "EngineCase.h"
#include "SqlDialect.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// A table with every kind the red-negative rule tells apart.
QString kindsTable(TestEngine engine)
{
    // Both variants declare the same ten columns in the same order, so field indices 0 to 9 mean
    // the same column on either engine. Only the key type (INTEGER PRIMARY KEY or SERIAL), the
    // blob type (BLOB or BYTEA) and the four-byte float spelling (FLOAT4 or REAL) change per
    // engine.
    return engine == TestEngine::SQLite
        ? QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, i INT, b BIGINT, d DOUBLE PRECISION,"
                         " n NUMERIC(10,2), s TEXT, bl BLOB, f4 FLOAT4, m MONEY, si SMALLINT)")
        : QStringLiteral("CREATE TABLE t (id SERIAL PRIMARY KEY, i INT, b BIGINT, d DOUBLE PRECISION,"
                         " n NUMERIC(10,2), s TEXT, bl BYTEA, f4 REAL, m MONEY, si SMALLINT)");
}

} // namespace

// Each test slot has a _data twin that builds its rows through EngineCase. Each case opens its own
// connection and creates its own tables, so no state is shared between cases.
class TestAdsQuery : public QObject
{
    Q_OBJECT

private:
    // Runs setup SQL through a plain QSqlQuery, not AdsQuery. On failure the message carries the
    // driver's error and the statement. QFAIL returns from this helper only, so the calling test
    // keeps running, but the failure is recorded.
    static void exec(const QSqlDatabase &db, const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            QFAIL(qPrintable(q.lastError().text() + QStringLiteral(" in ") + sql));
    }

private Q_SLOTS:
    void typesNullsAndNegatives_data();
    void typesNullsAndNegatives();
    void statements_data();
    void statements();
    void progressiveFillEndsWithExactCount_data();
    void progressiveFillEndsWithExactCount();
    void rowErrorAfterFirstPage_data();
    void rowErrorAfterFirstPage();
    void liveDetection_data();
    void liveDetection();
    void liveWrites_data();
    void liveWrites();
    void writtenRowReadsAsStreamed_data();
    void writtenRowReadsAsStreamed();
    void refusedWriteKeepsRow_data();
    void refusedWriteKeepsRow();
    void sqlLines();
};

void TestAdsQuery::typesNullsAndNegatives_data()
{
    EngineCase::addColumn();
    EngineCase::addRows("all kinds");
}

void TestAdsQuery::typesNullsAndNegatives()
{
    // The engine of the current data row picks the engine-specific CREATE TABLE text.
    const TestEngine engine = EngineCase::fetch();
    EngineCase engines;
    // Result converts to false on failure and carries its message in error(). QVERIFY2 ends the
    // test before *opened is dereferenced.
    const Result<QSqlDatabase> opened = engines.open(QStringLiteral("adsq"), QStringLiteral("oxnet_adsquery"));
    QVERIFY2(opened, qPrintable(opened.error()));
    QSqlDatabase db = *opened;
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    exec(db, kindsTable(engine));
    // Row 1 puts a negative value in every numeric column and the text '-7'. Row 2 is NULL in
    // every column except id. Row 3 holds values beyond 32 bits (9000000000), near the top of the
    // double range (1e300) and non-ASCII text, which checks the encoding round trip. Column bl is
    // NULL in every row.
    exec(db, QStringLiteral("INSERT INTO t (i, b, d, n, s, bl, f4, m, si) VALUES"
                            " (-1, -5000000000, -2.5, -3.25, '-7', NULL, -1.5, -4.5, -300),"
                            " (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                            " (5, 9000000000, 1e300, 12.5, 'Größe ä', NULL, 2.5, 10, 7)"));
    AdsQuery q;
    q.setDatabase(db);
    q.setSqlText(QStringLiteral("SELECT * FROM t ORDER BY id"));
    QVERIFY2(q.open(), qPrintable(q.errorText()));
    QVERIFY(q.hasResultSet());
    QCOMPARE(q.fieldNames(), QStringList({"id", "i", "b", "d", "n", "s", "bl", "f4", "m", "si"}));
    // recordNumber() is 1-based: 1 means the first record. value(row, column) is 0-based, so
    // value(0, …) reads that same first row.
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.recordNumber(), 1);

    // Kinds are listed in column order. id must read as AutoIncrement on both engines, whether it
    // comes from INTEGER PRIMARY KEY or from SERIAL.
    const QList<ColumnKind> expected = {ColumnKind::AutoIncrement, ColumnKind::Integer32,
        ColumnKind::Integer64, ColumnKind::Float, ColumnKind::Decimal, ColumnKind::Text,
        ColumnKind::Blob, ColumnKind::Single, ColumnKind::Currency, ColumnKind::Integer16};
    // On a mismatch, the message names the column and the kind actually detected.
    for (int c = 0; c < expected.size(); ++c)
        QVERIFY2(q.fieldKind(c) == expected.at(c),
                 qPrintable(q.fieldNames().at(c) + QStringLiteral(" is ")
                            + QLatin1String(ColumnKinds::name(q.fieldKind(c)))));

    QCOMPARE(q.value(0, 1).toLongLong(), -1);
    // -5000000000 does not fit in 32 bits, so column b has to keep its full 64-bit value.
    QCOMPARE(q.value(0, 2).toLongLong(), -5000000000LL);
    QCOMPARE(q.value(0, 3).toDouble(), -2.5);
    QCOMPARE(q.value(0, 4).toDouble(), -3.25);
    QCOMPARE(q.value(0, 5).toString(), QStringLiteral("-7"));
    QCOMPARE(q.value(0, 8).toDouble(), -4.5);
    QCOMPARE(q.value(0, 9).toLongLong(), -300);
    // Row index 1 is the all-NULL row. The loop starts at column 1 because id is never NULL.
    for (int c = 1; c < expected.size(); ++c)
        QVERIFY2(q.value(1, c).isNull(), qPrintable(q.fieldNames().at(c)));
    QCOMPARE(q.value(2, 2).toLongLong(), 9000000000LL);
    QCOMPARE(q.value(2, 3).toDouble(), 1e300);
    QCOMPARE(q.value(2, 5).toString(), QStringLiteral("Größe ä"));
    // Column i of row 0 holds -1, so it is flagged negative.
    QVERIFY(q.resultSet().isNegative(0, 1));
    QVERIFY(!q.resultSet().isNegative(0, 5)); // text "-7" is no number
    // "SI" finds column "si" at index 9, so the name lookup ignores letter case.
    QCOMPARE(q.fieldIndex(QStringLiteral("SI")), 9);
}

void TestAdsQuery::statements_data()
{
    EngineCase::addColumn();
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("hasResult");
    QTest::addColumn<int>("rowsAffected");
    QTest::addColumn<QString>("firstValue"); // of the result, or a piece of the error text

    // The inner lambda captures sql, ok and the other arguments by reference. EngineCase::addRows
    // must therefore use it before add returns.
    const auto add = [](const char *name, const QString &sql, bool ok, bool hasResult, int affected,
                        const QString &first) {
        EngineCase::addRows(name, [&](QTestData &row) { row << sql << ok << hasResult << affected << first; });
    };
    // Table s starts with 1, 2 and 3, so ascending order puts "1" first.
    add("select", "SELECT v FROM s ORDER BY v", true, true, 0, "1");
    // The INSERT raises the row count to 4 and the final SELECT gives "4". Only the last
    // statement's result counts, so rowsAffected is 0.
    add("last statement's result", "INSERT INTO s VALUES (10);\r\nSELECT count(*) FROM s;", true, true, 0, "4");
    // v < 3 matches the rows 1 and 2, so two rows are affected and there is no result set.
    add("update reports rows", "UPDATE s SET v = v + 100 WHERE v < 3", true, false, 2, QString());
    // The earlier SELECT's result is dropped because the final DELETE decides the outcome: one row
    // affected, no result set.
    add("select then update", "SELECT v FROM s;\nDELETE FROM s WHERE v = 3", true, false, 1, QString());
    add("ddl", "CREATE TABLE u (x INT)", true, false, 0, QString());
    // Later statements see the table created earlier in the same text; x + 1 with x = 1 gives "2".
    add("ddl then use", "CREATE TABLE u (x INT); INSERT INTO u VALUES (1); SELECT x + 1 AS y FROM u",
        true, true, 0, "2");
    // Whole "//" lines and trailing "//" parts are removed before execution. DESC then puts 3
    // first.
    add("// comment line", "// what it does\nSELECT v FROM s // newest first\nORDER BY v DESC", true, true, 0, "3");
    // An empty firstValue together with hasResult means a result set with zero rows.
    add("empty result", "SELECT v FROM s WHERE v > 99", true, true, 0, QString());
    add("error", "SELECT * FROM nosuchtable", false, false, 0, "nosuchtable");
    // A failing later statement fails the whole open(). The expected text is a fragment of the
    // error message.
    add("error in second statement", "INSERT INTO s VALUES (7); SELECT nosuchcolumn FROM s", false, false, 0,
        "nosuchcolumn");
}

void TestAdsQuery::statements()
{
    QFETCH(QString, sql);
    QFETCH(bool, ok);
    QFETCH(bool, hasResult);
    QFETCH(int, rowsAffected);
    QFETCH(QString, firstValue);
    EngineCase engines;
    const Result<QSqlDatabase> opened = engines.open(QStringLiteral("adsq"), QStringLiteral("oxnet_adsquery"));
    QVERIFY2(opened, qPrintable(opened.error()));
    QSqlDatabase db = *opened;
    exec(db, QStringLiteral("CREATE TABLE s (v INT)"));
    exec(db, QStringLiteral("INSERT INTO s VALUES (1), (2), (3)"));

    AdsQuery q;
    q.setDatabase(db);
    // The workbench's "//" comments reach a query only through the run's comment filter.
    q.setSqlText(SqlDialect::engineText(sql, SqlDialect::Brackets::QuoteNames).valueOr(sql));
    QCOMPARE(q.open(), ok);
    // A failed open leaves the query inactive and without rows.
    if (!ok) {
        QVERIFY2(q.errorText().contains(firstValue), qPrintable(q.errorText()));
        QVERIFY(!q.isActive());
        QCOMPARE(q.recordCount(), 0);
        return;
    }
    QVERIFY(q.errorText().isEmpty());
    QCOMPARE(q.hasResultSet(), hasResult);
    QCOMPARE(q.rowsAffected(), qint64(rowsAffected));
    if (!hasResult) {
        QCOMPARE(q.fieldCount(), 0);
        QCOMPARE(q.recordCount(), 0);
    } else if (firstValue.isEmpty()) {
        QCOMPARE(q.recordCount(), 0);
        QCOMPARE(q.recordNumber(), 0);
    } else {
        QCOMPARE(q.value(0, 0).toString(), firstValue);
    }
}

void TestAdsQuery::progressiveFillEndsWithExactCount_data()
{
    EngineCase::addColumn();
    QTest::addColumn<QString>("sql");
    // This addRows overload passes the engine to the lambda, so each engine's row gets its own
    // SQL. SQLite builds the 20000 rows with a recursive CTE, PostgreSQL with generate_series.
    EngineCase::addRows(nullptr, [](QTestData &row, TestEngine engine) {
        row << QString(engine == TestEngine::SQLite
                           ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000)"
                             " SELECT x, -x AS y, 'row ' || x AS t FROM c"
                           : "SELECT x, -x AS y, 'row ' || x AS t FROM generate_series(1, 20000) AS x");
    });
}

void TestAdsQuery::progressiveFillEndsWithExactCount()
{
    QFETCH(QString, sql);
    EngineCase engines;
    const Result<QSqlDatabase> opened = engines.open(QStringLiteral("adsq"), QStringLiteral("oxnet_adsquery"));
    QVERIFY2(opened, qPrintable(opened.error()));
    QSqlDatabase db = *opened;
    AdsQuery q;
    q.setDatabase(db);
    q.setSqlText(sql);
    // The spies attach before open(), so no signal emitted during the fill is missed.
    QSignalSpy fetched(&q, &AdsQuery::rowsFetched);
    QSignalSpy finished(&q, &AdsQuery::fetchFinished);
    QVERIFY2(q.open(), qPrintable(q.errorText()));
    // The first page is there at once; the rest arrives from the event loop.
    QCOMPARE(q.recordCount(), AdsQuery::FirstPageRows);
    QVERIFY(q.isFetching());
    QVERIFY(!q.isEof());
    // wait() runs the event loop for up to 20 s until fetchFinished arrives.
    QVERIFY(finished.wait(20000));
    QVERIFY(!q.isFetching());
    QVERIFY(fetched.count() >= 1);
    int previous = AdsQuery::FirstPageRows;
    // The first argument of each rowsFetched is the running row count. Each count must exceed the
    // one before, starting above the first page, and the last count must be 20000.
    for (const QList<QVariant> &args : fetched) {
        QVERIFY(args.at(0).toInt() > previous);
        previous = args.at(0).toInt();
    }
    QCOMPARE(previous, 20000);
    QCOMPARE(q.recordCount(), 20000);
    // Row index 19999 is the 20000th row: x = 20000, y = -20000 and t = "row 20000".
    QCOMPARE(q.value(19999, 0).toLongLong(), 20000);
    QCOMPARE(q.value(19999, 1).toLongLong(), -20000);
    QCOMPARE(q.value(19999, 2).toString(), QStringLiteral("row 20000"));

    // Closing in the middle of a fill leaves the connection usable.
    QVERIFY(q.open());
    // Closes while the fill started by open() is still running.
    q.close();
    QVERIFY(q.open());
    // fetchAll() reads every remaining row before it returns, so the count is exact at once.
    QVERIFY(q.fetchAll());
    QCOMPARE(q.recordCount(), 20000);
    // After last(), recordNumber() is 20000 (1-based) and isEof() holds.
    q.last();
    QCOMPARE(q.recordNumber(), 20000);
    QVERIFY(q.isEof());

    // The connection closed in the middle of a fill: reported, and nothing touches it any more.
    QVERIFY(q.open());
    QVERIFY(q.isFetching());
    QSignalSpy failed(&q, &AdsQuery::fetchFailed);
    // Closing the connection under a running fill must end the fill with exactly one fetchFailed.
    // Rows read before that, at least the first page, stay.
    db.close();
    // QTRY_VERIFY spins the event loop until the condition holds or its timeout runs out.
    QTRY_VERIFY(!q.isFetching());
    QCOMPARE(failed.count(), 1);
    QVERIFY(q.recordCount() >= AdsQuery::FirstPageRows);
    // After the connection is reopened, the same AdsQuery object runs the full query again.
    q.close();
    QVERIFY(db.open());
    QVERIFY(q.open());
    QVERIFY(q.fetchAll());
    QCOMPARE(q.recordCount(), 20000);
}

void TestAdsQuery::rowErrorAfterFirstPage_data()
{
    EngineCase::addColumn();
    QTest::addColumn<QString>("sql");
    // Row 600 fails, well after the first page.
    EngineCase::addRows(nullptr, [](QTestData &row, TestEngine engine) {
        // SQLite fails on abs() of the smallest 64-bit integer, which has no positive counterpart
        // (integer overflow). PostgreSQL fails on 1 / (600 - 600), a division by zero.
        row << QString(engine == TestEngine::SQLite
                           ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000)"
                             " SELECT CASE WHEN x = 600 THEN abs(-9223372036854775807 - 1) ELSE x END FROM c"
                           : "SELECT CASE WHEN x = 600 THEN 1 / (x - 600) ELSE x END FROM generate_series(1, 1000) AS x");
    });
}

void TestAdsQuery::rowErrorAfterFirstPage()
{
    QFETCH(QString, sql);
    EngineCase engines;
    const Result<QSqlDatabase> opened = engines.open(QStringLiteral("adsq"), QStringLiteral("oxnet_adsquery"));
    QVERIFY2(opened, qPrintable(opened.error()));
    QSqlDatabase db = *opened;
    AdsQuery q;
    q.setDatabase(db);
    q.setSqlText(sql);

    // Read at once, the request fails as a whole: no half result passes for the complete one.
    q.setFetchMode(AdsQuery::FetchMode::Blocking);
    QVERIFY(!q.open());
    QVERIFY(!q.errorText().isEmpty());
    QVERIFY(!q.isActive());
    QCOMPARE(q.recordCount(), 0);
    // execSql() also fails in blocking mode.
    QVERIFY(!q.execSql());

    // Read in the background, the first page is shown and the failure follows as a signal.
    q.setFetchMode(AdsQuery::FetchMode::Progressive);
    QSignalSpy failed(&q, &AdsQuery::fetchFailed);
    QVERIFY2(q.open(), qPrintable(q.errorText()));
    // Exactly one fetchFailed arrives, its first argument is a non-empty message, and fetching has
    // stopped.
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    QVERIFY(!q.isFetching());
}

void TestAdsQuery::liveDetection_data()
{
    // The expectations below make a result live only when it selects the whole primary key of one
    // table instance as plain columns. Subqueries in WHERE do not change that.
    EngineCase::addColumn();
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("live");
    const auto add = [](const char *name, const QString &sql, bool live) {
        EngineCase::addRows(name, [&](QTestData &row) { row << sql << live; });
    };
    add("table with key", "SELECT * FROM k", true);
    add("some columns, key included", "SELECT name, id FROM k WHERE id > 0", true);
    // Without id, no row can be written back by its key.
    add("key not selected", "SELECT name FROM k", false);
    add("composite key", "SELECT a, b, x FROM c2", true);
    // Only a of the composite key (a, b) is selected, so the result is not live.
    add("composite key half selected", "SELECT a, x FROM c2", false);
    add("table without key", "SELECT * FROM nokey", false);
    // Two tables in one result: not live, even though k.id is selected.
    add("join", "SELECT k.id, k.name, nokey.v FROM k JOIN nokey ON nokey.v = k.id", false);
    // Key and value of a row from two instances of one table: a write by that key hits another row.
    add("self-join", "SELECT a.id, b.name FROM k a JOIN k b ON b.id = a.id", false);
    // The subquery instance a and the table instance b are both k, so this is a self-join as well.
    add("self-join through a subquery", "SELECT a.id, b.name FROM (SELECT id FROM k LIMIT 5) a, k b", false);
    // Subqueries in WHERE add no column from another table to the result, so it stays live.
    add("subquery in where", "SELECT * FROM k WHERE id >= (SELECT count(*) FROM nokey)", true);
    add("exists in where", "SELECT * FROM k WHERE NOT EXISTS (SELECT 1 FROM nokey WHERE v = k.id)", true);
    // upper(name) is computed and has no table column to write to, so the result is not live even
    // with the key.
    add("expression", "SELECT id, upper(name) FROM k", false);
    add("aggregate", "SELECT count(*) FROM k", false);
}

void TestAdsQuery::liveDetection()
{
    QFETCH(QString, sql);
    QFETCH(bool, live);
    EngineCase engines;
    const Result<QSqlDatabase> opened = engines.open(QStringLiteral("adsq"), QStringLiteral("oxnet_adsquery"));
    QVERIFY2(opened, qPrintable(opened.error()));
    QSqlDatabase db = *opened;
    exec(db, QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY, name TEXT)"));
    exec(db, QStringLiteral("CREATE TABLE c2 (a INT, b INT, x TEXT, PRIMARY KEY (a, b))"));
    exec(db, QStringLiteral("CREATE TABLE nokey (v INT)"));
    exec(db, QStringLiteral("INSERT INTO k VALUES (1, 'x')"));
    AdsQuery q;
    q.setDatabase(db);
    q.setSqlText(sql);
    QVERIFY2(q.open(), qPrintable(q.errorText()));
    QCOMPARE(q.isLive(), live);
    // setRequestLive(false) takes effect on the next open(), whatever the SQL.
    q.setRequestLive(false);
    QVERIFY(q.open());
    QVERIFY(!q.isLive());
}

void TestAdsQuery::liveWrites_data()
{
    EngineCase::addColumn();
    EngineCase::addRows("update, insert, delete");
}

void TestAdsQuery::liveWrites()
{
    EngineCase engines;
    const Result<QSqlDatabase> opened = engines.open(QStringLiteral("adsq"), QStringLiteral("oxnet_adsquery"));
    QVERIFY2(opened, qPrintable(opened.error()));
    QSqlDatabase db = *opened;
    exec(db, QStringLiteral("CREATE TABLE w (id INTEGER PRIMARY KEY, name TEXT NOT NULL, amount INT)"));
    exec(db, QStringLiteral("INSERT INTO w VALUES (1, 'one', 10), (2, 'two', 20), (3, 'three', 30)"));
    AdsQuery q;
    q.setDatabase(db);
    // Only this SQL is needed: its key id makes the result live, which the writes below depend on.
    q.setSqlText(QStringLiteral("SELECT id, name, amount FROM w ORDER BY id"));
    QVERIFY(q.open());
    QVERIFY(q.isLive());

    // Reads the table directly, bypassing the rows AdsQuery holds. Returns the first column of the
    // first row, or an invalid QVariant when there is none.
    const auto stored = [&db](const QString &sql) {
        QSqlQuery r(db);
        r.exec(sql);
        return r.next() ? r.value(0) : QVariant();
    };

    // Typed text is turned into the column's kind; the row shows what the table holds.
    QVERIFY2(q.updateRecord(1, {{1, QStringLiteral("zwei")}, {2, QStringLiteral("-21")}}), qPrintable(q.errorText()));
    QCOMPARE(stored("SELECT name || ':' || amount FROM w WHERE id = 2").toString(), QStringLiteral("zwei:-21"));
    QCOMPARE(q.value(1, 2).toLongLong(), -21);
    QCOMPARE(q.value(1, 1).toString(), QStringLiteral("zwei"));

    // Column 2 (amount) is not given, so it is stored as NULL. The new row is appended at index 3,
    // making 4 rows.
    QVERIFY2(q.insertRecord({{0, 7}, {1, QStringLiteral("seven")}}), qPrintable(q.errorText()));
    QCOMPARE(q.recordCount(), 4);
    QCOMPARE(q.value(3, 1).toString(), QStringLiteral("seven"));
    QVERIFY(q.value(3, 2).isNull());
    QCOMPARE(stored("SELECT count(*) FROM w").toInt(), 4);

    // Deleting row 0 (id 1) shifts the rest up, so index 0 now holds id 2, "zwei".
    QVERIFY(q.deleteRecord(0));
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.value(0, 1).toString(), QStringLiteral("zwei"));
    QCOMPARE(stored("SELECT count(*) FROM w WHERE id = 1").toInt(), 0);

    // A row another writer removed meanwhile is reported, not silently "updated".
    exec(db, QStringLiteral("DELETE FROM w WHERE id = 3"));
    // After the delete above, index 1 is id 3, which the DELETE behind the query's back has
    // removed.
    QVERIFY(!q.updateRecord(1, {{1, QStringLiteral("gone")}}));
    QVERIFY(!q.errorText().isEmpty());
    QVERIFY(!q.deleteRecord(1));
}

void TestAdsQuery::writtenRowReadsAsStreamed_data()
{
    EngineCase::addColumn();
    EngineCase::addRows("decimal, money, time stamp, double");
}

void TestAdsQuery::writtenRowReadsAsStreamed()
{
    const TestEngine engine = EngineCase::fetch();
    EngineCase engines;
    const Result<QSqlDatabase> opened = engines.open(QStringLiteral("adsq"), QStringLiteral("oxnet_adsquery"));
    QVERIFY2(opened, qPrintable(opened.error()));
    QSqlDatabase db = *opened;
    exec(db, engine == TestEngine::SQLite
                 ? QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY, n NUMERIC(10,2), m MONEY,"
                                  " ts TIMESTAMP, d DOUBLE PRECISION, s TEXT)")
                 : QStringLiteral("CREATE TABLE r (id SERIAL PRIMARY KEY, n NUMERIC(10,2), m MONEY,"
                                  " ts TIMESTAMP, d DOUBLE PRECISION, s TEXT)"));
    exec(db, QStringLiteral("INSERT INTO r (n, m, ts, d, s) VALUES (0.10, -4.5, '2024-05-06 07:08:09', -0.1, 'x')"));
    AdsQuery q;
    q.setDatabase(db);
    q.setSqlText(QStringLiteral("SELECT * FROM r"));
    QVERIFY(q.open());
    QVERIFY(q.isLive());
    // The values of row 0 as first read, kept as the reference for the checks after the write.
    const QVariantList before = q.resultSet().rowValues(0);

    // Writing one column leaves every other cell as it was streamed: same value, same sign.
    QVERIFY2(q.updateRecord(0, {{5, QStringLiteral("y")}}), qPrintable(q.errorText()));
    QCOMPARE(q.value(0, 5).toString(), QStringLiteral("y"));
    // Columns 0 to 4 (id, n, m, ts, d) are compared as QVariants, so both type and value have to
    // match the first read.
    for (int c = 0; c < 5; ++c) {
        QVERIFY2(q.value(0, c) == before.at(c),
                 qPrintable(q.fieldNames().at(c) + QStringLiteral(": ") + before.at(c).toString()
                            + QStringLiteral(" became ") + q.value(0, c).toString()));
    }
    // Column 2 (m, -4.5) and column 4 (d, -0.1) are still flagged negative.
    QVERIFY(q.resultSet().isNegative(0, 2));
    QVERIFY(q.resultSet().isNegative(0, 4));

    // The text "0.10" written to n must read back equal to the 0.10 streamed in row 0, and "-4.5"
    // in m must be flagged negative.
    QVERIFY2(q.insertRecord({{1, QStringLiteral("0.10")}, {2, QStringLiteral("-4.5")}}), qPrintable(q.errorText()));
    QVERIFY(q.value(1, 1) == before.at(1));
    QVERIFY(q.resultSet().isNegative(1, 2));
}

void TestAdsQuery::refusedWriteKeepsRow_data()
{
    EngineCase::addColumn();
    EngineCase::addRows("not null");
}

void TestAdsQuery::refusedWriteKeepsRow()
{
    EngineCase engines;
    const Result<QSqlDatabase> opened = engines.open(QStringLiteral("adsq"), QStringLiteral("oxnet_adsquery"));
    QVERIFY2(opened, qPrintable(opened.error()));
    QSqlDatabase db = *opened;
    exec(db, QStringLiteral("CREATE TABLE w (id INTEGER PRIMARY KEY, name TEXT NOT NULL, amount INT,"
                            " price DECIMAL(8,2))"));
    exec(db, QStringLiteral("INSERT INTO w VALUES (1, 'one', 3, 1.5)"));
    AdsQuery q;
    q.setDatabase(db);
    q.setSqlText(QStringLiteral("SELECT * FROM w"));
    QVERIFY(q.open());
    // A null QString variant for name (column 1) breaks NOT NULL. The error mentions null, and the
    // held row keeps "one".
    QVERIFY(!q.updateRecord(0, {{1, QVariant(QMetaType::fromType<QString>())}}));
    QVERIFY2(q.errorText().contains(QStringLiteral("null"), Qt::CaseInsensitive), qPrintable(q.errorText()));
    QCOMPARE(q.value(0, 1).toString(), QStringLiteral("one"));
    // An insert that gives only id 5 leaves name NULL, so it is refused and no row is added.
    QVERIFY(!q.insertRecord({{0, 5}}));
    QCOMPARE(q.recordCount(), 1);
    // Typed text that is no number never reaches the table (SQLite would keep it as text).
    QVERIFY(!q.updateRecord(0, {{2, QStringLiteral("abc")}}));
    QVERIFY2(q.errorText().contains(QStringLiteral("abc")), qPrintable(q.errorText()));
    // "1,5x" is no number for the DECIMAL column price, so the update is refused.
    QVERIFY(!q.updateRecord(0, {{3, QStringLiteral("1,5x")}}));
    // "2 Stück" is no number for amount, so the whole insert is refused.
    QVERIFY(!q.insertRecord({{1, QStringLiteral("two")}, {2, QStringLiteral("2 Stück")}}));
    QCOMPARE(q.recordCount(), 1);
    // Grouping by amount must return a single group, 3 with one row: no refused write changed or
    // added a row.
    QSqlQuery check(db);
    QVERIFY(check.exec(QStringLiteral("SELECT amount, count(*) FROM w GROUP BY amount")) && check.next());
    QCOMPARE(check.value(0).toInt(), 3);
    QCOMPARE(check.value(1).toInt(), 1);
    // The failed writes left no transaction open: the next one goes through.
    QVERIFY2(q.updateRecord(0, {{1, QStringLiteral("eins")}}), qPrintable(q.errorText()));
}

void TestAdsQuery::sqlLines()
{
    AdsQuery q;
    // Lines are split at "\r\n", "\n" and "\r" alike. The final "\r" ends line c without adding an
    // empty fourth line.
    q.setSqlText(QStringLiteral("a\r\nb\nc\r"));
    QCOMPARE(q.sql(), QStringList({"a", "b", "c"}));
    // sqlText() joins the lines with "\r\n" after every line, the last one included.
    QCOMPARE(q.sqlText(), QStringLiteral("a\r\nb\r\nc\r\n"));
    q.addSqlLine(QStringLiteral("d"));
    QCOMPARE(q.sqlLineCount(), 4);
    // sqlLine() is 0-based, so the appended fourth line is sqlLine(3).
    QCOMPARE(q.sqlLine(3), QStringLiteral("d"));
    // No connection: an error with a text, never a crash.
    QVERIFY(!q.open());
    QVERIFY(!q.errorText().isEmpty());
}

// Runs the tests under a QCoreApplication. The event loop still runs for the signal waits and QTRY
// checks.
QTEST_GUILESS_MAIN(TestAdsQuery)
#include "tst_adsquery.moc"
