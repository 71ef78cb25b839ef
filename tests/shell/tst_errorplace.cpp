// The place of an engine's error, on SQLite and PostgreSQL, taken back through the comment rewrite
// to the editor: "Zeile n, Spalte m" before the engine's text, the marker on the line, the wavy
// line under the word, and the place scrolled into view.

#include "FrmlMain.h"

#include "CodePage.h"
#include "DBAdvMemo.h"
#include "DBAdvMemoErrorMark.h"
#include "FormFixture.h"
#include "MessagePanel.h"
#include "StatementRunner.h"
#include "StatementTable.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

// Runs every test once per engine row, on SQLite and on PostgreSQL.
class TestErrorPlace : public QObject
{
    Q_OBJECT

private:
    // Kept as a member so that cleanup can drop it even when a failed check has returned from the
    // test early.
    std::unique_ptr<FormFixture> m_fixture;

private Q_SLOTS:
    // Global data rows make each test function run once per engine, and EngineCase::fetchGlobal
    // reads the current row's engine.
    void initTestCase_data()
    {
        EngineCase::addColumn();
        EngineCase::addEngineRows();
    }

    void cleanup() { m_fixture.reset(); }

    void errorIsShownWhereItIs_data()
    {
        // `word` is what the wavy line covers on line `line` (from 0); the place is where it starts,
        // or, with `atEnd`, right behind it.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("unknown column") << "SELECT A, Nix FROM T" << 0 << "Nix" << false;
        QTest::newRow("syntax error at the end") << "SELECT A\r\nFROM\r\n" << 1 << "FROM" << true;
        QTest::newRow("third of several statements")
            << "SELECT 1;\r\nSELECT 2;\r\nSELECT A,\r\n  Nix FROM T" << 3 << "Nix" << false;
        QTest::newRow("after comment lines")
            << "// Kopf\r\n   // eingerückt\r\nSELECT A, Nix FROM T" << 2 << "Nix" << false;
        QTest::newRow("after a remark that became longer")
            << "SELECT 5-// fünf minus\r\nA, Nix FROM T" << 1 << "Nix" << false;
        // Two and three bytes each in UTF-8 (the library keeps its texts in the 8-bit code page).
        QTest::newRow("after multi-byte characters")
            << "SELECT 'Größe €' AS ä, Nix FROM T" << 0 << "Nix" << false;
        QString far;
        for (int i = 0; i < 80; ++i)
            far += QStringLiteral("// Zeile %1\r\n").arg(i);
        QTest::newRow("far down, out of view") << far + QStringLiteral("SELECT Nix FROM T") << 80 << "Nix" << false;
    }

    void errorIsShownWhereItIs()
    {
        QFETCH(QString, sql);
        QFETCH(int, line);
        QFETCH(QString, word);
        QFETCH(bool, atEnd);
        m_fixture = std::make_unique<FormFixture>(EngineCase::fetchGlobal(), true, QStringLiteral("oxnet_errorplace"));
        QVERIFY(m_fixture->suite().isValid());
        QVERIFY(m_fixture->suite().execBusiness({QStringLiteral("CREATE TABLE T (A INTEGER)")}));
        // The statement is stored in the 8-bit code page, as the library keeps its texts.
        QVERIFY(m_fixture->suite().addStatements({{QStringLiteral("Fehler"), QStringLiteral("VERKAUF"), CodePage::fromUnicode(sql)}}));
        TForm1 &form = m_fixture->create();
        QVERIFY(m_fixture->show());
        DBAdvMemo *editor = form.DBAdvMemo1;
        auto *mark = editor->findChild<ErrorMark *>();
        QVERIFY(mark);

        QTest::mouseClick(form.BtnSQLausfuehren, Qt::LeftButton);
        // The run happens on another thread; the test waits up to 20 seconds for it to end.
        QTRY_VERIFY_WITH_TIMEOUT(!form.statementRunner()->isRunning(), 20000);
        QCOMPARE(form.MessageMemo->scheme(), MessagePanel::Scheme::Failure);

        // The text is split on every kind of line break, so the index matches the editor's line
        // numbers.
        const QString lineText = sql.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))).at(line);
        const int wordAt = int(lineText.indexOf(word));
        QVERIFY(wordAt >= 0);
        // Example: the line "FROM" with atEnd gives wordAt 0 and column 4.
        const int column = atEnd ? wordAt + int(word.size()) : wordAt;
        // Users count characters, not bytes.
        const int shown = int(QStringView(lineText).left(column).toUcs4().size()) + 1;
        const QString panel = form.MessageMemo->lines().join(u'\n');
        QVERIFY2(panel.startsWith(StatementRunner::positionPrefix(line + 1, shown)), qPrintable(panel));
        // The panel must hold more than the place alone: the engine's own text must follow it.
        QVERIFY2(panel.size() > StatementRunner::positionPrefix(line + 1, shown).size() + 3, qPrintable(panel));

        QVERIFY(mark->isShown());
        QCOMPARE(mark->line(), line);
        // markersAtLine returns a bit mask, one bit per marker number.
        QVERIFY(editor->markersAtLine(line) & (1 << ErrorMark::Marker));
        const int lineStart = int(editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
        // Scintilla positions count UTF-8 bytes. In "SELECT 'Größe €' AS ä, ", ö and ä add one
        // byte each and € adds two, so Nix starts 4 bytes after its character index.
        const int wordStart = lineStart + int(lineText.left(wordAt).toUtf8().size());
        QCOMPARE(mark->underlineStart(), wordStart);
        // The underline range is in bytes, so it is cut from the UTF-8 text and decoded back to
        // compare with the word.
        QCOMPARE(QString::fromUtf8(editor->text().toUtf8().mid(mark->underlineStart(), mark->underlineLength())), word);
        QVERIFY(editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, ErrorMark::Indicator, wordStart));
        const int first = int(editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
        const int visible = int(editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
        // qMax guards the case where the editor reports no lines on screen.
        QVERIFY2(line >= first && line < first + qMax(1, visible),
                 qPrintable(QStringLiteral("line %1, view %2+%3").arg(line).arg(first).arg(visible)));

        // Typing makes the old place meaningless.
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_X);
        QVERIFY(!mark->isShown());
        QVERIFY(!(editor->markersAtLine(line) & (1 << ErrorMark::Marker)));
        QVERIFY(!editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, ErrorMark::Indicator, wordStart));
    }

    // An engine error without a place (a failing row at run time) shows no place.
    void errorWithoutPlaceShowsNone()
    {
        // Both statements fail only at run time, on the inserted row. On PostgreSQL, A - A is zero
        // and the division fails; on SQLite, abs of the smallest 64-bit integer overflows.
        const QByteArray sql = EngineCase::fetchGlobal() == TestEngine::PostgreSQL
            ? QByteArray("SELECT 1 / (A - A) FROM T")
            : QByteArray("SELECT abs(-9223372036854775807 - 1) FROM T");
        m_fixture = std::make_unique<FormFixture>(EngineCase::fetchGlobal(), true, QStringLiteral("oxnet_errorplace"));
        QVERIFY(m_fixture->suite().isValid());
        QVERIFY(m_fixture->suite().execBusiness({QStringLiteral("CREATE TABLE T (A INTEGER)"),
                                                 QStringLiteral("INSERT INTO T VALUES (1)")}));
        QVERIFY(m_fixture->suite().addStatements({{QStringLiteral("Fehler"), QStringLiteral("VERKAUF"), sql}}));
        TForm1 &form = m_fixture->create();
        QTest::mouseClick(form.BtnSQLausfuehren, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form.statementRunner()->isRunning(), 20000);
        QCOMPARE(form.MessageMemo->scheme(), MessagePanel::Scheme::Failure);
        // Without a place, the panel must not begin with the line-and-column prefix.
        QVERIFY(!form.MessageMemo->lines().join(u'\n').startsWith(QStringLiteral("Zeile ")));
        QVERIFY(!form.DBAdvMemo1->findChild<ErrorMark *>()->isShown());
    }
};

QTEST_MAIN(TestErrorPlace)
#include "tst_errorplace.moc"
