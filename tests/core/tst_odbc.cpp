// The ODBC path with real drivers: an "odbc:" alias of ADS.ini, connected through AdsConnection and
// queried through AdsQuery, on the SQLite3 ODBC driver and on psqlODBC alike.

#include "AdsConnection.h"
#include "AdsQuery.h"
#include "AliasCatalogue.h"
#include "EngineCase.h"
#include "SqlDialect.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// The most a test waits for a background fill to end on a busy machine (a bound, not a measure).
constexpr int kFetchWaitMs = 30000;

namespace {

// The database freshPgDatabase recreates in initTestCase; ODBC_PG's connection string names the
// same database.
const char *const PgDatabase = "oxnet_odbc_test";
// Section name in the per-user odbc.ini; ODBC_BARE_DSN and ODBC_DSN_KEY reach the SQLite file only
// through it.
const char *const UserDsn = "OxnetOdbcSqlite";
constexpr int ManyRows = 1000; // well past the first page AdsQuery hands out at open()

// Maps an engine to its alias key in the catalogue; ODBC_PG exists there only when a PostgreSQL
// URL was configured.
QString aliasOf(TestEngine engine)
{
    return engine == TestEngine::SQLite ? QStringLiteral("ODBC_SQLITE") : QStringLiteral("ODBC_PG");
}

// The same statements on both engines; only the spelling of the DDL differs.
QStringList seedStatements(TestEngine engine)
{
    const bool sqlite = engine == TestEngine::SQLite;
    QStringList sql = {
        QStringLiteral("CREATE TABLE kunden (id INTEGER PRIMARY KEY, name VARCHAR(40), saldo INTEGER)"),
        QStringLiteral("INSERT INTO kunden VALUES (1, 'Müller & Söhne', -42)"),
        QStringLiteral("INSERT INTO kunden VALUES (2, 'Jörg Straße', NULL)"),
        QStringLiteral("INSERT INTO kunden VALUES (3, NULL, 7)"),
        QStringLiteral("CREATE TABLE zahlen (n INTEGER)"),
    };
    // Both branches fill zahlen with 1 to ManyRows. SQLite builds the series with a recursive CTE
    // that counts up while n < 1000, and PostgreSQL uses generate_series(1, 1000).
    sql << (sqlite ? QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1)"
                                    " INSERT INTO zahlen SELECT n FROM s")
                         .arg(ManyRows)
                   : QStringLiteral("INSERT INTO zahlen SELECT generate_series(1, %1)").arg(ManyRows));
    return sql;
}

} // namespace

// initTestCase seeds the databases and writes odbc.ini and the alias catalogue into m_dir. Each
// test then builds its own AdsConnection through connect(), which reloads that catalogue, so
// nothing works before initTestCase has run. Data functions use EngineCase to add rows per engine.
class TestOdbc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void connectsWithoutLogin_data();
    void connectsWithoutLogin();
    void selectGivesNamesValuesAndNulls_data();
    void selectGivesNamesValuesAndNulls();
    void recordCountIsExact_data();
    void recordCountIsExact();
    void runs_data();
    void runs();
    void connectErrors_data();
    void connectErrors();

private:
    // A connection of the workbench on the engine's alias, connected.
    bool connect(AdsConnection &connection, const QString &alias);
    // Runs the statements in order on one QSqlQuery and stops at the first failure, writing the
    // driver's error and the failing statement to *error, which must not be null.
    static bool execAll(const QSqlDatabase &db, const QStringList &statements, QString *error);

    // Holds the SQLite file, odbc.ini and the alias catalogue for the whole run; it is removed
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    // The seeded SQLite file, reached both by the DSN aliases and by the alias that names the
    // driver directly.
    QString m_sqliteFile;
};

void TestOdbc::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Without the QODBC plugin every alias would fail, so the run stops here with a clear message.
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")), "the QODBC plugin is missing");
    m_sqliteFile = m_dir.filePath(QStringLiteral("daten.sqlite"));
    {
        // Seeding goes through the plain QSQLITE driver under its own connection name. The inner
        // block ends the QSqlDatabase copy before removeDatabase, which Qt otherwise warns about
        // as a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed-sqlite"));
        db.setDatabaseName(m_sqliteFile);
        QVERIFY(db.open());
        QString error;
        QVERIFY2(execAll(db, seedStatements(TestEngine::SQLite), &error), qPrintable(error));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed-sqlite"));

    // A user data source, found by unixODBC through the per-user ini the test's HOME holds.
    QByteArray odbcIni = "[" + QByteArray(UserDsn) + "]\nDriver=SQLite3\nDatabase=" + m_sqliteFile.toUtf8() + "\n";
    const QString userIni = m_dir.filePath(QStringLiteral("odbc.ini"));
    QVERIFY(TestSupport::writeFile(userIni, odbcIni));
    // Set before any ODBC connection is made, so the driver manager resolves UserDsn from this
    // file.
    qputenv("ODBCINI", QFile::encodeName(userIni));

    // Catalogue lines end in CRLF. ODBC_SQLITE names the driver, ODBC_BARE_DSN gives only a DSN,
    // and ODBC_DSN_KEY uses an upper-case prefix, DSN= and an extra attribute. The last three
    // aliases are meant to fail for connectErrors.
    QByteArray ini = "[DATABASES]\r\n"
                     "ODBC_SQLITE=odbc:Driver=SQLite3;Database="
        + m_sqliteFile.toUtf8() + "\r\n"
        + "ODBC_BARE_DSN=odbc:" + UserDsn + "\r\n"
        + "ODBC_DSN_KEY=ODBC:DSN=" + UserDsn + ";Timeout=5000\r\n"
        + "ODBC_NO_DSN=odbc:NoSuchSource\r\n"
        + "ODBC_NO_DRIVER=odbc:Driver=NoSuchDriver;Database=" + m_dir.filePath(QStringLiteral("x.db")).toUtf8() + "\r\n"
        + "ODBC_EMPTY=odbc:\r\n";

    // Without a PostgreSQL URL no database is seeded and no ODBC_PG line is written.
    if (!TestSupport::pgUrl().isEmpty()) {
        {
            QSqlDatabase db = TestSupport::freshPgDatabase(QStringLiteral("seed-pg"), QLatin1String(PgDatabase));
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            QString error;
            QVERIFY2(execAll(db, seedStatements(TestEngine::PostgreSQL), &error), qPrintable(error));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seed-pg"));
        const QUrl url(TestSupport::pgUrlFor(QLatin1String(PgDatabase)));
        // The port falls back to 5432 and the user to postgres when the URL gives none.
        ini += QStringLiteral("ODBC_PG=odbc:Driver=PostgreSQL Unicode;Server=%1;Port=%2;Database=%3;Uid=%4\r\n")
                   .arg(url.host())
                   .arg(url.port(5432))
                   .arg(QLatin1String(PgDatabase), url.userName().isEmpty() ? QStringLiteral("postgres") : url.userName())
                   .toUtf8();
    }
    // Written last so it includes the optional ODBC_PG line; connect() loads it from m_dir under
    // this file name.
    QVERIFY(TestSupport::writeFile(m_dir.filePath(QLatin1String(AliasCatalogue::FileName)), ini));
}

bool TestOdbc::execAll(const QSqlDatabase &db, const QStringList &statements, QString *error)
{
    QSqlQuery q(db);
    for (const QString &sql : statements) {
        if (!q.exec(sql)) {
            *error = q.lastError().text() + QStringLiteral(" in ") + sql;
            return false;
        }
    }
    return true;
}

// Loads the catalogue afresh on each call. The && skips connectToDatabase when setAliasName
// rejects the alias.
bool TestOdbc::connect(AdsConnection &connection, const QString &alias)
{
    connection.setObjectName(QStringLiteral("AdsConnectionErgebnisAbfrage"));
    connection.setCatalogue(AliasCatalogue::load(m_dir.path()));
    return connection.setAliasName(alias) && connection.connectToDatabase();
}

void TestOdbc::connectsWithoutLogin_data()
{
    EngineCase::addColumn();
    QTest::addColumn<QString>("alias");
    // One row per engine on its main alias, plus two SQLite rows for the DSN forms. "odbc_dsn_key"
    // is written in lower case, so these rows expect alias lookup to ignore case.
    EngineCase::addRows(nullptr, [](QTestData &row, TestEngine engine) { row << aliasOf(engine); });
    QTest::newRow("sqlite: bare DSN") << int(TestEngine::SQLite) << "ODBC_BARE_DSN";
    QTest::newRow("sqlite: DSN= with attributes") << int(TestEngine::SQLite) << "odbc_dsn_key";
}

void TestOdbc::connectsWithoutLogin()
{
    QFETCH(QString, alias);
    AdsConnection connection;
    int logins = 0;
    // Counts every login request the connection emits; the slot leaves the user and password
    // arguments untouched.
    QObject::connect(&connection, &AdsConnection::login, this, [&logins](QString &, QString &) { ++logins; });
    QVERIFY2(connect(connection, alias), qPrintable(connection.errorText()));
    QCOMPARE(connection.engine(), AdsConnection::Engine::ODBC);
    // An ODBC source carries its own credentials: the workbench's fixed login is never handed in.
    QCOMPARE(logins, 0);
    // An ODBC connection exposes neither native handle, even when the driver behind it is SQLite
    // or PostgreSQL.
    QVERIFY(!connection.nativeSqliteHandle());
    QVERIFY(!connection.nativePgHandle());

    AdsQuery query;
    query.setDatabase(connection.database());
    query.setSqlText(QStringLiteral("SELECT count(*) AS anzahl FROM kunden"));
    QVERIFY2(query.open(), qPrintable(query.errorText()));
    // The SQL names the column anzahl, so looking it up as ANZAHL expects field lookup to ignore
    // case.
    QCOMPARE(query.fieldByName(QStringLiteral("ANZAHL")).toInt(), 3);
    query.close();
    connection.disconnectFromDatabase();
    QVERIFY(!connection.isConnected());
}

void TestOdbc::selectGivesNamesValuesAndNulls_data()
{
    EngineCase::addColumn();
    // One row per engine that runs, with no further columns.
    EngineCase::addRows(nullptr);
}

void TestOdbc::selectGivesNamesValuesAndNulls()
{
    const TestEngine engine = EngineCase::fetch();
    AdsConnection connection;
    QVERIFY2(connect(connection, aliasOf(engine)), qPrintable(connection.errorText()));
    AdsQuery query;
    query.setDatabase(connection.database());
    // The workbench's comments reach the query only through the run's comment filter.
    query.setSqlText(*SqlDialect::engineText(QStringLiteral("// Kundenliste\r\nSELECT id, name, saldo\r\nFROM kunden\r\nORDER BY id"),
                                             SqlDialect::Brackets::QuoteNames));
    QVERIFY2(query.open(), qPrintable(query.errorText()));
    QVERIFY(query.hasResultSet());
    QVERIFY(query.fetchAll());
    // The names keep the lower case spelled in the SQL.
    QCOMPARE(query.fieldNames(), (QStringList{"id", "name", "saldo"}));
    QCOMPARE(query.recordCount(), 3);

    // value takes (row, column) in result order: row 0 is id 1, whose saldo is -42.
    QCOMPARE(query.value(0, 1).toString(), QStringLiteral("Müller & Söhne"));
    QCOMPARE(query.value(0, 2).toLongLong(), -42);
    QVERIFY(query.resultSet().isNegative(0, 2));
    QCOMPARE(query.value(1, 1).toString(), QStringLiteral("Jörg Straße"));
    // Row 1's saldo is NULL: the result set flags it, and value gives an invalid QVariant rather
    // than 0.
    QVERIFY(query.resultSet().isNull(1, 2));
    QVERIFY(!query.value(1, 2).isValid());
    // Row 2, id 3, has a NULL name but a saldo of 7.
    QVERIFY(query.resultSet().isNull(2, 1));
    QCOMPARE(query.value(2, 2).toLongLong(), 7);

    // Results of drivers without a native handle are read-only.
    QVERIFY(!query.isLive());
}

void TestOdbc::recordCountIsExact_data()
{
    EngineCase::addColumn();
    QTest::addColumn<bool>("progressive");
    // Each engine gets a blocking and a progressive row, the suffix naming the mode.
    EngineCase::addRows("blocking", [](QTestData &row) { row << false; });
    EngineCase::addRows("progressive", [](QTestData &row) { row << true; });
}

void TestOdbc::recordCountIsExact()
{
    const TestEngine engine = EngineCase::fetch();
    QFETCH(bool, progressive);
    AdsConnection connection;
    QVERIFY2(connect(connection, aliasOf(engine)), qPrintable(connection.errorText()));
    AdsQuery query;
    // The mode must be set before open(), which starts the fetch.
    query.setFetchMode(progressive ? AdsQuery::FetchMode::Progressive : AdsQuery::FetchMode::Blocking);
    query.setDatabase(connection.database());
    query.setSqlText(QStringLiteral("SELECT n FROM zahlen ORDER BY n"));
    QSignalSpy finished(&query, &AdsQuery::fetchFinished);
    QVERIFY2(query.open(), qPrintable(query.errorText()));
    // In progressive mode open() returns while rows are still arriving, and the test then waits up
    // to kFetchWaitMs for the fill to end. In blocking mode the fetch is done when open() returns.
    if (progressive) {
        QVERIFY(query.isFetching());
        QTRY_VERIFY_WITH_TIMEOUT(!query.isFetching(), kFetchWaitMs);
    }
    // Both modes signal the end of the fetch exactly once.
    QCOMPARE(finished.count(), 1);
    QVERIFY(query.errorText().isEmpty());
    QCOMPARE(query.recordCount(), ManyRows);
    // Ordered by n, the last row, index 999, holds 1000.
    QCOMPARE(query.value(ManyRows - 1, 0).toInt(), ManyRows);
}

void TestOdbc::runs_data()
{
    EngineCase::addColumn();
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("fields"); // empty: no result set
    QTest::addColumn<QVariantList>("firstRow");
    QTest::addColumn<int>("affected");     // -1: not checked
    QTest::addColumn<QString>("errorPart");
    QTest::addColumn<QString>("after");    // a check on the table afterwards: SELECT … giving one number
    QTest::addColumn<int>("afterValue");

    // The default after-check; scratch holds three rows, n = 1 to 3, at the start of every run.
    const QString count = QStringLiteral("SELECT count(*) FROM scratch");
    for (const TestEngine engine : {TestEngine::SQLite, TestEngine::PostgreSQL}) {
        if (!EngineCase::runs(engine))
            continue;
        const QByteArray engineName = EngineCase::name(engine).toLatin1();
        const int e = int(engine);
        // Returns the row by pointer, so the streamed values land in the row addRow registered
        // rather than in a copy made by the lambda's deduced return type.
        auto row = [&engineName](const char *name) { return &QTest::addRow("%s: %s", engineName.constData(), name); };
        *row("insert reports rows affected")
            << e << "INSERT INTO scratch SELECT n + 10, t FROM scratch" << true << QStringList() << QVariantList() << 3
            << "" << count << 6;
        *row("update reports rows affected")
            << e << "UPDATE scratch SET t = 'x' WHERE n >= 2" << true << QStringList() << QVariantList() << 2 << ""
            << QStringLiteral("SELECT count(*) FROM scratch WHERE t = 'x'") << 2;
        *row("delete of nothing") << e << "DELETE FROM scratch WHERE n < 0" << true << QStringList() << QVariantList()
                                  << 0 << "" << count << 3;
        *row("DDL succeeds") << e << "CREATE TABLE scratch2 (k INTEGER)" << true << QStringList() << QVariantList()
                             << -1 << "" << QStringLiteral("SELECT count(*) FROM scratch2") << 0;
        // The SQLite3 ODBC driver refuses a text of several statements as a whole: the run fails
        // with its text and nothing of it runs. psqlODBC runs them all and yields every result.
        if (engine == TestEngine::SQLite) {
            // Each refused row checks afterwards that scratch is unchanged: still three rows, none
            // deleted and none negated.
            const char *refused = "only one SQL statement allowed";
            *row("two selects are refused") << e << "SELECT 1 AS eins;\r\nSELECT n AS zwei FROM scratch WHERE n = 2"
                                            << false << QStringList() << QVariantList() << -1 << refused << count << 3;
            *row("write then select is refused")
                << e << "DELETE FROM scratch WHERE n = 1;\r\nSELECT count(*) AS rest FROM scratch" << false
                << QStringList() << QVariantList() << -1 << refused << count << 3;
            *row("select then write is refused")
                << e << "SELECT n FROM scratch;\r\nUPDATE scratch SET n = -n" << false << QStringList() << QVariantList()
                << -1 << refused << QStringLiteral("SELECT count(*) FROM scratch WHERE n < 0") << 0;
        } else {
            *row("two selects give the last")
                << e << "SELECT 1 AS eins;\r\nSELECT n AS zwei FROM scratch WHERE n = 2" << true << QStringList{"zwei"}
                << QVariantList{2} << -1 << "" << count << 3;
            *row("write then select") << e << "DELETE FROM scratch WHERE n = 1;\r\nSELECT count(*) AS rest FROM scratch"
                                      << true << QStringList{"rest"} << QVariantList{2} << -1 << "" << count << 2;
            *row("select then write") << e << "SELECT n FROM scratch;\r\nUPDATE scratch SET n = -n" << true
                                      << QStringList() << QVariantList() << 3 << ""
                                      << QStringLiteral("SELECT count(*) FROM scratch WHERE n < 0") << 3;
            *row("write, empty select, write")
                << e << "UPDATE scratch SET t = 'y';\r\nSELECT n FROM scratch WHERE n > 99;\r\nDELETE FROM scratch WHERE n = 3"
                << true << QStringList() << QVariantList() << 1 << "" << count << 2;
        }
        *row("comment line and trailing semicolon")
            << e << "// alle Zeilen\r\nSELECT n FROM scratch ORDER BY n DESC;" << true << QStringList{"n"}
            << QVariantList{3} << -1 << "" << count << 3;
        *row("unknown table") << e << "SELECT * FROM gibt_es_nicht" << false << QStringList() << QVariantList() << -1
                              << "gibt_es_nicht" << count << 3;
        *row("syntax error") << e << "SELEKT 1" << false << QStringList() << QVariantList() << -1 << "SELEKT" << count
                             << 3;
        // On PostgreSQL a failing later statement fails the whole run, even after a SELECT of 1000
        // rows, and the count stays 3.
        if (engine == TestEngine::PostgreSQL) {
            *row("error in a later statement") << e << "SELECT 1;\r\nSELECT * FROM gibt_es_nicht" << false
                                               << QStringList() << QVariantList() << -1 << "gibt_es_nicht" << count << 3;
            *row("error after a select with many rows")
                << e << "SELECT n FROM zahlen;\r\nSELECT * FROM gibt_es_nicht" << false << QStringList()
                << QVariantList() << -1 << "gibt_es_nicht" << count << 3;
        }
    }
}

void TestOdbc::runs()
{
    const TestEngine engine = EngineCase::fetch();
    QFETCH(QString, sql);
    QFETCH(bool, ok);
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, firstRow);
    QFETCH(int, affected);
    QFETCH(QString, errorPart);
    QFETCH(QString, after);
    QFETCH(int, afterValue);

    AdsConnection connection;
    QVERIFY2(connect(connection, aliasOf(engine)), qPrintable(connection.errorText()));
    QString error;
    // Rebuilds scratch and drops scratch2 before every row, on the connection under test, so each
    // row starts from the same three rows and the DDL row can run again.
    QVERIFY2(execAll(connection.database(),
                     {QStringLiteral("DROP TABLE IF EXISTS scratch"), QStringLiteral("DROP TABLE IF EXISTS scratch2"),
                      QStringLiteral("CREATE TABLE scratch (n INTEGER, t VARCHAR(20))"),
                      QStringLiteral("INSERT INTO scratch VALUES (1, 'a')"),
                      QStringLiteral("INSERT INTO scratch VALUES (2, 'b')"),
                      QStringLiteral("INSERT INTO scratch VALUES (3, 'c')")},
                     &error),
             qPrintable(error));

    AdsQuery query;
    query.setDatabase(connection.database());
    // Falls back to the raw text when engineText yields no value.
    query.setSqlText(SqlDialect::engineText(sql, SqlDialect::Brackets::QuoteNames).valueOr(sql));
    // open() must succeed exactly when the row says ok.
    QCOMPARE(query.open(), ok);
    if (ok) {
        QVERIFY(query.fetchAll());
        QVERIFY2(query.errorText().isEmpty(), qPrintable(query.errorText()));
        // A run whose last statement is a write, or an empty SELECT, gives no result set and an
        // empty field list.
        QCOMPARE(query.hasResultSet(), !fields.isEmpty());
        QCOMPARE(query.fieldNames(), fields);
        // Only the first row is compared, and only as integers.
        for (int c = 0; c < firstRow.size(); ++c)
            QCOMPARE(query.value(0, c).toLongLong(), firstRow.at(c).toLongLong());
        // rowsAffected comes from the last write, as in the PostgreSQL row "write, empty select,
        // write", where the final DELETE gives 1.
        if (affected >= 0)
            QCOMPARE(query.rowsAffected(), qint64(affected));
    } else {
        // A failed open leaves the query inactive, and its error text must contain the row's part,
        // ignoring case.
        QVERIFY(!query.isActive());
        QVERIFY2(query.errorText().contains(errorPart, Qt::CaseInsensitive), qPrintable(query.errorText()));
    }
    query.close();

    // The connection stays usable after the run, and the statements did what they say.
    QSqlQuery check(connection.database());
    // The check runs on the same connection, so a broken session after the run fails here.
    QVERIFY2(check.exec(after) && check.next(), qPrintable(check.lastError().text()));
    QCOMPARE(check.value(0).toInt(), afterValue);
}

void TestOdbc::connectErrors_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("errorPart");
    // The expected parts are the driver manager's messages for a missing data source, a missing
    // driver and an empty connection string.
    QTest::newRow("data source missing") << "ODBC_NO_DSN" << "Data source name not found";
    QTest::newRow("driver missing") << "ODBC_NO_DRIVER" << "NoSuchDriver";
    QTest::newRow("empty connection string")
        << "ODBC_EMPTY" << "Must specify connection string before getting a server connection.";
}

void TestOdbc::connectErrors()
{
    QFETCH(QString, alias);
    QFETCH(QString, errorPart);
    AdsConnection connection;
    // Watches for the connected signal, which must never fire when the connection fails.
    QSignalSpy opened(&connection, &AdsConnection::connected);
    QVERIFY(!connect(connection, alias));
    QVERIFY(!connection.isConnected());
    // After the failure the connection hands out an invalid database.
    QVERIFY(!connection.database().isValid());
    QCOMPARE(opened.count(), 0);
    QVERIFY2(connection.errorText().contains(errorPart), qPrintable(connection.errorText()));

    // The query on the failed connection reports it instead of crashing.
    AdsQuery query;
    // The query receives that invalid database, and open() must fail with an error text.
    query.setDatabase(connection.database());
    query.setSqlText(QStringLiteral("SELECT 1"));
    QVERIFY(!query.open());
    QVERIFY(!query.errorText().isEmpty());
}

// Creates a QCoreApplication, whose events QTRY_VERIFY_WITH_TIMEOUT processes while a progressive
// fetch runs.
QTEST_GUILESS_MAIN(TestOdbc)
#include "tst_odbc.moc"
