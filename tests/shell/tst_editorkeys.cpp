// Keys in the SQL editor inside the whole window, with a live result in the grid beside it: the
// editor keeps the focus and the text, and nothing typed reaches the grid or the database.

#include "FrmlMain.h"

#include "DBAdvMemo.h"
#include "DataSource.h"
#include "MessagePanel.h"
#include "FormFixture.h"
#include "ResultView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {

// Types text with characters beyond ASCII, which QTest::keyClicks cannot send.
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

// Keys go where a user's keys go: to the widget that has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

QStringList gridCells(const QAbstractItemModel *model)
{
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
    return cells;
}

} // namespace

class TestEditorKeys : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture> m_fixture;

    // The statement's second line is indented by four blanks; its result (table T) fills the grid.
    TForm1 *makeForm()
    {
        m_fixture = std::make_unique<FormFixture>();
        SuiteFixture &suite = m_fixture->suite();
        if (!suite.isValid()
            || !suite.execBusiness({QStringLiteral("CREATE TABLE T (A INTEGER, B VARCHAR(10))"),
                                    QStringLiteral("INSERT INTO T VALUES (1, 'x')"),
                                    QStringLiteral("INSERT INTO T VALUES (2, 'y')")})
            || !suite.addStatements({{QStringLiteral("Query"), QStringLiteral("VERKAUF"),
                                      "SELECT A, B\r\n    FROM T ORDER BY A\r\n"}}))
            return nullptr;
        m_fixture->create();
        return m_fixture->showActive() ? m_fixture->form() : nullptr;
    }

    // Table T as the database holds it, read on a connection of its own.
    QStringList storedRows() const
    {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editorkeys-check"));
            db.setDatabaseName(m_fixture->suite().root() + QStringLiteral("/DATEN/lib.sqlite"));
            if (db.open()) {
                QSqlQuery q(QStringLiteral("SELECT A, B FROM T ORDER BY A"), db);
                while (q.next())
                    rows << q.value(0).toString() + u'|' + q.value(1).toString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("editorkeys-check"));
        return rows;
    }

    static void clickIntoEditor(TForm1 &form)
    {
        QTest::mouseClick(form.DBAdvMemo1->viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    }

private slots:
    void cleanup() { m_fixture.reset(); }

    // The caret stands after the second line's indentation when the key is pressed; then "x" and
    // Enter are typed. `line` is the second line as it is left.
    void tabKeysStayInTheEditor_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("line");
        QTest::newRow("tab: under the next word above") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "       x";
        QTest::newRow("shift+tab unindents") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << "x";
        QTest::newRow("backtab unindents") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "x";
        QTest::newRow("ctrl+tab leaves the text") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "    x";
        QTest::newRow("ctrl+backtab leaves the text")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << "    x";
    }
    void tabKeysStayInTheEditor()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, line);
        auto form = makeForm();
        QVERIFY(form);
        QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
        const QAbstractItemModel *grid = form->ResultPane->DBGrid1->model();
        QTRY_COMPARE(grid->rowCount(), 2);
        const QStringList cells = gridCells(grid);
        const QStringList rows = storedRows();
        QCOMPARE(rows, (QStringList{"1|x", "2|y"}));

        clickIntoEditor(*form);
        QCOMPARE(QApplication::focusWidget(), form->DBAdvMemo1);
        form->DBAdvMemo1->setCursorPosition(1, 4);
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        press(Qt::Key_X);
        press(Qt::Key_Return);

        QCOMPARE(storedRows(), rows);
        QCOMPARE(gridCells(grid), cells);
        QCOMPARE(QApplication::focusWidget(), form->DBAdvMemo1);
        QCOMPARE(form->DBAdvMemo1->textLines().value(1), line);
    }

    // Characters Windows-1252 cannot hold are named in the message panel as they are typed,
    // in the SQL text and in the label, before anything is stored.
    void unstorableCharactersAreNamedInTheMessagePanel()
    {
        auto form = makeForm();
        QVERIFY(form);
        clickIntoEditor(*form);
        typeText(QApplication::focusWidget(), QStringLiteral("Łódź ≤ "));
        QTest::mouseClick(form->EditBezeichnung, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form->EditBezeichnung);
        typeText(form->EditBezeichnung, QStringLiteral("≤≤"));

        const QStringList lines = form->MessageMemo->lines();
        QCOMPARE(lines.filter(QStringLiteral("SQL-Text: ")).size(), 3);
        QVERIFY2(lines.contains(QStringLiteral("SQL-Text: \"Ł\" – nicht in Windows-1252 darstellbar, "
                                               "wird als \"?\" gespeichert.")),
                 qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.filter(QStringLiteral("SQL-Text: \"ź\"")).size(), 1);
        QCOMPARE(lines.filter(QStringLiteral("Bezeichnung: \"≤\"")).size(), 1);
        QVERIFY(form->DBAdvMemo1->text().contains(QStringLiteral("Łódź ≤")));
        QCOMPARE(form->DBAdvMemo1->unstorableRanges().size(), 3);
    }
};

QTEST_MAIN(TestEditorKeys)
#include "tst_editorkeys.moc"
