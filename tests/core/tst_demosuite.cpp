// The demo suite's seeds: they load with the sqlite3 library as the layout script does, the
// library opens as a statement table, and every statement in it runs against its alias.
#include "CodePage.h"
#include "IniFile.h"
#include "StatementTable.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Demo folder under the source tree; the trailing slash lets file names be appended directly, as
// in kDemo + "orvex.sql".
const QString kDemo = QStringLiteral(OXNET_SOURCE_DIR "/demo/");

// Seeds a database with the sqlite3 library itself rather than through Qt. sqlite3_open creates
// the file at dbPath if needed, and sqlite3_exec runs the script's statements in order. On any
// failure the message goes into *error and false comes back, so error must not be null.
bool runScript(const QString &dbPath, const QString &scriptPath, QString *error)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray script = file.readAll();
    sqlite3 *db = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so its message is read and the
    // handle closed before returning.
    if (sqlite3_open(dbPath.toUtf8().constData(), &db) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    char *message = nullptr;
    // sqlite3_exec stops at the first failing statement. It allocates the message that is freed
    // below, and with no callback any rows a statement yields are dropped.
    const int rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        *error = QString::fromUtf8(message);
    // sqlite3_free accepts a null pointer, so the message is freed whether or not the script
    // succeeded.
    sqlite3_free(message);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Registers a QSQLITE connection under connectionName and opens it. The result of open is left to
// the caller, who checks isOpen. The name stays registered until cleanupTestCase removes it.
QSqlDatabase openSqlite(const QString &connectionName, const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.open();
    return db;
}

// Reads sqlite_master rows for SQL_ABFRAGEN, the table and anything else on it such as indexes, as
// "type name sql" strings ordered by name. Two libraries compare equal only when the CREATE text
// matches exactly.
QStringList libraryLayout(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = 'SQL_ABFRAGEN' ORDER BY name");
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + ' ' + q.value(1).toString() + ' ' + q.value(2).toString();
    return rows;
}

} // namespace

class TestDemoSuite : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void libraryHasTheTablesOwnLayout();
    void catalogueNamesTheSeeds();
    void everyStatementRunsAgainstItsAlias();

private:
    // Holds the seeded files; the folder and its contents go when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Builds both seeded databases from the demo scripts, then registers the "orvex" and "verkauf"
// connections that the later tests fetch by name.
void TestDemoSuite::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(runScript(m_dir.filePath("orvex.sqlite"), kDemo + "orvex.sql", &error), qPrintable(error));
    QVERIFY2(runScript(m_dir.filePath("verkauf.sqlite"), kDemo + "verkauf.sql", &error), qPrintable(error));
    QVERIFY(openSqlite("orvex", m_dir.filePath("orvex.sqlite")).isOpen());
    QVERIFY(openSqlite("verkauf", m_dir.filePath("verkauf.sqlite")).isOpen());
}

void TestDemoSuite::cleanupTestCase()
{
    // "fresh" is added only by libraryHasTheTablesOwnLayout. Passing false to database() fetches
    // each connection without opening it, just to close it before removal.
    for (const char *name : {"orvex", "verkauf", "fresh"}) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

void TestDemoSuite::libraryHasTheTablesOwnLayout()
{
    // A library the program creates itself and the seeded one must not differ in table or indexes.
    QSqlDatabase fresh = openSqlite("fresh", m_dir.filePath("fresh.sqlite"));
    {
        // On an empty database, open() is expected to create the table. The inner scope ends the
        // StatementTable before the layouts are read.
        StatementTable created(fresh);
        QVERIFY2(created.open(), qPrintable(created.lastError()));
    }
    const QStringList seeded = libraryLayout(QSqlDatabase::database("orvex"));
    // The seeded library must have exactly three sqlite_master rows for the table, and the created
    // one must match them row for row.
    QCOMPARE(seeded.size(), 3);
    QCOMPARE(seeded, libraryLayout(fresh));

    QSqlQuery suite(QSqlDatabase::database("orvex"));
    // VARIABLEOXN must hold exactly one row, and its second column, ANWENDER_FIRMENNAME, must not
    // be empty.
    QVERIFY(suite.exec("SELECT ANWENDER_NAME, ANWENDER_FIRMENNAME FROM VARIABLEOXN ; "));
    QVERIFY(suite.next());
    QVERIFY(!suite.value(1).toString().isEmpty());
    QVERIFY2(!suite.next(), "the suite table holds one row");
}

void TestDemoSuite::catalogueNamesTheSeeds()
{
    // The alias catalogue must map both aliases the statements use to the seeded files, relative
    // to the program folder.
    const Result<IniFile> ini = IniFile::readFile(kDemo + "ADS.ini");
    QVERIFY2(ini, qPrintable(ini.error()));
    QCOMPARE(ini->value("DATABASES", "QAR_GLOBAL"), QString("../DATEN/orvex.sqlite"));
    QCOMPARE(ini->value("DATABASES", "VERKAUF"), QString("../DATEN/verkauf.sqlite"));
}

void TestDemoSuite::everyStatementRunsAgainstItsAlias()
{
    const QSqlDatabase orvex = QSqlDatabase::database("orvex");
    const QSqlDatabase verkauf = QSqlDatabase::database("verkauf");
    StatementTable table(orvex);
    QVERIFY2(table.open(), qPrintable(table.lastError()));
    // The statement table is opened on the seeded library, which must hold at least twelve
    // statements.
    QVERIFY(table.recordCount() >= 12);

    int withoutAlias = 0;
    int richText = 0;
    int withComments = 0;
    for (int i = 0; i < table.recordCount(); ++i) {
        QVERIFY(table.moveTo(i));
        const QString label = table.fieldAsString("SUCHBEGRIFF");
        const QString alias = table.fieldAsString("ALIASNAME");
        // An empty alias is allowed and runs against orvex; the statement's label identifies a
        // failing row.
        QVERIFY2(alias.isEmpty() || alias == "QAR_GLOBAL" || alias == "VERKAUF", qPrintable(label));
        withoutAlias += alias.isEmpty();
        // Counts descriptions stored as RTF, recognised by their header.
        richText += table.fieldAsBytes("BESCHREIBUNG").startsWith("{\\rtf1");
        const QByteArray sql = table.fieldAsBytes("SQL_BEFEHL");
        // Every LF must belong to a CR LF pair. For example, "a\r\nb\nc" has two LF but one CR LF,
        // so it fails.
        QVERIFY2(!sql.contains('\n') || sql.count("\r\n") == sql.count('\n'), qPrintable(label + ": CR LF"));
        // Comment lines are dropped before a run; the rest is one statement for the engine.
        QStringList lines = CodePage::toUnicode(sql).split("\r\n");
        // removeIf returns how many lines it dropped; the comparison turns that into 0 or 1 for
        // the counter.
        withComments += lines.removeIf([](const QString &line) { return line.trimmed().startsWith("//"); }) > 0;
        QSqlQuery run(alias == "VERKAUF" ? verkauf : orvex);
        // The remaining lines are joined with LF so the engine gets a single statement text.
        QVERIFY2(run.exec(lines.join('\n')), qPrintable(label + ": " + run.lastError().text()));
        // Each statement must yield at least one row, not only run without error.
        QVERIFY2(run.next(), qPrintable(label + ": returns rows"));
    }
    QVERIFY(withoutAlias >= 1);
    QVERIFY(richText >= 3);
    QVERIFY(withComments >= 3);

    // The business data is big enough to feel real and holds credit notes with negative amounts.
    QSqlQuery q(verkauf);
    // In SQLite a comparison yields 0 or 1, so SUM(BETRAG < 0) counts the positions with a
    // negative amount.
    QVERIFY(q.exec("SELECT COUNT(*), SUM(BETRAG < 0) FROM AUFTRAGSPOSITIONEN") && q.next());
    QVERIFY(q.value(0).toInt() >= 5000);
    QVERIFY(q.value(1).toInt() > 0);
}

QTEST_GUILESS_MAIN(TestDemoSuite)
#include "tst_demosuite.moc"
