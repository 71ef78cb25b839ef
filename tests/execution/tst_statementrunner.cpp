// The run controller without a window, on SQLite and PostgreSQL: what it hands the engine, what it
// reports by signal, and that a late row error or an empty statement never passes for success.

#include "AdsConnection.h"
#include "AdsQuery.h"
#include "AliasCatalogue.h"
#include "SqlDialect.h"
#include "StatementRunner.h"
#include "SuiteFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Each test function runs once per engine row from initTestCase_data, on a runner that init builds
// anew and cleanup tears down, so no test sees another's tables, query or signals.
class TestStatementRunner : public QObject
{
    Q_OBJECT

private:
    // These members belong to one test function: makeRunner fills them and cleanup releases them
    // in reverse order, so the spies go before the runner they watch and the runner before the
    // connection and query it was handed.
    std::unique_ptr<SuiteFixture> m_suite;
    std::unique_ptr<AdsConnection> m_connection;
    std::unique_ptr<AdsQuery> m_query;
    std::unique_ptr<StatementRunner> m_runner;
    std::unique_ptr<QSignalSpy> m_succeeded;
    std::unique_ptr<QSignalSpy> m_failed;

    // A runner on the business alias VERKAUF of a fresh suite whose table T holds 1, 2 and 3.
    bool makeRunner()
    {
        // EngineCase::fetchGlobal returns the engine of the current global data row, so the same
        // test body runs on SQLite and on PostgreSQL.
        m_suite = std::make_unique<SuiteFixture>(EngineCase::fetchGlobal(), true, QStringLiteral("oxnet_runner"));
        // Any setup failure returns false and init fails through QVERIFY, so no test runs on a
        // half-built runner.
        if (!m_suite->isValid()
            || !m_suite->execBusiness({QStringLiteral("CREATE TABLE T (A INTEGER)"),
                                       QStringLiteral("INSERT INTO T VALUES (1), (2), (3)")}))
            return false;
        m_connection = std::make_unique<AdsConnection>();
        // The alias catalogue is read from the suite's PROGRAMM directory, which is where the
        // alias VERKAUF that run() uses by default has to resolve.
        m_connection->setCatalogue(AliasCatalogue::load(m_suite->root() + QStringLiteral("/PROGRAMM/")));
        // The login signal hands over user and password by reference and the lambda fills both, so
        // logging in never waits for input; the connection is the context object, so the lambda is
        // disconnected when the connection goes.
        QObject::connect(m_connection.get(), &AdsConnection::login, m_connection.get(),
                         [](QString &user, QString &password) {
                             user = QStringLiteral("AdsSys");
                             password = QStringLiteral("kelto");
                         });
        m_query = std::make_unique<AdsQuery>();
        m_runner = std::make_unique<StatementRunner>(m_connection.get(), m_query.get());
        // The German locale gives the decimal comma that resultSetIsReportedWithTheFilteredText
        // looks for in the completion line.
        m_runner->setLocale(QLocale(QLocale::German, QLocale::Germany));
        // The spies connect before any run, so no answer from the engine thread can be missed.
        m_succeeded = std::make_unique<QSignalSpy>(m_runner.get(), &StatementRunner::succeeded);
        m_failed = std::make_unique<QSignalSpy>(m_runner.get(), &StatementRunner::failed);
        return true;
    }

    void run(const QString &sql, const QString &alias = QStringLiteral("VERKAUF"))
    {
        // Clearing both spies makes at(0) in outcome() and failure() the first answer of this run
        // rather than of an earlier one.
        m_succeeded->clear();
        m_failed->clear();
        m_runner->run(alias, sql);
        // The engine works on a thread of its own: wait for the first answer.
        QTRY_VERIFY_WITH_TIMEOUT(m_succeeded->count() + m_failed->count() > 0, 20000);
    }

    // Valid only when succeeded fired at least once; it reads the first argument of the first
    // emission as an Outcome.
    StatementRunner::Outcome outcome() const
    {
        return m_succeeded->at(0).at(0).value<StatementRunner::Outcome>();
    }
    // Valid only when failed fired at least once; the first argument of the first emission is the
    // error text.
    QString failure() const { return m_failed->at(0).at(0).toString(); }

private Q_SLOTS:
    void initTestCase_data()
    {
        EngineCase::addColumn();
        EngineCase::addEngineRows();
    }

    void init()
    {
        QVERIFY(makeRunner());
    }

    void cleanup()
    {
        m_failed.reset();
        m_succeeded.reset();
        m_runner.reset();
        m_query.reset();
        m_connection.reset();
        m_suite.reset();
    }

    // Trace: "// Kopf" and the indented "// eingerückt" are dropped, "// Bemerkung" after the FROM
    // becomes "-- Bemerkung", the "// y" inside the quoted literal stays, and the text handed to
    // the query ends with a CRLF.
    void resultSetIsReportedWithTheFilteredText()
    {
        // A "//" line inside a string is data; comment lines go, the remark becomes "--".
        run(QStringLiteral("// Kopf\r\n  // eingerückt\r\nSELECT A, 'x\r\n// y' AS S FROM T // Bemerkung\r\nORDER BY A DESC"));
        QCOMPARE(m_failed->count(), 0);
        QCOMPARE(m_succeeded->count(), 1);
        // A statement with a result set reports exactly one line, the completion line, and with
        // the German locale its seconds contain a comma.
        QVERIFY(outcome().hasResultSet);
        QCOMPARE(outcome().messageLines.size(), 1);
        QVERIFY(outcome().messageLines.at(0).startsWith(QStringLiteral("Befehl korrekt in ")));
        QVERIFY(outcome().messageLines.at(0).contains(u','));
        QCOMPARE(m_query->sqlText(), QStringLiteral("SELECT A, 'x\r\n// y' AS S FROM T -- Bemerkung\r\nORDER BY A DESC\r\n"));
        // ORDER BY A DESC puts 3 in the first row; the literal comes back with its CRLF and "//"
        // unchanged.
        QVERIFY(m_query->fetchAll());
        QCOMPARE(m_query->recordCount(), 3);
        QCOMPARE(m_query->value(0, 0).toInt(), 3);
        QCOMPARE(m_query->value(0, 1).toString(), QStringLiteral("x\r\n// y"));
    }

    void statementWithoutResultSetReportsRowsAffected()
    {
        // WHERE A >= 2 hits the rows holding 2 and 3, so the second message line, after the
        // completion line, reports 2 rows.
        run(QStringLiteral("UPDATE T SET A = A + 10 WHERE A >= 2 // zwei Zeilen"));
        QCOMPARE(m_failed->count(), 0);
        QCOMPARE(m_succeeded->count(), 1);
        QVERIFY(!outcome().hasResultSet);
        QCOMPARE(outcome().messageLines.size(), 2);
        QCOMPARE(outcome().messageLines.at(1), QStringLiteral("2 Zeilen betroffen"));
    }

    void engineErrorFailsAndClosesTheQuery()
    {
        // A successful SELECT first leaves the query active, so the checks below show that the
        // failing run closed it.
        run(QStringLiteral("SELECT A FROM T"));
        QCOMPARE(m_succeeded->count(), 1);
        run(QStringLiteral("SELECT Y FROM T"));
        QCOMPARE(m_succeeded->count(), 0);
        QCOMPARE(m_failed->count(), 1);
        QVERIFY2(failure().contains(u'y', Qt::CaseInsensitive), qPrintable(failure()));
        QVERIFY(!m_query->isActive());
        QCOMPARE(m_query->recordCount(), 0);
    }

    void unknownAliasFailsWithTheConnectionsText()
    {
        run(QStringLiteral("SELECT 1"), QStringLiteral("GIBTESNICHT"));
        QCOMPARE(m_succeeded->count(), 0);
        // The connection's own text reaches the failed signal unchanged.
        QCOMPARE(failure(), QStringLiteral("TAdsConnection.AliasName is not valid"));
    }

    void nothingToRunIsAFailure_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("empty") << "";
        QTest::newRow("blank lines") << "  \r\n\t\r\n";
        QTest::newRow("comment lines only") << "// eins\r\n   // zwei\r\n";
        QTest::newRow("other comments and a semicolon") << "-- eins\r\n/* zwei */ ;";
    }

    void nothingToRunIsAFailure()
    {
        QFETCH(QString, sql);
        // The preceding SELECT leaves the query active, so the isActive check shows that an empty
        // run also closes it.
        run(QStringLiteral("SELECT A FROM T"));
        run(sql);
        QCOMPARE(m_succeeded->count(), 0);
        QCOMPARE(m_failed->count(), 1);
        QCOMPARE(failure(), SqlDialect::nothingToRunText());
        QVERIFY(!m_query->isActive());
    }

    // On PostgreSQL 600 - x is zero at x = 600, so the division fails; on SQLite abs() of the
    // smallest 64-bit integer, written as -9223372036854775807 - 1 because its positive
    // counterpart is no valid literal, overflows. Both fail only at row 600, after earlier rows
    // were produced.
    void rowErrorAfterTheFirstPageFailsTheRun()
    {
        // Row 600 of 1000 cannot be computed.
        const QString sql = EngineCase::fetchGlobal() == TestEngine::PostgreSQL
            ? QStringLiteral("SELECT x, 1 / (600 - x) AS q FROM generate_series(1, 1000) AS x")
            : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000)"
                             " SELECT x, CASE WHEN x = 600 THEN abs(-9223372036854775807 - 1) ELSE x END AS q FROM c");
        // run() returns at the first answer, which here is the success for the first page; the
        // failure comes later, hence the second wait.
        run(sql);
        // The first page was reported before the failing row came.
        QCOMPARE(m_succeeded->count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_failed->count(), 1, 20000);
        QVERIFY(!failure().isEmpty());
        // No partial result stays behind to look complete.
        QVERIFY(!m_query->isActive());
        QCOMPARE(m_query->recordCount(), 0);
    }

    // Two decimals, rounded: 0.254 gives 0,25 and 12.3456 gives 12,35; 1234.5 gives 1234,50 with
    // no group separator even in German; en_US gives 0.25.
    void completionLine_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("line");
        QTest::newRow("0.254 German") << 0.254 << "de_DE" << "Befehl korrekt in 0,25 Sekunden ausgeführt";
        QTest::newRow("12.3456 German") << 12.3456 << "de_DE" << "Befehl korrekt in 12,35 Sekunden ausgeführt";
        QTest::newRow("no thousands separator") << 1234.5 << "de_DE" << "Befehl korrekt in 1234,50 Sekunden ausgeführt";
        QTest::newRow("point locale") << 0.254 << "en_US" << "Befehl korrekt in 0.25 Sekunden ausgeführt";
    }

    void completionLine()
    {
        QFETCH(double, seconds);
        QFETCH(QString, locale);
        QFETCH(QString, line);
        QCOMPARE(StatementRunner::completionLine(seconds, QLocale(locale)), line);
    }

    // Only 1 takes the singular; 0 uses the plural like 3.
    void rowsAffectedLine()
    {
        QCOMPARE(StatementRunner::rowsAffectedLine(1), QStringLiteral("1 Zeile betroffen"));
        QCOMPARE(StatementRunner::rowsAffectedLine(3), QStringLiteral("3 Zeilen betroffen"));
        QCOMPARE(StatementRunner::rowsAffectedLine(0), QStringLiteral("0 Zeilen betroffen"));
    }
};

// The class is declared in this file, so its moc output has to be included here.
QTEST_MAIN(TestStatementRunner)
#include "tst_statementrunner.moc"
