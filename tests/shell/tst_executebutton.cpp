// The execute button through the real window, on SQLite and on PostgreSQL: saving before the
// run, the comment filter, the message panel, the sounds and the result view.

#include "FrmlMain.h"

#include "AdsQuery.h"
#include "DataSource.h"
#include "MessagePanel.h"
#include "FormFixture.h"
#include "ResultView.h"
#include "StatementRunner.h"
#include "StatementTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// A completion line: the duration with two decimals, and a comma or a point as the separator.
const QRegularExpression kCompletion(QStringLiteral("^Befehl korrekt in \\d+[,.]\\d\\d Sekunden ausgeführt$"));

} // namespace

// Runs every test once per engine row, through the whole window.
class TestExecuteButton : public QObject
{
    Q_OBJECT

private:
    // A member so that cleanup can drop the window and its suite after each test, even one that
    // failed early.
    std::unique_ptr<FormFixture> m_fixture;

    // A window on a suite whose business table T holds -1, 0 and 5, with the given statements.
    TForm1 *makeForm(const QList<SuiteFixture::Statement> &statements)
    {
        // Engine from the current global data row; each test gets a fresh fixture and window.
        m_fixture = std::make_unique<FormFixture>(EngineCase::fetchGlobal(), true, QStringLiteral("oxnet_execute"));
        SuiteFixture &suite = m_fixture->suite();
        if (!suite.isValid())
            return nullptr;
        // Rows -1, 0 and 5 give the tests known counts and values: three rows, two with A >= 0,
        // and one negative value to draw in red.
        if (!suite.execBusiness({QStringLiteral("CREATE TABLE T (A INTEGER, B VARCHAR(10))"),
                                 QStringLiteral("INSERT INTO T VALUES (-1, 'x')"),
                                 QStringLiteral("INSERT INTO T VALUES (0, 'y')"),
                                 QStringLiteral("INSERT INTO T VALUES (5, 'z')")})
            || !suite.addStatements(statements))
            return nullptr;
        TForm1 &form = m_fixture->create();
        // Shown without waiting to become active; these tests click buttons and read state, and
        // need no keyboard focus.
        form.show();
        return &form;
    }

    // A click and the run it starts, to its outcome (the statement works on a thread of its own).
    static void click(TForm1 &form)
    {
        QTest::mouseClick(form.BtnSQLausfuehren, Qt::LeftButton);
        // The run ends on its own thread, so the test waits for it, up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!form.statementRunner()->isRunning(), 20000);
    }

private slots:
    void initTestCase_data()
    {
        EngineCase::addColumn();
        EngineCase::addEngineRows();
    }

    void cleanup() { m_fixture.reset(); }

    void commentLinesAreDroppedAndTheResultShown()
    {
        // Two comment lines and a trailing remark; once they are dropped, a single line of SQL is
        // left to run.
        auto form = makeForm({{QStringLiteral("Query"), QStringLiteral("VERKAUF"),
                               "// whole line\r\n   // indented\r\nSELECT A, B FROM T ORDER BY A // remark\r\n"}});
        QVERIFY(form);
        click(*form);
        QCOMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Success);
        // A success is reported in exactly one line, with no rows-affected line for a SELECT.
        QCOMPARE(form->MessageMemo->lines().size(), 1);
        QVERIFY2(kCompletion.match(form->MessageMemo->lines().at(0)).hasMatch(),
                 qPrintable(form->MessageMemo->lines().at(0)));
        QCOMPARE(m_fixture->sounds.played(), QStringList{QStringLiteral("OK")});
        QCOMPARE(form->sAlias, QStringLiteral("VERKAUF"));
        // One line is left after the comment filter: the SELECT with its remark removed.
        QCOMPARE(form->QRY->sqlLineCount(), 1);

        // The result view: three rows, the cursor on the first, -1 drawn red.
        ResultView *view = form->ResultPane;
        // The grid fills after the run, so the count is retried.
        QTRY_COMPARE(view->DBGrid1->model()->rowCount(), 3);
        QCOMPARE(view->DBGrid1->model()->columnCount(), 2);
        // The cursor is on the first of three rows, so First and Previous are off and Next and
        // Last are on.
        QVERIFY(!view->NavKarteiFirst->isEnabled());
        QVERIFY(!view->NavKarteiPreview->isEnabled());
        QVERIFY(view->NavKarteiNext->isEnabled());
        QVERIFY(view->NavKarteiLast->isEnabled());
        QCOMPARE(view->LMDDBInformationLabel1->text(), QStringLiteral("Datensatz\t\t1"));
        QCOMPARE(view->LMDDBInformationLabel2->text(), QStringLiteral("von insgesamt\t\t3"));
        const QAbstractItemModel *model = view->DBGrid1->model();
        // Ordered by A, row 0 holds -1, drawn red, and row 2 holds 5, drawn black.
        QCOMPARE(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(model->data(model->index(2, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));

        QTest::mouseClick(view->NavKarteiLast, Qt::LeftButton);
        QVERIFY(view->NavKarteiFirst->isEnabled());
        QVERIFY(view->NavKarteiPreview->isEnabled());
        QVERIFY(!view->NavKarteiNext->isEnabled());
        QVERIFY(!view->NavKarteiLast->isEnabled());
        // After Last, the roles swap: First and Previous are on, Next and Last are off, and the
        // label shows row 3.
        QCOMPARE(view->LMDDBInformationLabel1->text(), QStringLiteral("Datensatz\t\t3"));
    }

    // A record without an alias is saved before the run, hence the save sound before OK; it then
    // holds the QAR_GLOBAL alias, the edited label and a change time.
    void recordWithoutAliasIsSavedFirst()
    {
        auto form = makeForm({{QStringLiteral("Ohne Alias"), QString(), "SELECT A FROM T\r\n"}});
        QVERIFY(form);
        form->EditBezeichnung->setText(QStringLiteral("Neuer Name"));
        click(*form);
        QCOMPARE(m_fixture->sounds.played(), (QStringList{QStringLiteral("GESPEICHERT"), QStringLiteral("OK")}));
        QCOMPARE(form->Tbl_SQLDatenbank->fieldAsString(QStringLiteral("ALIASNAME")), QStringLiteral("QAR_GLOBAL"));
        QCOMPARE(form->Tbl_SQLDatenbank->fieldAsString(QStringLiteral("SUCHBEGRIFF")), QStringLiteral("Neuer Name"));
        QVERIFY(form->Tbl_SQLDatenbank->fieldAsDateTime(QStringLiteral("GEAENDERT")).isValid());
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("Neuer Name"));
        QCOMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Success);
    }

    // Renaming B to the existing label A must stop the run before it starts: an error sound, then
    // the cancel sound, no messages, no active query, and the record left in Edit with the typed
    // label.
    void duplicateLabelStopsTheRun()
    {
        auto form = makeForm({{QStringLiteral("A"), QStringLiteral("VERKAUF"), "SELECT 1\r\n"},
                              {QStringLiteral("B"), QString(), "SELECT A FROM T\r\n"}});
        QVERIFY(form);
        // Moves to B, the second statement, whose label is then changed.
        QVERIFY(form->Tbl_SQLDatenbank->last());
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("B"));
        form->EditBezeichnung->setText(QStringLiteral("A"));
        click(*form);
        QCOMPARE(m_fixture->sounds.played(), (QStringList{QStringLiteral("ERROR"), QStringLiteral("ABGEBROCHEN")}));
        QCOMPARE(form->MessageMemo->lines(), QStringList());
        QVERIFY(!form->QRY->isActive());
        QCOMPARE(form->Tbl_SQLDatenbank->state(), StatementTable::State::Edit);
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("A"));
    }

    void statementWithoutResultSetReportsRowsAffected()
    {
        auto form = makeForm({{QStringLiteral("Ändern"), QStringLiteral("VERKAUF"),
                               "UPDATE T SET B = 'w' WHERE A >= 0\r\n"}});
        QVERIFY(form);
        click(*form);
        QCOMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Success);
        const QStringList lines = form->MessageMemo->lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(kCompletion.match(lines.at(0)).hasMatch());
        // A >= 0 matches the rows with 0 and 5, so two rows are affected.
        QCOMPARE(lines.at(1), QStringLiteral("2 Zeilen betroffen"));
        QCOMPARE(m_fixture->sounds.played(), QStringList{QStringLiteral("OK")});
    }

    void failureShowsOnlyTheErrorAndEmptiesTheView()
    {
        auto form = makeForm({{QStringLiteral("Gut"), QStringLiteral("VERKAUF"), "SELECT A FROM T\r\n"},
                              {QStringLiteral("Schlecht"), QStringLiteral("VERKAUF"), "SELECT * FROM NIRGENDWO\r\n"}});
        QVERIFY(form);
        click(*form);
        // A good run first fills the grid with three rows, so the failure must be seen to empty
        // it.
        QTRY_COMPARE(form->ResultPane->DBGrid1->model()->rowCount(), 3);
        QVERIFY(form->Tbl_SQLDatenbank->last());
        click(*form);
        // The sounds add up over both runs: OK from the first, ERROR from the second.
        QCOMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Failure);
        // Only the engine's message (PostgreSQL's spans several lines).
        const QString error = form->QRY->errorText();
        QVERIFY(error.contains(QLatin1String("nirgendwo"), Qt::CaseInsensitive));
        // The engine's message, after the place where the engine names one.
        const QString shown = form->MessageMemo->toPlainText();
        QVERIFY2(shown == error || shown == StatementRunner::positionPrefix(1, 15) + error, qPrintable(shown));
        QCOMPARE(m_fixture->sounds.played(), (QStringList{QStringLiteral("OK"), QStringLiteral("ERROR")}));
        QCOMPARE(form->ResultPane->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(form->ResultPane->LMDDBInformationLabel2->text(), QStringLiteral("von insgesamt\t\tn/a"));

        // A second failure leaves only its own text.
        click(*form);
        // The panel holds the same text as before, not the earlier one with a second copy added.
        QCOMPARE(form->MessageMemo->toPlainText(), shown);
    }

    // On both engines, row 600 fails: PostgreSQL divides by 600 - 600, and SQLite overflows abs
    // there. The other rows compute normally.
    void rowErrorAfterTheFirstPageLeavesNoCompleteLookingResult()
    {
        // Row 600 of 1000 cannot be computed; the first page is shown before it is reached.
        const QByteArray sql = EngineCase::fetchGlobal() == TestEngine::PostgreSQL
            ? "SELECT x, 1 / (600 - x) AS q FROM generate_series(1, 1000) AS x\r\n"
            : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000)\r\n"
              "SELECT x, CASE WHEN x = 600 THEN abs(-9223372036854775807 - 1) ELSE x END AS q FROM c\r\n";
        auto form = makeForm({{QStringLiteral("Spät"), QStringLiteral("VERKAUF"), sql}});
        QVERIFY(form);
        click(*form);
        // The failure comes after the first page is on screen, so it is awaited.
        QTRY_COMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Failure);
        QCOMPARE(m_fixture->sounds.played(), (QStringList{QStringLiteral("OK"), QStringLiteral("ERROR")}));
        // No completion line may stay behind from before the failing row, and the grid must be
        // left empty.
        QVERIFY(!form->MessageMemo->toPlainText().contains(QStringLiteral("Befehl korrekt")));
        QCOMPARE(form->ResultPane->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(form->ResultPane->LMDDBInformationLabel2->text(), QStringLiteral("von insgesamt\t\tn/a"));
    }

    // An alias the client does not know fails with the client's own message as the only line, and
    // only the error sound plays.
    void unknownAliasFailsWithTheClientsText()
    {
        auto form = makeForm({{QStringLiteral("Fremd"), QStringLiteral("GIBTESNICHT"), "SELECT 1\r\n"}});
        QVERIFY(form);
        click(*form);
        QCOMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Failure);
        QCOMPARE(form->MessageMemo->lines(), QStringList{QStringLiteral("TAdsConnection.AliasName is not valid")});
        QCOMPARE(m_fixture->sounds.played(), QStringList{QStringLiteral("ERROR")});
    }
};

QTEST_MAIN(TestExecuteButton)
#include "tst_executebutton.moc"
