#include "SqlDialect.h"

#include <QtTest>

class TestSqlDialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertLineComments_data();
    void convertLineComments();
    void blankOrCommentOnly_data();
    void blankOrCommentOnly();
};

void TestSqlDialect::convertLineComments_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    QTest::newRow("remark after a statement")
        << "select 1 // the answer" << "select 1 -- the answer";
    QTest::newRow("whole line") << "// first\nselect 1" << "-- first\nselect 1";
    QTest::newRow("every line, CR LF kept")
        << "select a, // one\r\n b // two\r\nfrom t"
        << "select a, -- one\r\n b -- two\r\nfrom t";
    QTest::newRow("URL in a string")
        << "select 'http://example.org/x' from t // src"
        << "select 'http://example.org/x' from t -- src";
    QTest::newRow("double-quoted name") << "select \"a//b\" from t" << "select \"a//b\" from t";
    QTest::newRow("doubled quote inside a string")
        << "select 'it''s // not' // yes" << "select 'it''s // not' -- yes";
    QTest::newRow("inside a block comment")
        << "/* keep // this */ select 1" << "/* keep // this */ select 1";
    QTest::newRow("block comment over lines")
        << "/* a\n // b\n*/ select 1 // c" << "/* a\n // b\n*/ select 1 -- c";
    QTest::newRow("inside a dash comment") << "select 1 -- a // b" << "select 1 -- a // b";
    QTest::newRow("quote inside the remark does not open a string")
        << "select 1 // don't\nselect '//'" << "select 1 -- don't\nselect '//'";
    QTest::newRow("block opener inside the remark")
        << "select 1 // /* not a block\nselect 2 // x" << "select 1 -- /* not a block\nselect 2 -- x";
    QTest::newRow("dollar-quoted body")
        << "create function f() returns int as $$ select 1 // x $$ language sql"
        << "create function f() returns int as $$ select 1 // x $$ language sql";
    QTest::newRow("tagged dollar quote")
        << "select $q$ a // b $q$ // c" << "select $q$ a // b $q$ -- c";
    QTest::newRow("parameter is no dollar quote") << "select $1 // c" << "select $1 -- c";
    QTest::newRow("escaped quote in E-string")
        << "select E'a\\' // b' // c" << "select E'a\\' // b' -- c";
    QTest::newRow("unclosed string runs to the end")
        << "select 'abc // d\n // e" << "select 'abc // d\n // e";
    QTest::newRow("single slash is division") << "select 4 / 2 // c" << "select 4 / 2 -- c";
    QTest::newRow("umlauts kept") << "select 'Größe' // Maß" << "select 'Größe' -- Maß";
    QTest::newRow("empty") << "" << "";
}

void TestSqlDialect::convertLineComments()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(SqlDialect::convertLineComments(sql), expected);
}

void TestSqlDialect::blankOrCommentOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("blank");

    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks and breaks") << "  \r\n\t " << true;
    QTest::newRow("all kinds of comments") << "// a\n-- b\n/* c\n d */ ;" << true;
    QTest::newRow("statement after comment") << "// a\nselect 1" << false;
    QTest::newRow("string only") << "'x'" << false;
    QTest::newRow("unclosed block comment") << "/* select 1" << true;
}

void TestSqlDialect::blankOrCommentOnly()
{
    QFETCH(QString, sql);
    QFETCH(bool, blank);
    QCOMPARE(SqlDialect::isBlankOrCommentOnly(sql), blank);
}

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
