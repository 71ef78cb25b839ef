// The result view through its real widgets: buttons, labels and cell colours.

#include "AdsQuery.h"
#include "DataSource.h"
#include "PromptRecorder.h"
#include "ResultModel.h"
#include "ResultView.h"
#include "TestSupport.h"

#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestResultView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    // Stays invalid without a server URL, because initTestCase returns before opening it.
    QSqlDatabase m_pg; // the same tables on PostgreSQL, when a server runs

    // The database of a data row; skips (or fails in CI) a PostgreSQL row without a server.
    QSqlDatabase engineDb(const QString &engine)
    {
        // Any engine name other than "postgres" selects the SQLite connection.
        return engine == QLatin1String("postgres") ? m_pg : m_db;
    }
    static void addEngineColumn()
    {
        QTest::addColumn<QString>("engine");
    }

    struct Buttons
    {
        QToolButton *first, *previous, *next, *last;
    };
    static Buttons buttons(ResultView &view)
    {
        // The buttons are found by object name, so renaming them in the view breaks every
        // navigation check.
        return {view.findChild<QToolButton *>(QStringLiteral("NavKarteiFirst")),
                view.findChild<QToolButton *>(QStringLiteral("NavKarteiPreview")),
                view.findChild<QToolButton *>(QStringLiteral("NavKarteiNext")),
                view.findChild<QToolButton *>(QStringLiteral("NavKarteiLast"))};
    }
    static QString label(ResultView &view, const char *name)
    {
        // The label is found by object name and its current text is read.
        return view.findChild<QLabel *>(QLatin1String(name))->text();
    }
    // The model's colour of a cell; invalid where the view's own colours apply.
    static QColor colourAt(const ResultModel &model, int row, int column, Qt::ItemDataRole role = Qt::ForegroundRole)
    {
        // value<QColor>() yields an invalid colour when the role holds no colour, and the tests
        // read that as "the view's own colours".
        return model.data(model.index(row, column), role).value<QColor>();
    }

private Q_SLOTS:
    void initTestCase();
    void emptyViewHasNoNavigation();
    void navigationFollowsCursor_data();
    void navigationFollowsCursor();
    void negativeNumbersAreRed_data();
    void negativeNumbersAreRed();
    void searchResultKeepsOwnColoursAndSurvivesFailedRun();
    void deleteAsksFirst();
};

void TestResultView::initTestCase()
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("view"));
    m_db.setDatabaseName(m_dir.filePath(QStringLiteral("v.db")));
    QVERIFY(m_db.open());
    QSqlQuery q(m_db);
    // One column per kind the colour cases probe. SQLite accepts declared type names such as
    // SINGLE and MONEY.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE v (id INTEGER PRIMARY KEY, i INT, n DECIMAL(8,2), t TEXT,"
                                  " d DOUBLE, s SINGLE, m MONEY, b BIGINT, si SMALLINT)")));
    // Both engines use the same insert. The ids -7, 1 and 2 fix the row order the cases use, and
    // -5000000000 lies outside the 32-bit range.
    const QString rows = QStringLiteral("INSERT INTO v VALUES (-7, -1, -2.5, '-3', -0.5, -1.5, -4.5, -5000000000, -3),"
                                        " (1, 0, 1, 'x', 0, 0, 0, 0, 0), (2, 5, 2, 'y', 2.5, 1, 4.5, 5000000000, 3)");
    QVERIFY(q.exec(rows));
    // i shares its name with v's INT column and extra exists only here; the search test relies on
    // both.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE hits (SUCHBEGRIFF TEXT, i INT, extra INT)")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO hits VALUES ('a', -4, -4)")));

    // Without a server URL the PostgreSQL rows are skipped later by OXNET_REQUIRE_PG.
    if (TestSupport::pgUrl().isEmpty())
        return;
    m_pg = TestSupport::freshPgDatabase(QStringLiteral("viewpg"), QStringLiteral("oxnet_resultview"));
    QVERIFY(m_pg.isOpen());
    QSqlQuery p(m_pg);
    // PostgreSQL needs its own type names: SERIAL, DOUBLE PRECISION and REAL.
    QVERIFY2(p.exec(QStringLiteral("CREATE TABLE v (id SERIAL PRIMARY KEY, i INT, n DECIMAL(8,2), t TEXT,"
                                   " d DOUBLE PRECISION, s REAL, m MONEY, b BIGINT, si SMALLINT)")),
             qPrintable(p.lastError().text()));
    QVERIFY2(p.exec(rows), qPrintable(p.lastError().text()));
}

void TestResultView::emptyViewHasNoNavigation()
{
    AdsQuery qry;
    DataSource source;
    source.setDataSet(&qry);
    ResultView view;
    view.setRunQuery(&qry);
    view.setDataSource(&source);
    const Buttons b = buttons(view);
    // The query was never opened, so all four buttons are off and both labels show n/a.
    for (QToolButton *button : {b.first, b.previous, b.next, b.last})
        QVERIFY(!button->isEnabled());
    QCOMPARE(label(view, "LMDDBInformationLabel1"), QStringLiteral("Datensatz\t\tn/a"));
    QCOMPARE(label(view, "LMDDBInformationLabel2"), QStringLiteral("von insgesamt\t\tn/a"));
    QCOMPARE(view.findChild<QTableView *>(QStringLiteral("DBGrid1"))->model()->columnCount(), 0);
}

void TestResultView::navigationFollowsCursor_data()
{
    addEngineColumn();
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgres") << "postgres";
}

void TestResultView::navigationFollowsCursor()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String("postgres"))
        OXNET_REQUIRE_PG();
    AdsQuery qry;
    qry.setDatabase(engineDb(engine));
    DataSource source;
    ResultView view;
    view.setRunQuery(&qry);
    view.setDataSource(&source);
    view.resize(600, 400);
    view.show();
    qry.setSqlText(QStringLiteral("SELECT * FROM v ORDER BY id"));
    QVERIFY(qry.open());
    // The data set is attached only after the query is open, so the view must pick up the already
    // open query at this point.
    source.setDataSet(&qry);

    const Buttons b = buttons(view);
    // On record 1 of 3, first and previous are off while next and last are on.
    QVERIFY(!b.first->isEnabled());
    QVERIFY(!b.previous->isEnabled());
    QVERIFY(b.next->isEnabled());
    QVERIFY(b.last->isEnabled());
    QCOMPARE(label(view, "LMDDBInformationLabel1"), QStringLiteral("Datensatz\t\t1"));
    QCOMPARE(label(view, "LMDDBInformationLabel2"), QStringLiteral("von insgesamt\t\t3"));
    // Column 3 is t in SELECT * order: id, i, n, t.
    QCOMPARE(view.DBGrid1->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("t"));

    QTest::mouseClick(b.last, Qt::LeftButton);
    QVERIFY(b.first->isEnabled());
    QVERIFY(b.previous->isEnabled());
    QVERIFY(!b.next->isEnabled());
    QVERIFY(!b.last->isEnabled());
    QCOMPARE(label(view, "LMDDBInformationLabel1"), QStringLiteral("Datensatz\t\t3"));
    QCOMPARE(view.DBGrid1->currentIndex().row(), 2);

    // The repeating buttons act on press already.
    QTest::mousePress(b.previous, Qt::LeftButton);
    // Pressing moves from record 3 to 2, and the release does not move it again.
    QCOMPARE(qry.recordNumber(), 2);
    QTest::mouseRelease(b.previous, Qt::LeftButton);
    QCOMPARE(qry.recordNumber(), 2);
    QCOMPARE(b.next->autoRepeatDelay(), 200);
    QCOMPARE(b.next->autoRepeatInterval(), 100);

    // Moving in the grid moves the record.
    view.DBGrid1->setCurrentIndex(view.model()->index(0, 1));
    // Selecting grid row 0 moves the query to record 1 and updates the buttons.
    QCOMPARE(qry.recordNumber(), 1);
    QVERIFY(!b.first->isEnabled());

    qry.close();
    // Closing the query empties the model and resets the labels to n/a.
    QVERIFY(!b.next->isEnabled());
    QCOMPARE(label(view, "LMDDBInformationLabel1"), QStringLiteral("Datensatz\t\tn/a"));
    QCOMPARE(view.model()->rowCount(), 0);
}

void TestResultView::negativeNumbersAreRed_data()
{
    addEngineColumn();
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("font");
    // Only negative INT, DOUBLE, MONEY, BIGINT and SMALLINT values turn red. The autoincrement id,
    // DECIMAL, TEXT and SINGLE columns stay black even when negative.
    const QColor red(255, 0, 0);
    const QColor black(Qt::black);
    // Rows in id order: -7, 1, 2.
    const struct { const char *name; int column, row; QColor font; } cases[] = {
        {"int -1", 1, 0, red},
        {"int 0", 1, 1, black},
        {"int 5", 1, 2, black},
        {"double -0.5", 4, 0, red},
        {"money -4.5", 6, 0, red},
        {"money 4.5", 6, 2, black},
        {"bigint -5000000000", 7, 0, red},
        {"smallint -3", 8, 0, red},
        {"autoincrement -7", 0, 0, black},
        {"decimal -2.5", 2, 0, black},
        {"text '-3'", 3, 0, black},
        {"single -1.5", 5, 0, black},
    };
    // Every case is added once for each engine, and the PostgreSQL copies skip when no server
    // runs.
    for (const char *engine : {"sqlite", "postgres"}) {
        for (const auto &c : cases)
            QTest::addRow("%s: %s", engine, c.name) << QString::fromLatin1(engine) << c.column << c.row << c.font;
    }
}

void TestResultView::negativeNumbersAreRed()
{
    QFETCH(QString, engine);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QColor, font);
    if (engine == QLatin1String("postgres"))
        OXNET_REQUIRE_PG();
    AdsQuery qry;
    qry.setDatabase(engineDb(engine));
    qry.setSqlText(QStringLiteral("SELECT * FROM v ORDER BY id"));
    QVERIFY(qry.open());
    // The colours are the model's: no view is needed to see them.
    ResultModel model;
    model.setQuery(&qry);
    // setKindSource supplies the column kinds that decide which cells may turn red.
    model.setKindSource(&qry);
    QCOMPARE(colourAt(model, row, column), font);
    // The background is white in every case, red or black.
    QCOMPARE(colourAt(model, row, column, Qt::BackgroundRole), QColor(Qt::white));
}

void TestResultView::searchResultKeepsOwnColoursAndSurvivesFailedRun()
{
    AdsQuery qry;
    qry.setDatabase(m_db);
    qry.setSqlText(QStringLiteral("SELECT * FROM v ORDER BY id"));
    QVERIFY(qry.open());
    AdsQuery search;
    search.setDatabase(m_db);
    search.setSqlText(QStringLiteral("SELECT * FROM hits"));
    QVERIFY(search.open());
    DataSource source;
    ResultView view;
    view.setRunQuery(&qry);
    view.setDataSource(&source);
    // The view runs qry but shows search. Colours follow qry's column kinds by column name, so
    // column 1 of hits, "i", is coloured as v's INT column.
    source.setDataSet(&search);

    // "i" is QRY's INT column: red. "extra" is not in QRY: the grid's own colours.
    QCOMPARE(colourAt(*view.model(), 0, 1), QColor(255, 0, 0));
    QVERIFY(!colourAt(*view.model(), 0, 2).isValid());
    QVERIFY(!colourAt(*view.model(), 0, 0).isValid());

    // A failed run closes QRY; the search result stays on screen, without QRY's colours.
    qry.setSqlText(QStringLiteral("SELECT * FROM nosuchtable"));
    // The failed run leaves the one search row on screen, but column i loses qry's colour.
    QVERIFY(!qry.open());
    QCOMPARE(view.model()->rowCount(), 1);
    QVERIFY(!colourAt(*view.model(), 0, 1).isValid());
    QCOMPARE(label(view, "LMDDBInformationLabel2"), QStringLiteral("von insgesamt\t\t1"));

    // A view that showed QRY becomes empty.
    qry.setSqlText(QStringLiteral("SELECT * FROM v"));
    QVERIFY(qry.open());
    // Now the view shows qry itself, so a failed reopen must empty it.
    source.setDataSet(&qry);
    QCOMPARE(view.model()->rowCount(), 3);
    qry.setSqlText(QStringLiteral("SELECT * FROM nosuchtable"));
    QVERIFY(!qry.open());
    QCOMPARE(view.model()->rowCount(), 0);
    QCOMPARE(label(view, "LMDDBInformationLabel1"), QStringLiteral("Datensatz\t\tn/a"));
}

void TestResultView::deleteAsksFirst()
{
    AdsQuery qry;
    qry.setDatabase(m_db);
    qry.setSqlText(QStringLiteral("SELECT * FROM v ORDER BY id"));
    QVERIFY(qry.open());
    DataSource source;
    source.setDataSet(&qry);
    ResultView view;
    PromptRecorder prompts;
    view.setPrompts(&prompts);
    view.setRunQuery(&qry);
    view.setDataSource(&source);
    // Selects the third row, the one with id 2.
    view.DBGrid1->setCurrentIndex(view.model()->index(2, 0));

    prompts.confirmAnswer = false;
    // Refused: the call returns false, the prompt was asked once, and all three records remain.
    QVERIFY(!view.deleteCurrentRecord());
    QCOMPARE(prompts.texts(PromptRecorder::Kind::Confirm), QStringList{QStringLiteral("Datensatz löschen?")});
    QCOMPARE(qry.recordCount(), 3);

    prompts.confirmAnswer = true;
    QVERIFY(view.deleteCurrentRecord());
    QCOMPARE(qry.recordCount(), 2);
    QCOMPARE(label(view, "LMDDBInformationLabel2"), QStringLiteral("von insgesamt\t\t2"));
    // Counts the rows in the table itself, not just in the query's cache.
    QSqlQuery check(m_db);
    QVERIFY(check.exec(QStringLiteral("SELECT count(*) FROM v")) && check.next());
    QCOMPARE(check.value(0).toInt(), 2);
}

QTEST_MAIN(TestResultView)
#include "tst_resultview.moc"
