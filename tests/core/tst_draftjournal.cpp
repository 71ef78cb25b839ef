// The draft journal on its own: debounce through a scheduler seam, the file format, what is left
// after killed writers, the separation of live instances, and removal.

#include "DraftJournal.h"
#include "LineDiff.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A journal whose delayed calls wait in a list until the test runs them, with a fixed clock.
struct Journal
{
    Journal(const QString &root, const QString &library = QStringLiteral("sqlite:/lib.sqlite"))
    {
        DraftJournal::Options options;
        options.rootFolder = root;
        options.libraryIdentity = library;
        options.clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(12, 30, 15, 250)); };
        options.scheduler = [this](int delayMs, std::function<void()> call) {
            delays.append(delayMs);
            calls.append(std::move(call));
        };
        journal = std::make_unique<DraftJournal>(options);
        journal->setSnapshot([this] { return current; });
    }

    void runDue()
    {
        const auto due = std::exchange(calls, {});
        for (const auto &call : due)
            call();
        journal->waitForWrites();
    }

    std::unique_ptr<DraftJournal> journal;
    std::optional<DraftEntry> current;
    QList<int> delays;
    QList<std::function<void()>> calls;
};

DraftEntry entry(qint64 id, const QByteArray &sql, const QString &label = QStringLiteral("Umsatz"))
{
    DraftEntry e;
    e.key = id ? DraftJournal::keyForId(id) : QStringLiteral("new-test");
    e.statementId = id;
    e.label = label;
    e.alias = QStringLiteral("VERKAUF");
    e.fields.insert(QStringLiteral("SQL_BEFEHL"), sql);
    return e;
}

QList<QByteArray> sqlOf(const QList<DraftEntry> &entries)
{
    QList<QByteArray> out;
    for (const DraftEntry &e : entries)
        out << e.fields.value(QStringLiteral("SQL_BEFEHL"));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class TestDraftJournal : public QObject
{
    Q_OBJECT

private slots:
    void changesWithinTheIntervalMakeOneWrite()
    {
        QTemporaryDir root;
        Journal j(root.path());
        QVERIFY(j.journal->open());
        j.current = entry(7, "select 1");
        j.journal->changed();
        j.current = entry(7, "select 12");
        j.journal->changed();
        j.journal->changed();
        // One delayed snapshot, due well within a second; nothing on disk before it runs.
        QCOMPARE(j.delays.size(), 1);
        QVERIFY(j.delays.at(0) > 0 && j.delays.at(0) <= 1000);
        QVERIFY(j.journal->entries().isEmpty());
        j.current = entry(7, "select 123");
        j.runDue();
        QCOMPARE(sqlOf(j.journal->entries()), QList<QByteArray>{"select 123"});
        QCOMPARE(j.journal->entries().at(0).when, QDateTime(QDate(2026, 3, 1), QTime(12, 30, 15, 250)));

        // The next change starts a new interval.
        j.current = entry(7, "select 1234");
        j.journal->changed();
        QCOMPARE(j.delays.size(), 2);
        j.runDue();
        QCOMPARE(sqlOf(j.journal->entries()), QList<QByteArray>{"select 1234"});
    }

    void entryGoesWhenStoredOrUndone()
    {
        QTemporaryDir root;
        Journal j(root.path());
        QVERIFY(j.journal->open());
        j.current = entry(7, "select 1");
        j.journal->snapshotNow();
        j.current = entry(0, "select 2", QStringLiteral("Neu"));
        j.journal->snapshotNow();
        j.journal->waitForWrites();
        QCOMPARE(j.journal->entries().size(), 2);
        // Stored: only that statement's entry goes.
        j.journal->remove(DraftJournal::keyForId(7));
        j.journal->waitForWrites();
        QCOMPARE(sqlOf(j.journal->entries()), QList<QByteArray>{"select 2"});
        // Nothing unsaved any more (the change was undone): the last entry goes too.
        j.current.reset();
        j.journal->snapshotNow();
        j.journal->waitForWrites();
        QVERIFY(j.journal->entries().isEmpty());
        // An instance that ends with nothing unsaved leaves no folder behind.
        const QString folder = j.journal->instanceFolder();
        QVERIFY(QDir(folder).exists());
        j.journal.reset();
        QVERIFY(!QDir(folder).exists());
    }

    void entryRoundTrip()
    {
        DraftEntry e = entry(4294967298, QByteArray("select '\xE4\xF6\xFC' -- \x80\r\n\0x", 22), QStringLiteral("Größe „neu“"));
        e.fields.insert(QStringLiteral("BESCHREIBUNG"), "{\\rtf1 Text}");
        e.when = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678));
        const std::optional<DraftEntry> back = DraftJournal::decode(DraftJournal::encode(e));
        QVERIFY(back);
        QVERIFY(back->sameContent(e));
        QCOMPARE(back->when, e.when);
    }

    void damagedFilesAreNoDrafts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = DraftJournal::encode(entry(3, "select 3"));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << good.left(good.size() / 2);
        QTest::newRow("other format") << QByteArray(good).replace("\"format\": 1", "\"format\": 9");
        QTest::newRow("no key") << QByteArray(good).replace("\"key\"", "\"kex\"");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
    }

    void damagedFilesAreNoDrafts()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!DraftJournal::decode(bytes));
    }

    // A killed instance leaves its folder: the next one offers its drafts, skips what is damaged
    // and removes the temporaries of writes that never finished.
    void deadInstanceLeavesItsDrafts()
    {
        QTemporaryDir root;
        QString deadFolder;
        {
            Journal dead(root.path());
            QVERIFY(dead.journal->open());
            dead.current = entry(7, "select 7");
            dead.journal->snapshotNow();
            dead.journal->waitForWrites();
            deadFolder = dead.journal->instanceFolder();
        }
        QVERIFY(TestSupport::writeFile(deadFolder + QStringLiteral("/id-8.draft.oxtmp-a1b2c3"), "{\"format\": 1, \"ke"));
        QVERIFY(TestSupport::writeFile(deadFolder + QStringLiteral("/id-9.draft"), "{\"format\": 1, \"ke"));

        Journal next(root.path());
        QVERIFY(next.journal->open());
        const QList<DraftEntry> offered = next.journal->orphans();
        QCOMPARE(sqlOf(offered), QList<QByteArray>{"select 7"});
        QCOMPARE(offered.at(0).label, QStringLiteral("Umsatz"));
        QVERIFY(!QFile::exists(deadFolder + QStringLiteral("/id-8.draft.oxtmp-a1b2c3")));
        // Discarding the last good draft takes the dead folder with it.
        QVERIFY(next.journal->discardOrphan(offered.at(0)));
        QVERIFY(!QDir(deadFolder).exists());
        QVERIFY(next.journal->orphans().isEmpty());
    }

    void instancesNeverMixTheirDrafts()
    {
        QTemporaryDir root;
        Journal a(root.path());
        Journal b(root.path());
        Journal otherLibrary(root.path(), QStringLiteral("postgresql://127.0.0.1:5432/andere"));
        QVERIFY(a.journal->open());
        QVERIFY(b.journal->open());
        QVERIFY(otherLibrary.journal->open());
        a.current = entry(7, "select 'a'");
        a.journal->snapshotNow();
        a.journal->waitForWrites();
        b.current = entry(7, "select 'b'");
        b.journal->snapshotNow();
        b.journal->waitForWrites();
        // Both alive: neither offers the other's draft of the same statement.
        QVERIFY(a.journal->orphans().isEmpty());
        QVERIFY(b.journal->orphans().isEmpty());
        QCOMPARE(sqlOf(a.journal->entries()), QList<QByteArray>{"select 'a'"});

        // A ends with its draft unsaved; B claims it, so a third instance does not offer it too.
        a.journal.reset();
        QCOMPARE(sqlOf(b.journal->orphans()), QList<QByteArray>{"select 'a'"});
        Journal c(root.path());
        QVERIFY(c.journal->open());
        QVERIFY(c.journal->orphans().isEmpty());
        // B decides later: the draft is offered again, and never to another library.
        b.journal->releaseOrphans();
        QVERIFY(otherLibrary.journal->orphans().isEmpty());
        QCOMPARE(sqlOf(c.journal->orphans()), QList<QByteArray>{"select 'a'"});
    }

    void lineDiff_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("line changed in the middle")
            << QStringList{"select a", "from t", "where x"} << QStringList{"select a", "from u", "where x"}
            << QStringList{"  select a", "- from t", "+ from u", "  where x"};
        QTest::newRow("lines added at the end") << QStringList{"select 1"} << QStringList{"select 1", "union", "select 2"}
                                                << QStringList{"  select 1", "+ union", "+ select 2"};
        QTest::newRow("new statement") << QStringList{} << QStringList{"select 1"} << QStringList{"+ select 1"};
        QTest::newRow("line removed, repeated lines") << QStringList{"a", "b", "a", "b"} << QStringList{"a", "b", "b"}
                                                      << QStringList{"  a", "  b", "- a", "  b"};
    }

    void lineDiff()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, expected);
        QCOMPARE(LineDiff::compare(before, after), expected);
    }
};

QTEST_GUILESS_MAIN(TestDraftJournal)
#include "tst_draftjournal.moc"
