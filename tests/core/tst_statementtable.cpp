// The statement table on SQLite and PostgreSQL: the same cases run on both engines.
#include "EngineCase.h"
#include "StatementTable.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Connection names for the two workstations: kMain is opened in init() for every case and kOther
// is opened on demand by otherDb(). kPgDatabase is passed to EngineCase::open as the database
// name.
const QString kMain = QStringLiteral("stmt_main");
const QString kOther = QStringLiteral("stmt_other");
const QString kPgDatabase = QStringLiteral("oxnet_statement_table");

// Records the four hooks by name, in the order they ran.
struct HookLog
{
    // Each hook appends a fixed name as it fires, so comparing the whole list checks both which
    // hooks ran and their order.
    QStringList names;

    // The table is the context object of every connection, so the connections last as long as the
    // table does. The log must therefore still exist whenever the table emits. A postError with
    // the unique flag set is logged as "postError:unique", which keeps unique-key refusals apart
    // from other refusals.
    void attach(StatementTable &table)
    {
        QObject::connect(&table, &StatementTable::beforeScroll, &table, [this] { names << "before"; });
        QObject::connect(&table, &StatementTable::newRecord, &table, [this] { names << "new"; });
        QObject::connect(&table, &StatementTable::afterScroll, &table, [this] { names << "after"; });
        QObject::connect(&table, &StatementTable::postError, &table, [this](const QString &, bool unique) {
            names << (unique ? "postError:unique" : "postError");
        });
    }
};

// A bound editor as the table sees it.
class FakeLink : public FieldLink
{
public:
    explicit FakeLink(const QString &field) : m_field(field) {}
    QString fieldName() const override { return m_field; }
    // Stands in for the table loading stored field content into the editor. It clears the modified
    // flag and counts the loads so cases can check that a move, post, cancel or refresh reloaded
    // the editor.
    void reloadFromField(const QByteArray &stored) override
    {
        shown = stored;
        modified = false;
        ++reloads;
    }
    bool isModified() const override { return modified; }
    // Counts how often the table asks for content; the counter is mutable because the override is
    // const. A count of zero proves the table did not read an unmodified editor.
    QByteArray contentForPost() const override
    {
        ++asked;
        return shown;
    }
    // Simulates the user typing into the editor: the text changes and the editor reports itself as
    // modified.
    void type(const QByteArray &text)
    {
        shown = text;
        modified = true;
    }

    QByteArray shown;
    bool modified = false;
    int reloads = 0;
    mutable int asked = 0;

private:
    QString m_field;
};

// Counts rows with a direct query, bypassing StatementTable, so it shows what actually reached the
// database. It returns -1 when the query fails, for example after the table was dropped, which no
// row count can equal.
int rowCount(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM SQL_ABFRAGEN")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// The && chain stops at the first refused step, so a false result can leave the table in Insert
// state; callers that go on after a failure call cancel(). A null alias skips ALIASNAME entirely,
// while an empty but non-null alias would still be assigned.
bool addStatement(StatementTable &table, const QString &label, const QString &alias = QString(),
                  const QByteArray &sql = QByteArray("SELECT 1"))
{
    return table.insert() && table.setFieldString("SUCHBEGRIFF", label)
        && (alias.isNull() || table.setFieldString("ALIASNAME", alias)) && table.setFieldBytes("SQL_BEFEHL", sql)
        && table.post();
}

// Lists the labels in the table's current sort order, read through keyAt rather than by moving the
// cursor, so no hook fires.
QStringList labels(const StatementTable &table)
{
    QStringList list;
    for (int i = 0; i < table.recordCount(); ++i)
        list << table.keyAt(i).label;
    return list;
}

} // namespace

class TestStatementTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The global data adds one row per engine, so every case below runs once on each engine.
    void initTestCase_data();
    void init();
    void cleanup();

    void createsTableAndIndexesWhenMissing();
    void opensInLabelOrderAndSwitchesOrder();
    // Each _data slot supplies the rows for the case of the same name, which runs once per row.
    void hooksRunInOrder_data();
    void hooksRunInOrder();
    void deletingTheLastRecordLeavesAnEmptyTable();
    void untouchedInsertIsDropped_data();
    void untouchedInsertIsDropped();
    void textFieldsAreFittedToTheirSize_data();
    void textFieldsAreFittedToTheirSize();
    void duplicateLabelKeepsTheRecord_data();
    void duplicateLabelKeepsTheRecord();
    void otherRefusedPostIsNotADuplicate_data();
    void otherRefusedPostIsNotADuplicate();
    void bytesRoundTripUnchanged_data();
    void bytesRoundTripUnchanged();
    void changedKeepsMilliseconds();
    void locateAndSeekStayWhenNothingMatches();
    void twoWorkstationsSeeEachOtherAfterRefresh();
    void fieldLinksFollowTheRecord();
    void requestEditOnEmptyTableStartsAnInsert();
    void labelsSortByCharacterCodeOnBothEngines();
    void droppedServerConnectionIsReopened_data();
    void droppedServerConnectionIsReopened();

private:
    // Returns the connection that init() registered under kMain.
    QSqlDatabase mainDb() const { return QSqlDatabase::database(kMain); }
    QSqlDatabase otherDb();
    // Reads the engine of the global data row that is currently running.
    static bool isPg() { return EngineCase::fetchGlobal() == TestEngine::PostgreSQL; }

    // Created fresh in init() for each case and row, and released in cleanup().
    std::unique_ptr<EngineCase> m_engines;
};

void TestStatementTable::initTestCase_data()
{
    EngineCase::addColumn();
    EngineCase::addEngineRows();
}

void TestStatementTable::init()
{
    // A new EngineCase per run means each case starts with its own setup of the chosen engine.
    m_engines = std::make_unique<EngineCase>();
    const Result<QSqlDatabase> db = m_engines->open(EngineCase::fetchGlobal(), kMain, kPgDatabase);
    // A failed open stops the case here, before any table is touched.
    QVERIFY2(db, qPrintable(db.error()));
}

// The second workstation on the same library, opened when a case first asks for it.
QSqlDatabase TestStatementTable::otherDb()
{
    // The connection is reused once registered. If openAnother fails, an invalid default
    // QSqlDatabase is returned, so a table opened on it fails its own open().
    if (QSqlDatabase::contains(kOther))
        return QSqlDatabase::database(kOther);
    return m_engines->openAnother(kOther).valueOr(QSqlDatabase());
}

void TestStatementTable::cleanup()
{
    m_engines.reset();
}

void TestStatementTable::createsTableAndIndexesWhenMissing()
{
    // Nothing has created the table yet on this connection, so open() has to create the table and
    // both indexes itself.
    StatementTable table(mainDb());
    HookLog log;
    log.attach(table);
    QVERIFY2(table.open(), qPrintable(table.lastError()));
    // The two index names are expected in exactly this order.
    QCOMPARE(table.indexNames(), (QStringList{"GEAENDERT", "SUCHBEGRIFF"}));
    QCOMPARE(table.recordCount(), 0);
    QCOMPARE(table.state(), StatementTable::State::Browse);
    QCOMPARE(table.currentId(), 0);
    QCOMPARE(table.fieldAsString("SUCHBEGRIFF"), QString(""));
    // An empty table has current id 0, empty field strings, and bof and eof both true.
    QVERIFY(table.bof() && table.eof());
    QVERIFY2(log.names.isEmpty(), "opening an empty table runs no hook");

    // Opening again finds everything in place; a second workstation can open it too.
    table.close();
    // The second open finds the table already in place and must not fail on the existing objects.
    QVERIFY(table.open());
    StatementTable other(otherDb());
    QVERIFY2(other.open(), qPrintable(other.lastError()));
    QCOMPARE(other.indexNames(), (QStringList{"GEAENDERT", "SUCHBEGRIFF"}));
}

void TestStatementTable::opensInLabelOrderAndSwitchesOrder()
{
    {
        // The scoped table only makes open() create the schema. It is destroyed before the raw
        // inserts below, which bypass StatementTable.
        StatementTable seed(mainDb());
        QVERIFY(seed.open());
    }
    QSqlQuery q(mainDb());
    // Timestamps are given as text with milliseconds; Delta has no GEAENDERT, which tests where
    // NULL lands in the changed order.
    QVERIFY2(q.exec("INSERT INTO SQL_ABFRAGEN (SUCHBEGRIFF, GEAENDERT) VALUES "
                    "('Bravo', '2024-03-01T10:00:00.000'), ('Alpha', '2024-01-01T10:00:00.000'), "
                    "('Delta', NULL), ('Charlie', '2024-05-01T10:00:00.001')"),
             qPrintable(q.lastError().text()));

    StatementTable table(mainDb());
    HookLog log;
    log.attach(table);
    QVERIFY(table.open());
    // Opening a non-empty table runs only afterScroll, unlike a move, which also runs
    // beforeScroll.
    QCOMPARE(log.names, QStringList{"after"});
    QCOMPARE(labels(table), (QStringList{"Alpha", "Bravo", "Charlie", "Delta"}));
    QCOMPARE(table.fieldAsString("SUCHBEGRIFF"), QString("Alpha"));
    // With no active index name, the order comes from the key fields, here SUCHBEGRIFF.
    QCOMPARE(table.activeIndexName(), QString());
    QCOMPARE(table.activeKeyFields(), QString("SUCHBEGRIFF"));

    // Newest first, never-saved last; the current record stays current and no hook runs.
    log.names.clear();
    // In GEAENDERT order the newest comes first and NULL comes last: Charlie (May), Bravo (March),
    // Alpha (January), Delta (NULL). Alpha stays current and moves to index 2.
    QVERIFY(table.setOrderByIndexName("GEAENDERT"));
    QCOMPARE(labels(table), (QStringList{"Charlie", "Bravo", "Alpha", "Delta"}));
    QCOMPARE(table.activeIndexName(), QString("GEAENDERT"));
    QCOMPARE(table.fieldAsString("SUCHBEGRIFF"), QString("Alpha"));
    QCOMPARE(table.currentIndex(), 2);
    QVERIFY(log.names.isEmpty());
    // next() follows the new order, so from Alpha it reaches Delta.
    QVERIFY(table.next());
    QCOMPARE(table.fieldAsString("SUCHBEGRIFF"), QString("Delta"));

    QVERIFY(table.setOrderByIndexName(QString()));
    // An empty index name gives the order of the raw INSERT above: Bravo, Alpha, Delta, Charlie.
    QCOMPARE(labels(table), (QStringList{"Bravo", "Alpha", "Delta", "Charlie"}));
    QVERIFY(table.setOrderByKeyFields("SUCHBEGRIFF"));
    QCOMPARE(labels(table), (QStringList{"Alpha", "Bravo", "Charlie", "Delta"}));
    // An unknown index name is refused.
    QVERIFY(!table.setOrderByIndexName("NOPE"));
}

void TestStatementTable::hooksRunInOrder_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("hooks");

    // The table holds A1, B2 and C3 with A1 current. Setup steps run first, then the action, and
    // only the action's hooks are compared.
    const QStringList scroll{"before", "after"};
    QTest::newRow("next") << QStringList{} << "next" << scroll;
    // prior() on the first record cannot move, yet it still runs both scroll hooks.
    QTest::newRow("prior at first") << QStringList{} << "prior" << scroll;
    QTest::newRow("last") << QStringList{} << "last" << scroll;
    QTest::newRow("insert") << QStringList{} << "insert" << QStringList{"before", "new", "after"};
    QTest::newRow("insert after modified edit") << QStringList{"edit", "touch"} << "insert"
                                                << QStringList{"before", "new", "after"};
    QTest::newRow("delete") << QStringList{} << "delete" << scroll;
    QTest::newRow("delete during insert cancels it") << QStringList{"insert"} << "delete" << scroll;
    QTest::newRow("cancel insert") << QStringList{"insert"} << "cancel" << scroll;
    QTest::newRow("cancel edit") << QStringList{"edit", "touch"} << "cancel" << QStringList{};
    QTest::newRow("post edit") << QStringList{"edit", "touch"} << "post" << QStringList{};
    QTest::newRow("locate found") << QStringList{} << "locate:C3" << scroll;
    // "locate:" leaves an empty label, which maps to the unknown id 9999; a missed locate or seek
    // runs beforeScroll only.
    QTest::newRow("locate missing") << QStringList{} << "locate:" << QStringList{"before"};
    QTest::newRow("seek found") << QStringList{} << "seek:B2" << scroll;
    QTest::newRow("seek missing") << QStringList{} << "seek:ZZ" << QStringList{"before"};
    // Changing the order and refreshing run no hook as long as the current record survives.
    QTest::newRow("order change") << QStringList{} << "order" << QStringList{};
    QTest::newRow("refresh") << QStringList{} << "refresh" << QStringList{};
}

void TestStatementTable::hooksRunInOrder()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, action);
    QFETCH(QStringList, hooks);

    StatementTable table(mainDb());
    QVERIFY(table.open());
    // Maps each label to its id, read right after its post, while the new record is current.
    QMap<QString, qint64> ids;
    for (const char *label : {"A1", "B2", "C3"}) {
        QVERIFY(addStatement(table, label));
        ids[label] = table.currentId();
    }
    QVERIFY(table.first());

    HookLog log;
    log.attach(table);
    // Each step returns whether the table accepted it. cancel() returns nothing, so the comma
    // operator yields true. An unknown step name returns false, which fails a setup step.
    auto run = [&](const QString &step) {
        if (step == "next")
            return table.next();
        if (step == "prior")
            return table.prior();
        if (step == "last")
            return table.last();
        if (step == "insert")
            return table.insert();
        if (step == "edit")
            return table.edit();
        if (step == "touch")
            return table.setFieldBytes("SQL_BEFEHL", "SELECT 2");
        if (step == "delete")
            return table.deleteRecord();
        if (step == "cancel")
            return (table.cancel(), true);
        if (step == "post")
            return table.post();
        if (step == "order")
            return table.setOrderByIndexName("GEAENDERT");
        if (step == "refresh")
            return table.refresh();
        // mid(7) drops the "locate:" prefix, and a missing label falls back to id 9999, which no
        // row has.
        if (step.startsWith("locate:"))
            return table.locate(ids.value(step.mid(7), 9999));
        // mid(5) drops the "seek:" prefix; the rest is the label to look up.
        if (step.startsWith("seek:"))
            return table.seek(step.mid(5));
        return false;
    };
    for (const QString &step : std::as_const(setup))
        QVERIFY2(run(step), qPrintable(step));
    log.names.clear();
    // The action's own result is ignored, because misses such as "locate missing" are expected to
    // return false.
    run(action);
    QCOMPARE(log.names, hooks);
    // Only an insert action ends in Insert state; a delete during an insert cancels it and ends in
    // Browse.
    QCOMPARE(table.state(), action == "insert" ? StatementTable::State::Insert : StatementTable::State::Browse);
}

void TestStatementTable::deletingTheLastRecordLeavesAnEmptyTable()
{
    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(addStatement(table, "Only one", "QAR_GLOBAL"));

    HookLog log;
    log.attach(table);
    QString labelSeen = "unset";
    int countSeen = -1;
    // Reads the table from inside afterScroll, so it checks the state the hook sees, not just the
    // final state.
    connect(&table, &StatementTable::afterScroll, this, [&] {
        labelSeen = table.fieldAsString("SUCHBEGRIFF");
        countSeen = table.recordCount();
    });
    // Deleting the only record runs both scroll hooks. Inside the hook the table already has 0
    // records and an empty label, and afterwards the current id is 0.
    QVERIFY(table.deleteRecord());
    QCOMPARE(log.names, (QStringList{"before", "after"}));
    QCOMPARE(labelSeen, QString(""));
    QCOMPARE(countSeen, 0);
    QCOMPARE(table.currentId(), 0);
    QCOMPARE(rowCount(mainDb()), 0);
    // A second delete on the now empty table is refused.
    QVERIFY(!table.deleteRecord());
}

void TestStatementTable::untouchedInsertIsDropped_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::newRow("next") << "next";
    QTest::newRow("first") << "first";
    QTest::newRow("order change") << "order";
    QTest::newRow("another insert") << "insert";
    QTest::newRow("refresh") << "refresh";
}

void TestStatementTable::untouchedInsertIsDropped()
{
    QFETCH(QString, leaveBy);
    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(addStatement(table, "First"));
    QVERIFY(addStatement(table, "Second"));
    // Makes the first stored record current before inserting, so leaving the insert has a record
    // to return to.
    QVERIFY(table.locate(table.keyAt(0).id));

    QVERIFY(table.insert());
    // Nothing has been assigned, so the new record counts as unmodified and leaving it must drop
    // it without writing.
    QVERIFY(!table.isModified());
    bool ok = false;
    if (leaveBy == "next")
        ok = table.next();
    else if (leaveBy == "first")
        ok = table.first();
    else if (leaveBy == "order")
        ok = table.setOrderByIndexName("GEAENDERT");
    else if (leaveBy == "insert")
        ok = table.insert() && (table.cancel(), true);
    else
        ok = table.refresh();
    QVERIFY(ok);
    QCOMPARE(table.state(), StatementTable::State::Browse);
    // Both the database and the table still hold the two original rows, and a stored record, not
    // the dropped one, is current.
    QCOMPARE(rowCount(mainDb()), 2);
    QCOMPARE(table.recordCount(), 2);
    QVERIFY(table.currentId() != 0);
}

void TestStatementTable::textFieldsAreFittedToTheirSize_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("assigned");
    QTest::addColumn<QString>("stored");

    const QString seventy = QString("0123456789").repeated(7);
    // SUCHBEGRIFF keeps 60 characters, so 70 assigned characters are cut to the first 60;
    // ALIASNAME keeps 30.
    QTest::newRow("70-char label keeps 60") << "SUCHBEGRIFF" << seventy << seventy.left(60);
    QTest::newRow("31-char alias keeps 30") << "ALIASNAME" << QString(31, 'A') << QString(30, 'A');
    QTest::newRow("umlauts and euro survive") << "SUCHBEGRIFF" << QString::fromUtf8("Ümsätze € „Größe“ ß")
                                              << QString::fromUtf8("Ümsätze € „Größe“ ß");
    // Characters outside the stored code page are each replaced by one '?': the emoji, the check
    // mark and the omega.
    QTest::newRow("outside the code page becomes ?") << "SUCHBEGRIFF" << QString::fromUtf8("Smile \U0001F600 ✓ Ω")
                                                     << QString("Smile ? ? ?");
    // 29 'x', one emoji (two UTF-16 units) and "yz" are cut to 30 characters: the 29 'x' plus the
    // emoji, which then becomes '?'. Cutting at 30 units would split the emoji.
    QTest::newRow("cut counts characters, not units")
        << "ALIASNAME" << QString(29, 'x') + QString::fromUtf8("\U0001F600") + "yz" << QString(29, 'x') + "?";
}

void TestStatementTable::textFieldsAreFittedToTheirSize()
{
    QFETCH(QString, field);
    QFETCH(QString, assigned);
    QFETCH(QString, stored);

    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(table.insert());
    // Every row gets a label; for the SUCHBEGRIFF rows the next assignment replaces it.
    QVERIFY(table.setFieldString("SUCHBEGRIFF", "label"));
    QVERIFY(table.setFieldString(field, assigned));
    // The fitted value is visible in memory right after the assignment, before any post.
    QCOMPARE(table.fieldAsString(field), stored);
    QVERIFY2(table.post(), qPrintable(table.lastError()));
    const qint64 id = table.currentId();

    // Reading through the second connection shows what was actually stored on the server.
    StatementTable reader(otherDb());
    QVERIFY(reader.open());
    QVERIFY(reader.locate(id));
    QCOMPARE(reader.fieldAsString(field), stored);
}

void TestStatementTable::duplicateLabelKeepsTheRecord_data()
{
    QTest::addColumn<bool>("inserting");
    QTest::newRow("new record") << true;
    QTest::newRow("edited record") << false;
}

void TestStatementTable::duplicateLabelKeepsTheRecord()
{
    QFETCH(bool, inserting);
    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(addStatement(table, "Taken"));
    QVERIFY(addStatement(table, "Mine"));

    // The edit applies to "Mine", which is current because addStatement leaves each newly posted
    // record current.
    QVERIFY(inserting ? table.insert() : table.edit());
    QVERIFY(table.setFieldString("SUCHBEGRIFF", "Taken"));
    QVERIFY(table.setFieldString("ALIASNAME", "VERKAUF"));
    QVERIFY(table.setFieldBytes("SQL_BEFEHL", "SELECT * FROM KUNDEN"));

    HookLog log;
    log.attach(table);
    // The asking operation (a move that must post first) ends without moving.
    QVERIFY(!table.first());
    QCOMPARE(log.names, QStringList{"postError:unique"});
    // The record keeps its state and every assigned value, so the user can correct it without
    // retyping.
    QCOMPARE(table.state(), inserting ? StatementTable::State::Insert : StatementTable::State::Edit);
    QCOMPARE(table.fieldAsString("SUCHBEGRIFF"), QString("Taken"));
    QCOMPARE(table.fieldAsString("ALIASNAME"), QString("VERKAUF"));
    QCOMPARE(table.fieldAsBytes("SQL_BEFEHL"), QByteArray("SELECT * FROM KUNDEN"));
    // The refused write added no row.
    QCOMPARE(rowCount(mainDb()), 2);

    // The user corrects the label and saves again: the connection is still usable.
    QVERIFY(table.setFieldString("SUCHBEGRIFF", "Fixed"));
    QVERIFY2(table.post(), qPrintable(table.lastError()));
    QCOMPARE(table.state(), StatementTable::State::Browse);
    QCOMPARE(table.fieldAsString("SUCHBEGRIFF"), QString("Fixed"));
    // A corrected insert adds a third row; a corrected edit only renames "Mine".
    QCOMPARE(rowCount(mainDb()), inserting ? 3 : 2);
}

void TestStatementTable::otherRefusedPostIsNotADuplicate_data()
{
    QTest::addColumn<QString>("sabotage");
    // Each sabotage runs on the second connection and makes the post fail for a reason other than
    // a duplicate label.
    QTest::newRow("record deleted elsewhere") << "DELETE FROM SQL_ABFRAGEN";
    QTest::newRow("table dropped") << "DROP TABLE SQL_ABFRAGEN";
}

void TestStatementTable::otherRefusedPostIsNotADuplicate()
{
    QFETCH(QString, sabotage);
    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(addStatement(table, "Victim"));
    QVERIFY(table.edit());
    QVERIFY(table.setFieldString("SUCHBEGRIFF", "Renamed"));

    QSqlQuery q(otherDb());
    QVERIFY2(q.exec(sabotage), qPrintable(q.lastError().text()));

    QString errorText;
    // Starting at true means only a postError that really sends false passes the check below.
    bool unique = true;
    connect(&table, &StatementTable::postError, this, [&](const QString &text, bool isUnique) {
        errorText = text;
        unique = isUnique;
    });
    QVERIFY(!table.post());
    QVERIFY(!errorText.isEmpty());
    QVERIFY(!unique);
    QCOMPARE(table.state(), StatementTable::State::Edit);
    QCOMPARE(table.fieldAsString("SUCHBEGRIFF"), QString("Renamed"));

    // The failed write was rolled back: the connection takes the next statement.
    QSqlQuery after(mainDb());
    // On PostgreSQL every statement after a failed one inside an open transaction fails until the
    // transaction is rolled back, so this query succeeding shows the table ended the transaction.
    QVERIFY2(after.exec("SELECT 1"), qPrintable(after.lastError().text()));
}

void TestStatementTable::bytesRoundTripUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every byte value from 0 to 255, including NUL and the bytes that are invalid as UTF-8 on
    // their own.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QTest::newRow("all 256 byte values") << all;
    QTest::newRow("rich text") << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Ums\\'e4tze "
                                             "\xe4\xf6\xfc\\par\r\n}");
    // The explicit length keeps the bytes after the embedded NUL: 8 + 2 + 11 + 2 + 1 + 4 = 28.
    QTest::newRow("CR LF lines with nul") << QByteArray("SELECT *\r\nFROM KUNDEN\r\n\0// x", 28);
}

void TestStatementTable::bytesRoundTripUnchanged()
{
    QFETCH(QByteArray, bytes);
    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(table.insert());
    QVERIFY(table.setFieldString("SUCHBEGRIFF", "bytes"));
    QVERIFY(table.setFieldBytes("SQL_BEFEHL", bytes));
    // Both byte fields are checked, because each must store bytes exactly, with no text
    // conversion.
    QVERIFY(table.setFieldBytes("BESCHREIBUNG", bytes));
    QVERIFY2(table.post(), qPrintable(table.lastError()));

    StatementTable reader(otherDb());
    QVERIFY(reader.open());
    // The reader opens on the only row, so no locate is needed.
    QCOMPARE(reader.fieldAsBytes("SQL_BEFEHL"), bytes);
    QCOMPARE(reader.fieldAsBytes("BESCHREIBUNG"), bytes);
}

void TestStatementTable::changedKeepsMilliseconds()
{
    // A leap day with 7 milliseconds, so both date handling and the milliseconds are checked.
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 7));
    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(table.insert());
    // A new record starts with a NULL changed stamp.
    QVERIFY(table.fieldIsNull("GEAENDERT"));
    QVERIFY(table.setFieldString("SUCHBEGRIFF", "stamped"));
    QVERIFY(table.setFieldDateTime("GEAENDERT", stamp));
    QVERIFY2(table.post(), qPrintable(table.lastError()));

    StatementTable reader(otherDb());
    QVERIFY(reader.open());
    QCOMPARE(reader.fieldAsDateTime("GEAENDERT"), stamp);
    // The string form shows day.month.year and seconds without the milliseconds, while the
    // DateTime form keeps them.
    QCOMPARE(reader.fieldAsString("GEAENDERT"), QString("29.02.2024 23:59:58"));
    // The key list stores the stamp as well, and converting it back gives the same milliseconds.
    QCOMPARE(StatementFields::dateTimeOf(reader.keyAt(0).changed), stamp);
}

void TestStatementTable::locateAndSeekStayWhenNothingMatches()
{
    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(addStatement(table, "One"));
    QVERIFY(addStatement(table, "Two"));
    // "Two" is current after its post; first() then reaches "One", which sorts before it.
    const qint64 two = table.currentId();
    QVERIFY(table.first());
    const qint64 one = table.currentId();

    QVERIFY(table.locate(two));
    QCOMPARE(table.fieldAsString("SUCHBEGRIFF"), QString("Two"));
    // A locate that misses returns false and leaves the current record unchanged.
    QVERIFY(!table.locate(two + 1000));
    QCOMPARE(table.currentId(), two);
    QVERIFY(table.seek("One"));
    QCOMPARE(table.currentId(), one);
    // seek matches the exact text, so a label that differs only in case is not found.
    QVERIFY(!table.seek("one"));
    QCOMPARE(table.currentId(), one);
}

void TestStatementTable::twoWorkstationsSeeEachOtherAfterRefresh()
{
    StatementTable a(mainDb());
    StatementTable b(otherDb());
    QVERIFY(a.open());
    QVERIFY(b.open());

    QVERIFY(addStatement(a, "From A", "QAR_GLOBAL", "SELECT 'a'"));
    // Each table keeps its own view: b does not see a's insert until it refreshes.
    QCOMPARE(b.recordCount(), 0);
    QVERIFY(b.refresh());
    QCOMPARE(labels(b), QStringList{"From A"});
    QCOMPARE(b.fieldAsBytes("SQL_BEFEHL"), QByteArray("SELECT 'a'"));

    QVERIFY(b.edit());
    QVERIFY(b.setFieldBytes("SQL_BEFEHL", "SELECT 'b'"));
    QVERIFY(b.post());
    QVERIFY(addStatement(b, "From B"));
    QVERIFY(a.refresh());
    QCOMPARE(labels(a), (QStringList{"From A", "From B"}));
    // A refresh keeps the current record current and picks up its changed content from the other
    // workstation.
    QCOMPARE(a.fieldAsString("SUCHBEGRIFF"), QString("From A"));
    QCOMPARE(a.fieldAsBytes("SQL_BEFEHL"), QByteArray("SELECT 'b'"));

    // B deletes A's current record: A's refresh makes another record current, with its hooks.
    QVERIFY(b.first());
    QVERIFY(b.deleteRecord());
    HookLog log;
    log.attach(a);
    QVERIFY(a.refresh());
    QCOMPARE(log.names, (QStringList{"before", "after"}));
    QCOMPARE(a.fieldAsString("SUCHBEGRIFF"), QString("From B"));
}

void TestStatementTable::fieldLinksFollowTheRecord()
{
    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(addStatement(table, "A", QString(), "SELECT 'a'"));
    QVERIFY(addStatement(table, "B", QString(), "SELECT 'b'"));
    QVERIFY(table.first());

    FakeLink sql("SQL_BEFEHL");
    FakeLink description("BESCHREIBUNG");
    // The links are attached while "A" is current; the next move loads "B" into them.
    table.attachLink(&sql);
    table.attachLink(&description);

    QVERIFY(table.next());
    QCOMPARE(sql.shown, QByteArray("SELECT 'b'"));

    // A user change asks for edit first; the post takes only modified editors' content.
    QVERIFY(table.requestEdit());
    QCOMPARE(table.state(), StatementTable::State::Edit);
    sql.type("SELECT 'typed'");
    QVERIFY(table.isModified());
    const int reloadsBefore = sql.reloads;
    QVERIFY(table.post());
    // Only the modified editor was asked for its content, and the post reloaded the editors
    // afterwards.
    QCOMPARE(description.asked, 0);
    QVERIFY(sql.reloads > reloadsBefore);
    QCOMPARE(table.fieldAsBytes("SQL_BEFEHL"), QByteArray("SELECT 'typed'"));

    // Cancelling an edit shows the stored text again.
    QVERIFY(table.requestEdit());
    sql.type("throw away");
    // Cancelling reloads the editor from the stored value and clears its modified flag.
    table.cancel();
    QCOMPARE(sql.shown, QByteArray("SELECT 'typed'"));
    QVERIFY(!sql.modified);

    // A modified editor alone makes a move post the record.
    QVERIFY(table.requestEdit());
    description.type("{\\rtf1 note}");
    // The modified editor alone makes first() post the record. Returning to "B" (index 1 in label
    // order) shows the note was saved.
    QVERIFY(table.first());
    QVERIFY(table.locate(table.keyAt(1).id));
    QCOMPARE(description.shown, QByteArray("{\\rtf1 note}"));

    const int refreshes = sql.reloads;
    // A refresh reloads the bound editors as well.
    QVERIFY(table.refresh());
    QVERIFY(sql.reloads > refreshes);
    // The links are declared after the table and so are destroyed before it; detaching ends the
    // binding while both still exist.
    table.detachLink(&sql);
    table.detachLink(&description);
}

void TestStatementTable::requestEditOnEmptyTableStartsAnInsert()
{
    StatementTable table(mainDb());
    QVERIFY(table.open());
    FakeLink sql("SQL_BEFEHL");
    table.attachLink(&sql);
    HookLog log;
    log.attach(table);
    // With no record to edit, requestEdit() starts an insert and runs the full insert hook
    // sequence.
    QVERIFY(table.requestEdit());
    QCOMPARE(table.state(), StatementTable::State::Insert);
    QCOMPARE(log.names, (QStringList{"before", "new", "after"}));
    sql.type("SELECT 42");
    QVERIFY(table.setFieldString("SUCHBEGRIFF", "first"));
    QVERIFY(table.post());
    QCOMPARE(rowCount(mainDb()), 1);
    // The post takes the SQL text from the modified link, not from a field assignment.
    QCOMPARE(table.fieldAsBytes("SQL_BEFEHL"), QByteArray("SELECT 42"));
    table.detachLink(&sql);
}

void TestStatementTable::labelsSortByCharacterCodeOnBothEngines()
{
    // Character code order (the bytes of the UTF-8 text), whatever the engine or the server's
    // collation would say: capitals before small letters, umlauts after z.
    const QStringList sorted = {"1a", "Apfel", "Ende", "Ol", "Zebra", "_x", "apfel", "ende",
                                "ss", "zebra", "Äpfel", "Öl", "ß", "€uro"};
    QStringList scrambled = sorted;
    // Reversing the first seven and rotating left by five inserts the labels out of order.
    std::reverse(scrambled.begin(), scrambled.begin() + 7);
    std::rotate(scrambled.begin(), scrambled.begin() + 5, scrambled.end());

    // Every engine runs the setup where the program creates the table itself. On PostgreSQL a
    // second setup uses a table whose label column has a language collation, namely the first of
    // the listed collations by descending name that the server has.
    QStringList setups = {"made by the program"};
    QString languageCollation;
    if (isPg()) {
        // A table created before the order was fixed took the server's collation for its labels.
        QSqlQuery q(mainDb());
        QVERIFY(q.exec("SELECT collname FROM pg_collation WHERE collname IN ('und-x-icu', 'de-x-icu', "
                       "'en_US.utf8', 'de_DE.utf8') ORDER BY collname DESC"));
        if (q.next()) {
            languageCollation = q.value(0).toString();
            setups << "older table sorted by " + languageCollation;
        }
    }
    for (const QString &setup : std::as_const(setups)) {
        QSqlQuery q(mainDb());
        // The result is ignored because the table may not exist yet. In the first setup, open()
        // then creates it.
        q.exec("DROP TABLE SQL_ABFRAGEN");
        if (setup != setups.first()) {
            QVERIFY2(q.exec(QString("CREATE TABLE SQL_ABFRAGEN (ALIASNAME VARCHAR(30), BESCHREIBUNG BYTEA, "
                                    "GEAENDERT TIMESTAMP(3), SQL_BEFEHL BYTEA, SUCHBEGRIFF VARCHAR(60) "
                                    "COLLATE \"%1\", ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY)")
                                .arg(languageCollation)),
                     qPrintable(q.lastError().text()));
            QVERIFY(q.exec("CREATE UNIQUE INDEX \"SUCHBEGRIFF\" ON SQL_ABFRAGEN (SUCHBEGRIFF)"));
        }
        StatementTable table(mainDb());
        QVERIFY2(table.open(), qPrintable(table.lastError()));
        for (const QString &label : std::as_const(scrambled))
            QVERIFY2(addStatement(table, label), qPrintable(setup + ": " + label + ": " + table.lastError()));
        // The labels must come out in byte order even when the column's collation would sort them
        // differently.
        QVERIFY2(labels(table) == sorted, qPrintable(setup + ": " + labels(table).join(' ')));

        // Seek and the unique index go by the same exact text.
        QVERIFY(table.seek(QString("Äpfel")));
        // "Äpfel" is at index 10 of the sorted list.
        QCOMPARE(table.currentIndex(), sorted.indexOf("Äpfel"));
        QVERIFY(!table.seek(QString("äpfel")));
        // The duplicate is refused by the unique index, because the exact same text is already
        // stored; cancel() then ends the insert that addStatement left open.
        QVERIFY(!addStatement(table, "Äpfel"));
        table.cancel();
        StatementTable reopened(mainDb());
        QVERIFY(reopened.open());
        // A fresh open gives the same order, so the order does not depend on the insertion
        // session.
        QCOMPARE(labels(reopened), sorted);
    }
}

void TestStatementTable::droppedServerConnectionIsReopened_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("move") << "move";
    QTest::newRow("post") << "post";
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("insert") << "insert";
}

void TestStatementTable::droppedServerConnectionIsReopened()
{
    QFETCH(QString, operation);
    // SQLite has no server session to terminate, so these rows are skipped there.
    if (!isPg())
        QSKIP("only a server connection can be dropped under the table");
    StatementTable table(mainDb());
    QVERIFY(table.open());
    QVERIFY(addStatement(table, "One"));
    QVERIFY(addStatement(table, "Two"));
    QVERIFY(table.first());

    // The server ends the library's session, as a restart or an administrator would.
    int pid = 0;
    {
        QSqlQuery q(mainDb());
        QVERIFY(q.exec("SELECT pg_backend_pid()") && q.next());
        // The server process id of the main connection, which the second connection then
        // terminates.
        pid = q.value(0).toInt();
    }
    QSqlQuery admin(otherDb());
    QVERIFY(admin.exec(QString("SELECT pg_terminate_backend(%1)").arg(pid)));
    const auto sessionGone = [&] {
        return admin.exec(QString("SELECT 1 FROM pg_stat_activity WHERE pid = %1").arg(pid)) && !admin.next();
    };
    // QTRY_VERIFY retries until the terminated session has left pg_stat_activity, so the operation
    // below really meets a dead connection.
    QTRY_VERIFY(sessionGone());

    if (operation == "move") {
        QVERIFY2(table.next(), qPrintable(table.lastError()));
        QCOMPARE(table.fieldAsString("SUCHBEGRIFF"), QString("Two"));
    } else if (operation == "post") {
        QVERIFY(table.edit());
        QVERIFY(table.setFieldBytes("SQL_BEFEHL", "SELECT 'after the restart'"));
        QVERIFY2(table.post(), qPrintable(table.lastError()));
        // Reading through the second connection proves the post reached the server after
        // reconnecting.
        QVERIFY(admin.exec("SELECT SQL_BEFEHL FROM SQL_ABFRAGEN WHERE SUCHBEGRIFF = 'One'") && admin.next());
        QCOMPARE(admin.value(0).toByteArray(), QByteArray("SELECT 'after the restart'"));
    } else if (operation == "refresh") {
        QVERIFY(admin.exec("INSERT INTO SQL_ABFRAGEN (SUCHBEGRIFF) VALUES ('Three')"));
        QVERIFY2(table.refresh(), qPrintable(table.lastError()));
        // The row inserted through the second connection appears after the refresh, in label order
        // between One and Two.
        QCOMPARE(labels(table), (QStringList{"One", "Three", "Two"}));
    } else {
        QVERIFY2(addStatement(table, "Three"), qPrintable(table.lastError()));
        QCOMPARE(rowCount(otherDb()), 3);
    }
    // The connection is whole again for whatever follows.
    QVERIFY2(table.last(), qPrintable(table.lastError()));
    // The bool adds 1 for move and post, which add no row: those expect 2 records, while refresh
    // and insert expect 3.
    QCOMPARE(table.recordCount(), 3 - (operation == "move" || operation == "post"));
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestStatementTable)
#include "tst_statementtable.moc"
