// The access lock's logic: the code of the day over the whole year and day, the check of an
// entered code, and the site test on both engines.

#include "AccessLock.h"
#include "EngineCase.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixed salt for FixedCodes::of, so test hashes do not depend on the build's own salt.
const QByteArray kSalt("test-salt");
const QString kMaker = QStringLiteral("Hersteller AG");

// Every test moment falls in one fixed year, with seconds at zero.
QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

} // namespace

class TestAccessLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quersumme_data();
    void quersumme();
    void codeOfDay_data();
    void codeOfDay();
    void everyCodeOfTheYearCanBeTyped();
    void enteredCode_data();
    void enteredCode();
    void codeOfDayCountsAtTheMomentOfOk();
    void fixedCodesAreKeptAsHashesOnly();
    void siteTest_data();
    void siteTest();
    void siteQueryErrorIsReported_data();
    void siteQueryErrorIsReported();
};

void TestAccessLock::quersumme_data()
{
    QTest::addColumn<quint64>("x");
    QTest::addColumn<int>("sum");
    // QUERSUMME adds up decimal digits; for 1005 that is 1+0+0+5 = 6.
    QTest::newRow("zero") << quint64(0) << 0;
    QTest::newRow("one digit") << quint64(7) << 7;
    QTest::newRow("zeros inside") << quint64(1005) << 6;
    // The largest 64-bit value has digits adding up to 87; this shows no overflow in the digit
    // loop.
    QTest::newRow("largest") << std::numeric_limits<quint64>::max() << 87;
}

void TestAccessLock::quersumme()
{
    QFETCH(quint64, x);
    QFETCH(int, sum);
    QCOMPARE(AccessLock::QUERSUMME(x), sum);
}

void TestAccessLock::codeOfDay_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("code");
    // QUERSUMME(month * 37 + day), month + 65, hour + 65, hour * 7.
    QTest::newRow("new year midnight") << at(1, 1, 0) << QStringLiteral("11BA0");
    QTest::newRow("new year's eve last hour") << at(12, 31, 23, 59) << QStringLiteral("16MX161");
    // 9:59 and 10:00 differ only in the hour letter and the hour·7 part, so minutes play no role.
    QTest::newRow("minutes do not count") << at(6, 15, 9, 59) << QStringLiteral("12GJ63");
    QTest::newRow("next hour") << at(6, 15, 10, 0) << QStringLiteral("12GK70");
}

void TestAccessLock::codeOfDay()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, code);
    QCOMPARE(AccessLock::codeOfDay(moment), code);
}

// The entry upper-cases letters: a code with a lower-case letter could never be entered.
void TestAccessLock::everyCodeOfTheYearCanBeTyped()
{
    for (int month = 1; month <= 12; ++month) {
        // The loop runs over a leap year, so the 29th of February is covered too.
        const int days = QDate(2024, month, 1).daysInMonth();
        for (int day = 1; day <= days; ++day) {
            // Only full hours are needed, since minutes do not change the code.
            for (int hour = 0; hour < 24; ++hour) {
                const QString code = AccessLock::codeOfDay(QDateTime(QDate(2024, month, day), QTime(hour, 0)));
                QVERIFY2(code.size() <= AccessLock::MaxCodeLength, qPrintable(code));
                // A code equal to its upper-case form has no lower-case letter that the entry
                // could turn into something else.
                QVERIFY2(code == code.toUpper(), qPrintable(code));
                for (const QChar c : code)
                    QVERIFY2(c.isLetterOrNumber(), qPrintable(code));
            }
        }
    }
}

void TestAccessLock::enteredCode_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("accepted");
    // The lock's clock in enteredCode says 14:30 on that day, so the code of 14:00 is the valid
    // one.
    const QString ofTheDay = AccessLock::codeOfDay(at(3, 4, 14));
    QTest::newRow("code of the day") << ofTheDay << true;
    QTest::newRow("first fixed code") << QStringLiteral("ALPHA-17") << true;
    QTest::newRow("second fixed code") << QStringLiteral("Beta") << true;
    // Fixed codes are compared exactly: case and trailing blanks both make the code a different
    // one.
    QTest::newRow("fixed code in other case") << QStringLiteral("BETA") << false;
    QTest::newRow("fixed code with a blank") << QStringLiteral("ALPHA-17 ") << false;
    QTest::newRow("code of the previous hour") << AccessLock::codeOfDay(at(3, 4, 13)) << false;
    // A correct prefix with extra characters is refused; the whole entry must match.
    QTest::newRow("code of the day with more") << ofTheDay + QStringLiteral("0") << false;
    QTest::newRow("pre-filled text") << QStringLiteral("???") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAccessLock::enteredCode()
{
    QFETCH(QString, entered);
    QFETCH(bool, accepted);
    // Empty program and memos paths, a fixed clock and two fixed codes; the site test is not used
    // here.
    AccessLock lock(QString(), QString(), [] { return at(3, 4, 14, 30); },
                    AccessLock::FixedCodes::of(kSalt, {QStringLiteral("ALPHA-17"), QStringLiteral("Beta")}), kMaker);
    QCOMPARE(lock.accepts(entered), accepted);
    // Whatever was entered, the code of the day has been worked out at that moment.
    QCOMPARE(lock.tagespasswort(), AccessLock::codeOfDay(at(3, 4, 14)));
}

// The prompt may stay open across the full hour: the hour of pressing OK is the one that counts.
void TestAccessLock::codeOfDayCountsAtTheMomentOfOk()
{
    QDateTime now = at(7, 20, 8, 59);
    AccessLock lock(QString(), QString(), [&now] { return now; }, AccessLock::FixedCodes::of(kSalt, {}), kMaker);
    // The code is taken at 8:59; the clock then moves to 9:00 before the code is entered.
    const QString shownWhenAsked = lock.ErmittleTagespasswort();
    now = at(7, 20, 9, 0);
    // The 8:59 code is refused because accepts reads the clock again at the moment of OK.
    QVERIFY(!lock.accepts(shownWhenAsked));
    QVERIFY(lock.accepts(AccessLock::codeOfDay(now)));
    QCOMPARE(lock.tagespasswort(), AccessLock::codeOfDay(now));
}

void TestAccessLock::fixedCodesAreKeptAsHashesOnly()
{
    const AccessLock::FixedCodes build = AccessLock::FixedCodes::fromBuild();
    // The build carries exactly two fixed codes, with a non-empty salt.
    QCOMPARE(build.hashes.size(), 2);
    QVERIFY(!build.salt.isEmpty());
    for (const QByteArray &hash : build.hashes) {
        QCOMPARE(hash.size(), 64);
        // 64 characters that survive a hex decode and encode are lower-case hex digits only; any
        // other character would be dropped by fromHex.
        QVERIFY(QByteArray::fromHex(hash).toHex() == hash);
    }
    // The same code under another salt is another hash.
    QVERIFY(AccessLock::FixedCodes::of("a", {"X"}).hashes != AccessLock::FixedCodes::of("b", {"X"}).hashes);
}

void TestAccessLock::siteTest_data()
{
    EngineCase::addColumn();
    QTest::addColumn<QStringList>("rows");    // company names in insert order; "<null>" for NULL
    QTest::addColumn<QString>("markerIn");    // "", "program", "memos" or "program-folder"
    QTest::addColumn<bool>("internal");
    // Each row is added once per database engine through EngineCase.
    const auto row = [](const char *name, QStringList rows, const char *marker, bool internal) {
        EngineCase::addRows(name, [=](QTestData &r) { r << rows << QString::fromLatin1(marker) << internal; });
    };
    row("empty table, no marker", {}, "", false);
    row("empty table, marker in program folder", {}, "program", true);
    row("empty table, marker in MEMOS", {}, "memos", true);
    // A folder with the marker's name does not count as a marker.
    row("marker that is a folder", {}, "program-folder", false);
    row("our company", {kMaker}, "", true);
    // Trailing blanks after the company name are allowed, but a change of case is not.
    row("our company padded with blanks", {kMaker + QStringLiteral("     ")}, "", true);
    row("our company in other case", {kMaker.toUpper()}, "", false);
    row("customer", {QStringLiteral("Kunde GmbH")}, "", false);
    // A marker makes the workstation internal even when the company is a customer.
    row("customer with marker", {QStringLiteral("Kunde GmbH")}, "memos", true);
    row("null company", {QStringLiteral("<null>")}, "", false);
    // Only the first row's company counts; a match further down does not.
    row("our company only in the second row", {QStringLiteral("Kunde GmbH"), kMaker}, "", false);
}

void TestAccessLock::siteTest()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, markerIn);
    QFETCH(bool, internal);
    EngineCase engines;
    const Result<QSqlDatabase> db = engines.open(QStringLiteral("site"), QStringLiteral("oxnet_accesslock"));
    QVERIFY2(db, qPrintable(db.error()));
    QSqlQuery q(*db);
    QVERIFY2(q.exec(QStringLiteral(
                 "CREATE TABLE VARIABLEOXN (ANWENDER_NAME VARCHAR(40), ANWENDER_FIRMENNAME VARCHAR(60))")),
             qPrintable(q.lastError().text()));
    for (const QString &company : rows) {
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO VARIABLEOXN (ANWENDER_NAME, ANWENDER_FIRMENNAME) VALUES (?, ?)")));
        q.addBindValue(QStringLiteral("Anwender"));
        // "<null>" is inserted as a typed null string, so the column holds SQL NULL.
        q.addBindValue(company == QLatin1String("<null>") ? QVariant(QMetaType(QMetaType::QString)) : QVariant(company));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("PROGRAMM")) && QDir(dir.path()).mkpath(QStringLiteral("MEMOS")));
    const QString program = dir.filePath(QStringLiteral("PROGRAMM"));
    // The memos path ends in a slash; QDir accepts it either way.
    const QString memos = dir.filePath(QStringLiteral("MEMOS")) + QLatin1Char('/');
    // "program-folder" creates a directory with the marker's name, not a file.
    if (markerIn == QLatin1String("program-folder"))
        QVERIFY(QDir(program).mkdir(AccessLock::markerFileName()));
    else if (!markerIn.isEmpty()) {
        QFile marker(QDir(markerIn == QLatin1String("program") ? program : memos).filePath(AccessLock::markerFileName()));
        // Opening for writing creates an empty marker file; its content plays no role.
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }

    // No clock is given; the site test does not need the code of the day.
    const AccessLock lock(program, memos, {}, AccessLock::FixedCodes::of(kSalt, {}), kMaker);
    const Result<bool> result = lock.IstInternerArbeitsplatz(*db);
    QVERIFY2(result, qPrintable(result.error()));
    // The query must succeed on every engine; only then is its answer compared.
    QCOMPARE(*result, internal);
}

void TestAccessLock::siteQueryErrorIsReported_data()
{
    EngineCase::addColumn();
    EngineCase::addRows("missing table");
}

// A marked workstation still needs a readable VARIABLEOXN: the query runs before the markers count.
void TestAccessLock::siteQueryErrorIsReported()
{
    EngineCase engines;
    // The table VARIABLEOXN is not created here, so the site query must fail.
    const Result<QSqlDatabase> db = engines.open(QStringLiteral("site"), QStringLiteral("oxnet_accesslock"));
    QVERIFY2(db, qPrintable(db.error()));
    QTemporaryDir dir;
    QFile marker(dir.filePath(AccessLock::markerFileName()));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    // The marker lies in the program folder, and no memos folder is given.
    const AccessLock lock(dir.path(), QString(), {}, AccessLock::FixedCodes::of(kSalt, {}), kMaker);
    const Result<bool> result = lock.IstInternerArbeitsplatz(*db);
    QVERIFY(!result);
    // The error must name the missing table, in any case, so the reason can be found.
    QVERIFY2(result.error().contains(QLatin1String("variableoxn"), Qt::CaseInsensitive), qPrintable(result.error()));
}

QTEST_GUILESS_MAIN(TestAccessLock)
#include "tst_accesslock.moc"
