// The logic of a run: comment filter, completion line, rows line, and two runs in a row.

#include "AdsQuery.h"
#include "StatementRun.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

class TestStatementRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commentFilter_data();
    void commentFilter();
    void completionLine_data();
    void completionLine();
    void rowsAffectedLine();
    void runsInARow();
};

void TestStatementRun::commentFilter_data()
{
    QTest::addColumn<QString>("sqlBefehl");
    QTest::addColumn<QString>("kept");
    QTest::newRow("three lines: comment, indented comment, remark after text")
        << "// alle Kunden\r\n   \t// noch eine Zeile\r\n  SELECT * FROM k // mit Bemerkung"
        << "  SELECT * FROM k // mit Bemerkung\r\n";
    QTest::newRow("other comments go to the engine")
        << "-- minus\n/* block */\nSELECT 1" << "-- minus\r\n/* block */\r\nSELECT 1\r\n";
    QTest::newRow("control characters before //") << "\x01\x1f//x\nSELECT 2" << "SELECT 2\r\n";
    QTest::newRow("single slash is kept") << "/ SELECT" << "/ SELECT\r\n";
    QTest::newRow("blank lines stay untrimmed") << "SELECT 1\n   \nFROM t" << "SELECT 1\r\n   \r\nFROM t\r\n";
    QTest::newRow("only comments") << "//a\n//b" << "";
}

void TestStatementRun::commentFilter()
{
    QFETCH(QString, sqlBefehl);
    QFETCH(QString, kept);
    QCOMPARE(StatementRun::keptText(sqlBefehl), kept);
}

void TestStatementRun::completionLine_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    QTest::newRow("0.254 German") << 0.254 << "de_DE" << "Befehl korrekt in 0,25 Sekunden ausgeführt";
    QTest::newRow("12.3456 German") << 12.3456 << "de_DE" << "Befehl korrekt in 12,35 Sekunden ausgeführt";
    QTest::newRow("no thousands separator") << 1234.5 << "de_DE" << "Befehl korrekt in 1234,50 Sekunden ausgeführt";
    QTest::newRow("point locale") << 0.254 << "en_US" << "Befehl korrekt in 0.25 Sekunden ausgeführt";
}

void TestStatementRun::completionLine()
{
    QFETCH(double, seconds);
    QFETCH(QString, locale);
    QFETCH(QString, line);
    QCOMPARE(StatementRun::completionLine(seconds, QLocale(locale)), line);
}

void TestStatementRun::rowsAffectedLine()
{
    QCOMPARE(StatementRun::rowsAffectedLine(1), QStringLiteral("1 Zeile betroffen"));
    QCOMPARE(StatementRun::rowsAffectedLine(3), QStringLiteral("3 Zeilen betroffen"));
    QCOMPARE(StatementRun::rowsAffectedLine(0), QStringLiteral("0 Zeilen betroffen"));
}

void TestStatementRun::runsInARow()
{
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("run"));
    db.setDatabaseName(dir.filePath(QStringLiteral("r.db")));
    QVERIFY(db.open());
    AdsQuery qry;
    StatementRun run;
    const QLocale german(QLocale::German, QLocale::Germany);

    StatementRun::Outcome first = run.execute(qry, db, QStringLiteral("// anlegen\nCREATE TABLE a (x INT);\nINSERT INTO a VALUES (1), (2), (3)"), german);
    QVERIFY(first.ok);
    QCOMPARE(first.messageLines.size(), 2);
    QVERIFY(first.messageLines.at(0).startsWith(QStringLiteral("Befehl korrekt in ")));
    QVERIFY(first.messageLines.at(0).contains(QLatin1Char(',')));
    QCOMPARE(first.messageLines.at(1), QStringLiteral("3 Zeilen betroffen"));

    StatementRun::Outcome second = run.execute(qry, db, QStringLiteral("SELECT x FROM a // alle\nORDER BY x DESC"), german);
    QVERIFY(second.ok);
    QCOMPARE(second.messageLines.size(), 1);
    QCOMPARE(qry.recordCount(), 3);
    QCOMPARE(qry.fieldValue(0).toInt(), 3);

    StatementRun::Outcome failed = run.execute(qry, db, QStringLiteral("SELECT y FROM a"), german);
    QVERIFY(!failed.ok);
    QCOMPARE(failed.messageLines.size(), 1);
    QVERIFY2(failed.messageLines.first().contains(QStringLiteral("no such column")), qPrintable(failed.messageLines.first()));
    QVERIFY(!qry.isActive());
    QVERIFY(failed.seconds >= 0);
}

QTEST_MAIN(TestStatementRun)
#include "tst_statementrun.moc"
