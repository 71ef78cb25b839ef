// The SQL highlighting scheme in a real QsciScintilla: styles at byte positions, an open "/*"
// carried across lines and edits, the look of each style, and the auto-completion list.

#include "SqlStyler.h"

#include <Qsci/qsciscintilla.h>

#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// One letter per byte of the document, so a row reads like the text it styles.
QString styleLetters(const QsciScintilla &editor)
{
    // The style number indexes the letters, and a style outside 0 to 6 shows as a question mark.
    static const char letters[] = "DKQSTCN";
    // The length is in bytes and styles are read byte by byte, so a two-byte character gives two
    // letters.
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QString s;
    for (long pos = 0; pos < length; ++pos) {
        const long style = editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos));
        s += (style >= 0 && style < 7) ? QChar::fromLatin1(letters[style]) : u'?';
    }
    return s;
}

QString lineLetters(const QsciScintilla &editor, int line)
{
    // Both ends are byte positions and styleLetters has one letter per byte, so they index it
    // directly; the line end position stops before the line break.
    const long from = editor.positionFromLineIndex(line, 0);
    const long to = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    return styleLetters(editor).mid(from, to - from);
}

// Scintilla reports colours with red in the low byte and blue in the high one: QColor(0x0000FF),
// pure blue, becomes 0xFF0000.
long bgr(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

} // namespace

class TestStyler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stylesAfterRecolor_data();
    void stylesAfterRecolor();
    void editsOpenAndCloseComments();
    void partialRestyleReadsTheCarriedState();
    void typingInAShownEditorRestylesWhatFollows();
    void look_data();
    void look();
    void followsTheControlFont_data();
    void followsTheControlFont();
    void identityAndElementStyles();
    void completionList();
};

void TestStyler::stylesAfterRecolor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("key words, quotes, double hyphen")
        << "Select 'from' -- x" << "KKKKKKSTTTTTTSSSSD";
    QTest::newRow("comment across lines") << "a /* b\nc */ in" << "DSCCCCDCCCCSKK";
    // CR and LF take one byte each, and the comment started by "//" ends at the line end.
    QTest::newRow("CR LF and line comment") << "x // y\r\n12" << "DSCCCCDDNN";
    // Positions are bytes: each umlaut takes two, and the key word after it must still line up.
    QTest::newRow("umlauts") << "größe in \"ä\"" << "DDDDDDDSKKSQQQQ";
    // A quote left open ends at the line end, so "or" on the next line gets the key word style
    // again.
    QTest::newRow("unclosed quote") << "'ab\nor" << "TTTDKK";
}

void TestStyler::stylesAfterRecolor()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QsciScintilla editor;
    SqlStyler styler;
    editor.setLexer(&styler);
    // recolor() styles the whole document at once, so the result does not wait on painting.
    editor.setText(text);
    editor.recolor();
    QCOMPARE(styleLetters(editor), expected);
}

void TestStyler::editsOpenAndCloseComments()
{
    QsciScintilla editor;
    SqlStyler styler;
    editor.setLexer(&styler);
    editor.setText(u"select a\nfrom b\nwhere c\norder by d"_s);
    editor.recolor();
    QCOMPARE(lineLetters(editor, 2), u"KKKKKSD"_s);

    editor.insertAt(u"/*"_s, 1, 0);
    editor.recolor();
    QCOMPARE(lineLetters(editor, 1), u"CCCCCCCC"_s);
    QCOMPARE(lineLetters(editor, 2), u"CCCCCCC"_s);
    QCOMPARE(lineLetters(editor, 3), u"CCCCCCCCCC"_s);

    editor.insertAt(u"*/"_s, 2, 7); // close it at the end of "where c"
    editor.recolor();
    QCOMPARE(lineLetters(editor, 2), u"CCCCCCCCC"_s);
    QCOMPARE(lineLetters(editor, 3), u"KKKKKSKKSD"_s);

    // Removing the opener gives every line its own colours back.
    editor.setSelection(1, 0, 1, 2);
    editor.removeSelectedText();
    editor.recolor();
    QCOMPARE(lineLetters(editor, 1), u"KKKKSD"_s);
    QCOMPARE(lineLetters(editor, 2), u"KKKKKSDSS"_s);
    QCOMPARE(lineLetters(editor, 3), u"KKKKKSKKSD"_s);
}

void TestStyler::partialRestyleReadsTheCarriedState()
{
    // Scintilla styles lazily, a few lines at a time: a later range must pick up the open comment.
    QsciScintilla editor;
    SqlStyler styler;
    editor.setLexer(&styler);
    editor.setText(u"select a\nfrom b\nwhere c"_s);
    editor.recolor();

    editor.insertAt(u"/*"_s, 0, 7);
    const int line1 = editor.positionFromLineIndex(1, 0);
    const int line2 = editor.positionFromLineIndex(2, 0);
    const int docEnd = int(editor.length());
    editor.recolor(0, line1);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, 0ul), 1L);
    // Each later range reads the state of the line before it and so stays comment.
    editor.recolor(line1, line2);
    editor.recolor(line2, docEnd);
    QCOMPARE(lineLetters(editor, 1), u"CCCCCC"_s);
    QCOMPARE(lineLetters(editor, 2), u"CCCCCCC"_s);
}

void TestStyler::typingInAShownEditorRestylesWhatFollows()
{
    // No recolor(): Scintilla's own painting asks for the lines, on screen now and off screen later.
    QsciScintilla editor;
    SqlStyler styler;
    editor.setLexer(&styler);
    editor.resize(600, 300);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << u"select x from t"_s;
    // 200 identical lines of 15 bytes each.
    editor.setText(lines.join(u'\n'));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QString plain = u"KKKKKKSDSKKKKSD"_s;
    const QString comment(15, u'C');
    QTRY_COMPARE(lineLetters(editor, 3), plain);

    editor.setCursorPosition(1, 0);
    QTest::keyClick(editor.viewport(), '/');
    QTest::keyClick(editor.viewport(), '*');
    QTRY_COMPARE(lineLetters(editor, 3), comment);
    editor.ensureLineVisible(199);
    QTRY_COMPARE(lineLetters(editor, 199), comment);

    editor.setCursorPosition(2, 15);
    QTest::keyClick(editor.viewport(), '*');
    QTest::keyClick(editor.viewport(), '/');
    QTRY_COMPARE(lineLetters(editor, 3), plain);
    editor.ensureLineVisible(199);
    QTRY_COMPARE(lineLetters(editor, 199), plain);
}

void TestStyler::look_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("bold");

    // Colours are given as 0xRRGGBB and compared through bgr.
    QTest::newRow("key words") << int(SqlStyler::KeyWord) << QColor(0x0000FF) << QColor(0xFFFFFF) << true;
    QTest::newRow("double quote") << int(SqlStyler::DoubleQuoted) << QColor(0x008000) << QColor(0xDDFFDD) << false;
    QTest::newRow("symbols") << int(SqlStyler::Symbol) << QColor(0xFF0000) << QColor(0xFFFFFF) << false;
    QTest::newRow("single quote") << int(SqlStyler::SingleQuoted) << QColor(0x008000) << QColor(0xDDFFDD) << false;
    QTest::newRow("comments") << int(SqlStyler::Comment) << QColor(0x000080) << QColor(0xFFFFAE) << true;
    QTest::newRow("numbers") << int(SqlStyler::Number) << QColor(0x000080) << QColor(0xE1F0FF) << true;
    // The control's own colours, set below before the scheme is attached.
    QTest::newRow("default") << int(SqlStyler::Default) << QColor(0x123456) << QColor(0xFEDCBA) << false;
}

void TestStyler::look()
{
    QFETCH(int, style);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(bool, bold);

    QsciScintilla editor;
    // The control's own text and paper colours, set before the lexer, are what the Default style
    // must take.
    editor.setColor(QColor(0x123456));
    editor.setPaper(QColor(0xFEDCBA));
    SqlStyler styler;
    editor.setLexer(&styler);

    // The style number goes as the wParam of each style query.
    const auto s = static_cast<unsigned long>(style);
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, s), bgr(text));
    QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, s), bgr(background));
    // QScintilla hands Qt's font weight over negated.
    QCOMPARE(std::abs(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETWEIGHT, s)) >= QFont::DemiBold, bold);
}

void TestStyler::followsTheControlFont_data()
{
    // 0 sets the editor font before the lexer, 1 changes only the widget font afterwards, and 2
    // hands the font to the styler afterwards.
    QTest::addColumn<int>("how");
    QTest::newRow("editor font set before the scheme") << 0;
    QTest::newRow("widget font changed afterwards") << 1;
    QTest::newRow("control font handed over afterwards") << 2;
}

void TestStyler::followsTheControlFont()
{
    QFETCH(int, how);
    const QFont font(u"DejaVu Sans Mono"_s, 13);
    QsciScintilla editor;
    SqlStyler styler;
    if (how == 0)
        editor.setFont(font);
    editor.setLexer(&styler);
    // Calls the QWidget version directly, skipping QsciScintilla's own setFont, so the styler has
    // to pick up the change from the widget.
    if (how == 1)
        editor.QWidget::setFont(font);
    else if (how == 2)
        styler.setControlFont(font);

    // Only colour, background and bold differ from the control's font.
    for (int s = 0; s < 7; ++s) {
        // All seven styles take size 13.
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, static_cast<unsigned long>(s)), 13L);
        QCOMPARE(styler.font(s).family(), u"DejaVu Sans Mono"_s);
        const long weight = std::abs(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETWEIGHT, static_cast<unsigned long>(s)));
        // Bold is expected only for key words, comments and numbers.
        QCOMPARE(weight >= QFont::DemiBold, s == SqlStyler::KeyWord || s == SqlStyler::Comment || s == SqlStyler::Number);
    }
}

void TestStyler::identityAndElementStyles()
{
    SqlStyler styler;
    QCOMPARE(styler.objectName(), u"AdvSQLMemoStyler1"_s);
    QCOMPARE(QString::fromLatin1(styler.language()), u"SQL"_s);
    QCOMPARE(SqlStyler::schemeName(), u"SQL"_s);
    QCOMPARE(SqlStyler::schemeDescription(), u"SQL"_s);
    QCOMPARE(SqlStyler::fileFilter(), u"SQL Files (*.sql)|*.sql"_s);
    QCOMPARE(SqlStyler::defaultExtension(), u".sql"_s);
    QCOMPARE(SqlStyler::extensions(), u"sql"_s);

    // Four element styles, each name matching the description of its style number.
    QCOMPARE(styler.elementStyleCount(), 4);
    const QStringList names = {u"SQL Standard Default"_s, u"Double Quote"_s, u"Symbols Delimiters"_s, u"Textfelder"_s};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(styler.elementStyle(i).name, names[i]);
        QCOMPARE(styler.description(styler.elementStyle(i).style), names[i]);
    }
    // 96 key words, from "add" to "year".
    QCOMPARE(styler.keyWordCount(), 96);
    QCOMPARE(styler.keyWord(0), u"add"_s);
    QCOMPARE(styler.keyWord(95), u"year"_s);
    // Style 7 lies past the seven styles, so it has no description.
    QVERIFY(styler.description(7).isEmpty());
}

void TestStyler::completionList()
{
    SqlStyler styler;
    QSignalSpy changed(&styler, &SqlStyler::autoCompletionListChanged);
    // The base list has 97 entries, with "select" once.
    QCOMPARE(styler.autoCompletionList().size(), 97);
    QCOMPARE(styler.autoCompletionList().count(u"select"_s), 1);

    // Appends all 96 key words after the base list in key word order, so the list grows to 193
    // with "select" twice.
    styler.appendKeyWordsToAutoCompletion();
    const QStringList list = styler.autoCompletionList();
    QCOMPARE(list.size(), 193);
    QCOMPARE(list.count(u"select"_s), 2);
    QCOMPARE(list.at(0), u"absolute"_s);
    QCOMPARE(list.at(96), u"xor"_s);
    // Index 97 is the first appended key word, "add", the same as keyWord(0).
    QCOMPARE(list.at(97), u"add"_s);
    QCOMPARE(list.at(192), u"year"_s);
    QCOMPARE(list.indexOf(u"select"_s), 76);
    // "select" is key word 74, so its second copy sits at 97 + 74 = 171.
    QCOMPARE(list.lastIndexOf(u"select"_s), 97 + 74);

    styler.appendAutoCompletionWord(u"mytable"_s);
    QCOMPARE(styler.autoCompletionList().last(), u"mytable"_s);
    // One change signal for each of the two appends.
    QCOMPARE(changed.count(), 2);
}

QTEST_MAIN(TestStyler)
#include "tst_styler.moc"
