/*
 * Checks how SqlDialect turns editor SQL into the text sent to the engine: a "//" remark outside
 * strings, quoted names, comments and dollar quotes becomes "--", a line holding nothing but a
 * remark is dropped, and all other text passes unchanged. Each engineText case is rerun through
 * mappedEngineText, whose origin list must lead every engine character back to its place in the
 * statement. The Brackets argument decides whether square brackets quote names or are plain code.
 * Text with nothing to run yields the nothingToRunText error, and isBlankOrCommentOnly is checked
 * on its own.
 */
#include "SqlDialect.h"

#include <QtTest>

class TestSqlDialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineText_data();
    void engineText();
    void nothingToRun();
    void blankOrCommentOnly_data();
    void blankOrCommentOnly();
};

using Brackets = SqlDialect::Brackets;

void TestSqlDialect::engineText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Brackets>("brackets");

    QTest::newRow("remark after a statement")
        << "select 1 // the answer" << "select 1 -- the answer" << Brackets::QuoteNames;
    // A line holding only a remark disappears together with its line break.
    QTest::newRow("whole line") << "// first\nselect 1" << "select 1" << Brackets::QuoteNames;
    // Here "//" becomes " --": without the space, "5---" would start a dash comment at the minus
    // and drop it from the expression.
    QTest::newRow("remark right after a minus keeps the minus")
        << "SELECT 5-// minus\n3" << "SELECT 5- -- minus\n3" << Brackets::Code;
    QTest::newRow("comment lines, indented, and a remark after text")
        << "// alle Kunden\r\n   \t// noch eine Zeile\r\n  SELECT * FROM k // mit Bemerkung"
        << "  SELECT * FROM k -- mit Bemerkung" << Brackets::QuoteNames;
    // Control characters before "//" count as blank, so the line is still a remark-only line.
    QTest::newRow("control characters before //") << "\x01\x1f//x\nSELECT 2" << "SELECT 2" << Brackets::QuoteNames;
    // A lone CR ends a line too; the remark-only last line goes and the CR before it stays.
    QTest::newRow("comment line at the end, CR breaks") << "SELECT 1\r// x" << "SELECT 1\r" << Brackets::QuoteNames;
    QTest::newRow("blank lines stay untrimmed") << "SELECT 1\n   \nFROM t" << "SELECT 1\n   \nFROM t" << Brackets::QuoteNames;
    // Dash and block comments are standard SQL and pass through unchanged.
    QTest::newRow("other comments go to the engine")
        << "-- minus\n/* block */\nSELECT 1" << "-- minus\n/* block */\nSELECT 1" << Brackets::QuoteNames;
    QTest::newRow("a // line inside a string is data")
        << "select 'a\r\n// b' // c" << "select 'a\r\n// b' -- c" << Brackets::QuoteNames;
    QTest::newRow("a // line inside a block comment stays")
        << "/* a\n// b */ select 1" << "/* a\n// b */ select 1" << Brackets::QuoteNames;
    QTest::newRow("every line, CR LF kept")
        << "select a, // one\r\n b // two\r\nfrom t"
        << "select a, -- one\r\n b -- two\r\nfrom t" << Brackets::QuoteNames;
    QTest::newRow("URL in a string")
        << "select 'http://example.org/x' from t // src"
        << "select 'http://example.org/x' from t -- src" << Brackets::QuoteNames;
    QTest::newRow("double-quoted name") << "select \"a//b\" from t" << "select \"a//b\" from t" << Brackets::QuoteNames;
    QTest::newRow("doubled quote inside a string")
        << "select 'it''s // not' // yes" << "select 'it''s // not' -- yes" << Brackets::QuoteNames;
    QTest::newRow("inside a block comment")
        << "/* keep // this */ select 1" << "/* keep // this */ select 1" << Brackets::QuoteNames;
    QTest::newRow("block comment over lines")
        << "/* a\n // b\n*/ select 1 // c" << "/* a\n // b\n*/ select 1 -- c" << Brackets::QuoteNames;
    QTest::newRow("inside a dash comment") << "select 1 -- a // b" << "select 1 -- a // b" << Brackets::QuoteNames;
    QTest::newRow("quote inside the remark does not open a string")
        << "select 1 // don't\nselect '//'" << "select 1 -- don't\nselect '//'" << Brackets::QuoteNames;
    QTest::newRow("block opener inside the remark")
        << "select 1 // /* not a block\nselect 2 // x" << "select 1 -- /* not a block\nselect 2 -- x" << Brackets::QuoteNames;
    // Inside dollar quotes "//" is data, while "$1" further down opens no quote.
    QTest::newRow("dollar-quoted body")
        << "create function f() returns int as $$ select 1 // x $$ language sql"
        << "create function f() returns int as $$ select 1 // x $$ language sql" << Brackets::QuoteNames;
    QTest::newRow("tagged dollar quote")
        << "select $q$ a // b $q$ // c" << "select $q$ a // b $q$ -- c" << Brackets::QuoteNames;
    QTest::newRow("parameter is no dollar quote") << "select $1 // c" << "select $1 -- c" << Brackets::QuoteNames;
    // In an E-string a backslash escapes the quote, so the string ends only at the second quote.
    QTest::newRow("escaped quote in E-string")
        << "select E'a\\' // b' // c" << "select E'a\\' // b' -- c" << Brackets::QuoteNames;
    // An unclosed string swallows the rest, so nothing after it is rewritten and no error is
    // raised.
    QTest::newRow("unclosed string runs to the end")
        << "select 'abc // d\n // e" << "select 'abc // d\n // e" << Brackets::QuoteNames;
    QTest::newRow("single slash is division") << "select 4 / 2 // c" << "select 4 / 2 -- c" << Brackets::QuoteNames;
    QTest::newRow("umlauts kept") << "select 'Größe' // Maß" << "select 'Größe' -- Maß" << Brackets::QuoteNames;
    // With QuoteNames a bracket quotes a name, so "//" inside it is kept; the two ARRAY rows below
    // give the same text in both modes, and it is rewritten only under Code.
    QTest::newRow("bracketed name on SQLite") << "select [a // b] from t // c" << "select [a // b] from t -- c" << Brackets::QuoteNames;
    QTest::newRow("array on PostgreSQL")
        << "SELECT ARRAY[1, // erstes\n2]" << "SELECT ARRAY[1, -- erstes\n2]" << Brackets::Code;
    QTest::newRow("bracket quoting swallows the same text")
        << "SELECT ARRAY[1, // erstes\n2]" << "SELECT ARRAY[1, // erstes\n2]" << Brackets::QuoteNames;
}

void TestSqlDialect::engineText()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(Brackets, brackets);
    const Result<QString> text = SqlDialect::engineText(sql, brackets);
    QVERIFY2(text.ok(), qPrintable(text.error()));
    QCOMPARE(*text, expected);

    // Every character the engine gets leads back to where it stands in the statement (the "--"
    // of a remark to its "//"), in order, so an error's place can be shown in the editor.
    const Result<SqlDialect::MappedText> mapped = SqlDialect::mappedEngineText(sql, brackets);
    QVERIFY(mapped.ok());
    QCOMPARE(mapped->text, expected);
    // origin holds one entry more than the text, the last being the statement's length, so the end
    // position maps as well.
    QCOMPARE(mapped->origin.size(), expected.size() + 1);
    QCOMPARE(mapped->origin.last(), sql.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const qsizetype at = mapped->origin.at(i);
        QVERIFY(i == 0 || at >= mapped->origin.at(i - 1));
        // Characters of a rewritten remark may point at a slash of its "//", which is why they may
        // differ from the statement's character.
        const bool remark = (expected[i] == u'-' || expected[i] == u' ') && sql[at] == u'/';
        QVERIFY2(sql[at] == expected[i] || remark, qPrintable(QStringLiteral("engine character %1").arg(i)));
    }
}

void TestSqlDialect::nothingToRun()
{
    // Empty text, remark-only lines, a lone semicolon with a dash comment, and NUL and control
    // characters before remarks all leave nothing to run.
    for (const QString &sql : {QString(), QStringLiteral("// a\r\n  // b"), QStringLiteral(" ;\r\n-- c"),
                              QString::fromLatin1("\0\x01 // a\n  // b", 14)}) {
        const Result<QString> text = SqlDialect::engineText(sql, Brackets::Code);
        QVERIFY(!text.ok());
        QCOMPARE(text.error(), SqlDialect::nothingToRunText());
    }
}

void TestSqlDialect::blankOrCommentOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("blank");

    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks and breaks") << "  \r\n\t " << true;
    // A lone semicolon among comments still counts as nothing.
    QTest::newRow("all kinds of comments") << "// a\n-- b\n/* c\n d */ ;" << true;
    QTest::newRow("statement after comment") << "// a\nselect 1" << false;
    QTest::newRow("string only") << "'x'" << false;
    // An unclosed block comment hides everything after it.
    QTest::newRow("unclosed block comment") << "/* select 1" << true;
}

void TestSqlDialect::blankOrCommentOnly()
{
    QFETCH(QString, sql);
    QFETCH(bool, blank);
    QCOMPARE(SqlDialect::isBlankOrCommentOnly(sql, Brackets::QuoteNames), blank);
}

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
