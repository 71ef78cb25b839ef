// Runs inside the full window on SQLite and PostgreSQL: a long statement keeps the window
// answering, the button and Escape stop it, the next run works, closing the window does not wait
// for it, and a stop during the fill keeps the rows with labels that say the result is incomplete.

#include "FrmlMain.h"

#include "AdsQuery.h"
#include "DBAdvMemo.h"
#include "DataSource.h"
#include "FormFixture.h"
#include "MessagePanel.h"
#include "ResultView.h"
#include "StatementNavigator.h"
#include "StatementRunner.h"
#include "StatementTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Minutes of work on either engine; every test stops it long before.
const QByteArray kLong = "// zählt sehr lange\r\n"
                         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000)\r\n"
                         "SELECT count(*) AS n FROM c";
// Rows without end, quickly: the first page is there at once and the fill goes on.
const QByteArray kManyRows = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000000)\r\n"
                             "SELECT x FROM c";
const QByteArray kShort = "SELECT 42 AS antwort";

constexpr int kGenerous = 20000; // ms: "finishes at all", not a speed figure

} // namespace

class TestRunCancel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture> m_fixture;

    TForm1 *makeForm(const QByteArray &first)
    {
        m_fixture = std::make_unique<FormFixture>(EngineCase::fetchGlobal(), true, QStringLiteral("oxnet_runcancel"));
        if (!m_fixture->suite().isValid()
            || !m_fixture->suite().addStatements({{QStringLiteral("Erster"), QStringLiteral("VERKAUF"), first},
                                                  {QStringLiteral("Kurz"), QStringLiteral("VERKAUF"), kShort}}))
            return nullptr;
        TForm1 &form = m_fixture->create();
        if (!m_fixture->showActive())
            return nullptr;
        return &form;
    }

    static QString panelText(TForm1 *form) { return form->MessageMemo->lines().join(u'\n'); }

    // The statement is under way and the window's own timers tick meanwhile.
    static bool runningAndAnswering(TForm1 *form)
    {
        if (!form->statementRunner()->isRunning())
            return false;
        const QString before = panelText(form);
        // The elapsed time in the panel moves on: the event loop runs while the engine works.
        QElapsedTimer wait;
        wait.start();
        while (panelText(form) == before && wait.elapsed() < kGenerous)
            QTest::qWait(20);
        return panelText(form) != before && panelText(form).startsWith(QStringLiteral("Befehl läuft seit "));
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        EngineCase::addColumn();
        EngineCase::addEngineRows();
    }

    void cleanup() { m_fixture.reset(); }

    void stopThenRunAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("escape on the navigator") << "escape navigator";
        QTest::newRow("escape in the editor") << "escape editor";
    }

    void stopThenRunAgain()
    {
        QFETCH(QString, how);
        TForm1 *form = makeForm(kLong);
        QVERIFY(form);
        const QString caption = form->BtnSQLausfuehren->text();
        QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
        QVERIFY(runningAndAnswering(form));
        QCOMPARE(form->BtnSQLausfuehren->text(), QStringLiteral("SQL - abbrechen"));

        m_fixture->sounds.clear();
        if (how == QLatin1String("button")) {
            QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
        } else {
            QWidget *target = how == QLatin1String("escape editor") ? static_cast<QWidget *>(form->DBAdvMemo1)
                                                                     : form->DBAdvGlowNavigator1;
            target->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), target);
            QTest::keyClick(target, Qt::Key_Escape);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!form->statementRunner()->isRunning(), kGenerous);
        QCOMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Failure);
        QCOMPARE(panelText(form), StatementRunner::cancelledText());
        QCOMPARE(m_fixture->sounds.played(), QStringList{QStringLiteral("ERROR")});
        QCOMPARE(form->BtnSQLausfuehren->text(), caption);
        QVERIFY(!form->QRY->isActive());

        // The connection serves the next run.
        QVERIFY(form->Tbl_SQLDatenbank->seek(QStringLiteral("Kurz")));
        QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->statementRunner()->isRunning(), kGenerous);
        QCOMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Success);
        QCOMPARE(form->QRY->recordCount(), 1);
        QCOMPARE(form->QRY->value(0, 0).toInt(), 42);
        // A second Escape with nothing running is no stop of anything.
        QTest::keyClick(form->DBAdvGlowNavigator1, Qt::Key_Escape);
        QCOMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Success);
    }

    void closingDoesNotWaitForTheStatement()
    {
        TForm1 *form = makeForm(kLong);
        QVERIFY(form);
        QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
        QVERIFY(runningAndAnswering(form));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        // Taking the window down takes the connection back from the engine's thread.
        m_fixture->destroyForm();
        QVERIFY2(clock.elapsed() < kGenerous, qPrintable(QString::number(clock.elapsed())));
    }

    void stopDuringTheFillKeepsTheRows()
    {
        TForm1 *form = makeForm(kManyRows);
        QVERIFY(form);
        ResultView *view = form->ResultPane;
        QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->MessageMemo->scheme() != MessagePanel::Scheme::Initial, kGenerous);
        QVERIFY2(form->MessageMemo->scheme() == MessagePanel::Scheme::Success, qPrintable(panelText(form)));
        QVERIFY(form->statementRunner()->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(form->QRY->recordCount() > AdsQuery::FirstPageRows, kGenerous);
        QVERIFY2(form->QRY->isFetching(), qPrintable(panelText(form)));

        QTest::keyClick(form->DBAdvGlowNavigator1, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!form->statementRunner()->isRunning(), kGenerous);
        QCOMPARE(form->MessageMemo->scheme(), MessagePanel::Scheme::Failure);
        QCOMPARE(panelText(form), StatementRunner::cancelledText());
        QCOMPARE(m_fixture->sounds.played(), (QStringList{QStringLiteral("OK"), QStringLiteral("ERROR")}));

        // The rows so far stay on show, in order, and nobody takes them for the whole result.
        const int rows = form->QRY->recordCount();
        QVERIFY(form->QRY->isActive());
        QVERIFY(!form->QRY->isFetching());
        QVERIFY(!form->QRY->isComplete());
        QCOMPARE(form->DS_QryErgebnis->dataSet(), form->QRY);
        QTRY_COMPARE(view->DBGrid1->model()->rowCount(), rows);
        QCOMPARE(form->QRY->value(rows - 1, 0).toInt(), rows);
        QCOMPARE(view->LMDDBInformationLabel2->text(),
                 QStringLiteral("von insgesamt\t\t") + QString::number(rows) + ResultView::incompleteSuffix());
        // The last row is the last one there is: no fetch starts again behind the stop.
        QTest::mouseClick(view->NavKarteiLast, Qt::LeftButton);
        QCOMPARE(form->QRY->recordCount(), rows);
        QCOMPARE(form->QRY->recordNumber(), rows);

        // The next complete result is complete again.
        QVERIFY(form->Tbl_SQLDatenbank->seek(QStringLiteral("Kurz")));
        QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form->statementRunner()->isRunning(), kGenerous);
        QVERIFY(form->QRY->isComplete());
        QCOMPARE(view->LMDDBInformationLabel2->text(), QStringLiteral("von insgesamt\t\t1"));
    }
};

QTEST_MAIN(TestRunCancel)
#include "tst_runcancel.moc"
