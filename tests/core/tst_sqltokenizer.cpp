// The SQL tokenizer: which element colours each run of a line, and what an open "/*" carries over.

#include "SqlTokenizer.h"

#include <QtTest>

#include <set>

using namespace Qt::StringLiterals;
using SqlTokenizer::Element;
using SqlTokenizer::LineState;

namespace {

// One letter per element keeps the expected runs of a row short; '?' shows up only for a value
// outside the switch.
QChar letterOf(Element e)
{
    switch (e) {
    case Element::Default: return u'D';
    case Element::KeyWord: return u'K';
    case Element::DoubleQuoted: return u'Q';
    case Element::Symbol: return u'S';
    case Element::SingleQuoted: return u'T';
    case Element::Comment: return u'C';
    case Element::Number: return u'N';
    }
    return u'?';
}

// "K(select)S( )T('from')": each run as its element's letter and its text, so a table row reads like the line.
QString render(QStringView text, const QList<SqlTokenizer::Run> &runs)
{
    QString s;
    for (const SqlTokenizer::Run &r : runs) {
        s += letterOf(r.element);
        s += u'(';
        s += text.sliced(r.start, r.length);
        s += u')';
    }
    return s;
}

} // namespace

class TestSqlTokenizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runs_data();
    void runs();
    void lineStateCarriesOverLines();
    void scanLineStopsAfterTheLineBreak();
    void byteRunsCountBytes();
    void lists();
};

// Each row holds a line, the state it starts in, its runs in render's notation and the state it
// ends in; states travel in int columns and are cast back in runs().
void TestSqlTokenizer::runs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stateIn");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("stateOut");

    const int N = int(LineState::Normal);
    const int B = int(LineState::InBlockComment);

    QTest::newRow("upper-case key word") << "SELECT" << N << "K(SELECT)" << N;
    QTest::newRow("lower-case key word") << "select" << N << "K(select)" << N;
    QTest::newRow("mixed-case key word") << "Select" << N << "K(Select)" << N;
    // Key words match in any case, but only as whole words.
    QTest::newRow("key word inside a longer word") << "selection xselect" << N << "D(selection)S( )D(xselect)" << N;
    QTest::newRow("longest key word and one past it")
        << "TRANSACTION transactions" << N << "K(TRANSACTION)S( )D(transactions)" << N;
    // Digits and underscores join a word, so a key word with either attached is a plain
    // identifier.
    QTest::newRow("key word with digit or underscore") << "select1 _from" << N << "D(select1)S( )D(_from)" << N;
    // Neighbouring spaces and symbols merge into one symbol run, as in "S( * )".
    QTest::newRow("statement") << "select * from t1 where a=1;"
                               << N << "K(select)S( * )K(from)S( )D(t1)S( )K(where)S( )D(a)S(=)N(1)S(;)" << N;
    QTest::newRow("double hyphen is two symbols, not a comment")
        << "select 'from' -- x" << N << "K(select)S( )T('from')S( -- )D(x)" << N;
    QTest::newRow("line comment to the end") << "a // select 'x' /*" << N << "D(a)S( )C(// select 'x' /*)" << N;
    // A line comment ends before the break, and the break itself is a default run.
    QTest::newRow("line comment stops at the line break")
        << "// x\nfrom" << N << "C(// x)D(\n)K(from)" << N;
    QTest::newRow("block comment within a line") << "a/* in */b" << N << "D(a)C(/* in */)D(b)" << N;
    // A block comment still open at the end makes the line end in InBlockComment, which the next
    // line must be given.
    QTest::newRow("block comment opens") << "select /* from" << N << "K(select)S( )C(/* from)" << B;
    QTest::newRow("slash star slash does not close") << "/*/ x" << N << "C(/*/ x)" << B;
    QTest::newRow("inside a carried comment") << "still select" << B << "C(still select)" << B;
    QTest::newRow("carried comment closes") << "done */ from" << B << "C(done */)S( )K(from)" << N;
    QTest::newRow("carried comment closes at once") << "*/x" << B << "C(*/)D(x)" << N;
    // Inside one string a CR LF splits the comment into two comment runs with a default run
    // between them, and the comment closes on the second line.
    QTest::newRow("block comment across lines")
        << "/* a\r\nb */ in" << N << "C(/* a)D(\r\n)C(b */)S( )K(in)" << N;
    QTest::newRow("double quotes hide key words") << "\"select\" from" << N << "Q(\"select\")S( )K(from)" << N;
    QTest::newRow("other quote inside quotes") << "'it\"s' \"a'b\"" << N << "T('it\"s')S( )Q(\"a'b\")" << N;
    QTest::newRow("comment markers inside quotes") << "'//x' '/*'" << N << "T('//x')S( )T('/*')" << N;
    QTest::newRow("doubled quote stays one text") << "'it''s'" << N << "T('it''s')" << N;
    // Unlike a block comment, an unclosed quote never carries over: the state stays Normal.
    QTest::newRow("unclosed quote runs to the line end only")
        << "a = 'abc from\nselect" << N << "D(a)S( = )T('abc from)D(\n)K(select)" << N;
    // Decimal points, signed exponents and hexadecimal prefixes all stay inside one number run.
    QTest::newRow("numbers") << "1 2.5 1e10 2.5E-3 0x1F" << N
                             << "N(1)S( )N(2.5)S( )N(1e10)S( )N(2.5E-3)S( )N(0x1F)" << N;
    // A number running into letters becomes one identifier, and "1e" without exponent digits is no
    // number.
    QTest::newRow("digits glued to letters are identifiers") << "t1 1st 9abc 1e" << N
                                                            << "D(t1)S( )D(1st)S( )D(9abc)S( )D(1e)" << N;
    // A dot without a following digit ends the number, and a minus before digits is a symbol, not
    // a sign.
    QTest::newRow("number then dot") << "1.x -5" << N << "N(1)S(.)D(x)S( -)N(5)" << N;
    QTest::newRow("every symbol") << ",;:.(){}[]=-*/^%<>#+ " << N << "S(,;:.(){}[]=-*/^%<>#+ )" << N;
    // Characters outside the symbol set, the tab among them, fall into default runs, while the
    // space counts as a symbol.
    QTest::newRow("characters outside the symbol set") << "!?|&@~\t" << N << "D(!?|&@~\t)" << N;
    QTest::newRow("division is a symbol") << "a/b" << N << "D(a)S(/)D(b)" << N;
    // Letters with umlauts belong to identifiers, so "selectä" is not the key word select.
    QTest::newRow("umlauts in identifiers")
        << "select größe from tabelle_ä, selectä" << N
        << "K(select)S( )D(größe)S( )K(from)S( )D(tabelle_ä)S(, )D(selectä)" << N;
    // A character outside the Basic Multilingual Plane, two UTF-16 units, stays whole inside the
    // comment run.
    QTest::newRow("non-BMP character in a comment") << "// 😀 x\nin" << N << "C(// 😀 x)D(\n)K(in)" << N;
    QTest::newRow("empty line") << "" << N << "" << N;
    // An empty line hands an open comment on unchanged.
    QTest::newRow("empty line keeps an open comment") << "" << B << "" << B;
}

void TestSqlTokenizer::runs()
{
    QFETCH(QString, text);
    QFETCH(int, stateIn);
    QFETCH(QString, expected);
    QFETCH(int, stateOut);

    LineState out = LineState::Normal;
    const QList<SqlTokenizer::Run> runs = SqlTokenizer::lineRuns(text, LineState(stateIn), &out);
    QCOMPARE(render(text, runs), expected);
    QCOMPARE(int(out), stateOut);
}

void TestSqlTokenizer::lineStateCarriesOverLines()
{
    // Line by line, as an editor styles them: the state of each line feeds the next.
    const QStringList lines = {u"select a /* note"_s, u"select 'x'"_s, u"end */ from t"_s, u"where"_s};
    const QStringList expected = {u"K(select)S( )D(a)S( )C(/* note)"_s, u"C(select 'x')"_s,
                                  u"C(end */)S( )K(from)S( )D(t)"_s, u"K(where)"_s};
    LineState state = LineState::Normal;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The same variable is both input and output, so each line's end state feeds the next
        // line.
        const QList<SqlTokenizer::Run> runs = SqlTokenizer::lineRuns(lines[i], state, &state);
        QCOMPARE(render(lines[i], runs), expected[i]);
    }
    QCOMPARE(state, LineState::Normal);
}

void TestSqlTokenizer::scanLineStopsAfterTheLineBreak()
{
    // scanLine writes one style byte per input byte and handles only the first line of what it is
    // given.
    const QByteArray text = "/* a\r\nb */\nc";
    // The fill value marks bytes that scanLine has not written.
    QByteArray styles(text.size(), '\x7f');
    qsizetype consumed = 0;
    auto *out = reinterpret_cast<unsigned char *>(styles.data());

    LineState state = SqlTokenizer::scanLine(text.constData(), text.size(), LineState::Normal, out, &consumed);
    QCOMPARE(consumed, 6); // "/* a" plus CR LF
    QCOMPARE(state, LineState::InBlockComment);
    // CR and LF receive the same style, different from that of the comment text.
    QCOMPARE(styles.left(6), QByteArray("\5\5\5\5\0\0", 6));
    QCOMPARE(styles.at(6), '\x7f'); // nothing written past the line

    state = SqlTokenizer::scanLine(text.constData() + 6, text.size() - 6, state, out + 6, &consumed);
    QCOMPARE(consumed, 5);
    QCOMPARE(state, LineState::Normal);

    // A last line without a break is consumed to its end.
    state = SqlTokenizer::scanLine(text.constData() + 11, 1, state, out + 11, &consumed);
    QCOMPARE(consumed, 1);
    QCOMPARE(styles.at(11), '\0');
}

void TestSqlTokenizer::byteRunsCountBytes()
{
    // Editors address text in UTF-8 bytes: "ä" takes two of them.
    const QByteArray text = QStringLiteral("ä in").toUtf8();
    // Offsets count UTF-8 bytes, so the two-byte "ä" run covers bytes 0 and 1 and the key word
    // starts at byte 3.
    const QList<SqlTokenizer::Run> runs = SqlTokenizer::byteRuns(text.constData(), text.size(), LineState::Normal);
    const QList<SqlTokenizer::Run> expected = {{0, 2, Element::Default}, {2, 1, Element::Symbol}, {3, 2, Element::KeyWord}};
    QCOMPARE(runs, expected);
}

void TestSqlTokenizer::lists()
{
    const QStringList keyWords = SqlTokenizer::keyWordList();
    // Size, first, last and one middle entry pin down the list's contents and order.
    QCOMPARE(keyWords.size(), 96);
    QCOMPARE(keyWords.first(), u"add"_s);
    QCOMPARE(keyWords.at(74), u"select"_s);
    QCOMPARE(keyWords.last(), u"year"_s);
    for (const QString &w : keyWords) {
        // isKeyWord takes a UTF-8 std::string and must accept each listed word in lower and upper
        // case, but not with a letter appended.
        QVERIFY2(SqlTokenizer::isKeyWord(w.toStdString()), qPrintable(w));
        QVERIFY2(SqlTokenizer::isKeyWord(w.toUpper().toStdString()), qPrintable(w));
        QVERIFY2(!SqlTokenizer::isKeyWord((w + u'x').toStdString()), qPrintable(w));
    }
    QVERIFY(!SqlTokenizer::isKeyWord("selection"));
    // The empty string is no key word.
    QVERIFY(!SqlTokenizer::isKeyWord(""));

    const QStringList completion = SqlTokenizer::completionWordList();
    QCOMPARE(completion.size(), 97);
    QCOMPARE(completion.first(), u"absolute"_s);
    QCOMPARE(completion.last(), u"xor"_s);

    // Both lists are sorted and free of duplicates, and exactly 26 words stand in both.
    const std::set<QString> keySet(keyWords.begin(), keyWords.end());
    const std::set<QString> completionSet(completion.begin(), completion.end());
    // A set as large as its list rules out duplicates; is_sorted below compares with QString's
    // operator<, that is by UTF-16 code units.
    QCOMPARE(qsizetype(keySet.size()), keyWords.size());
    QCOMPARE(qsizetype(completionSet.size()), completion.size());
    QVERIFY(std::is_sorted(keyWords.begin(), keyWords.end()));
    QVERIFY(std::is_sorted(completion.begin(), completion.end()));
    int shared = 0;
    // count on a set is 0 or 1, so the sum is the number of completion words that are also key
    // words.
    for (const QString &w : completion)
        shared += int(keySet.count(w));
    QCOMPARE(shared, 26);
}

QTEST_GUILESS_MAIN(TestSqlTokenizer)
#include "tst_sqltokenizer.moc"
