// The visible text of RTF descriptions, which the full-text search matches: what a user reads
// must hit, what only the file format holds (control words, fonts, colours) must not.

#include "DescriptionText.h"

#include <QtTest>

namespace {

// A description as the description editor writes it: font and colour tables, a style sheet and
// an optional destination around one paragraph.
QByteArray document(const QByteArray &body)
{
    // Everything before the body sits in groups or control words that are not visible. The closing
    // \par is what puts the trailing "\n" into each expected text, while the "\r\n" before the
    // final brace is only source whitespace.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
           "{\\colortbl ;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
           "{\\*\\generator Riched20 10.0;}\\viewkind4\\uc1\\pard\\f0\\fs20 "
           + body + "\\par\r\n}";
}

} // namespace

class TestDescriptionText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs raw description bytes with the exact text a reader would see.
    void visibleText_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("visible");
        QTest::newRow("plain paragraph") << document("Kunden je Monat") << QStringLiteral("Kunden je Monat\n");
        QTest::newRow("code page escape") << document("\\'dcbersicht") << QStringLiteral("Übersicht\n");
        QTest::newRow("unicode with fallback") << document("Stra\\u223?e \\u8364\\'80") << QStringLiteral("Straße €\n");
        QTest::newRow("negative unicode") << document("\\u-3971?") << QString(QChar(char16_t(65536 - 3971))) + u'\n';
        QTest::newRow("two fallback characters") << document("{\\uc2 \\u228\\'61\\'65}x") << QStringLiteral("äx\n");
        // Unescaped bytes outside ASCII are read as Windows-1252 or as UTF-8, and both spellings
        // give the same word.
        QTest::newRow("raw code page bytes") << document("Gr\xf6\xdf" "e") << QStringLiteral("Größe\n");
        QTest::newRow("raw UTF-8 bytes") << document("Gr\xc3\xb6\xc3\x9f" "e") << QStringLiteral("Größe\n");
        QTest::newRow("escaped braces and backslash") << document("a\\{b\\}c\\\\d") << QStringLiteral("a{b}c\\d\n");
        QTest::newRow("formatting inside a word") << document("Kun{\\b de}n") << QStringLiteral("Kunden\n");
        QTest::newRow("source line break is no text") << document("Zei\r\nle") << QStringLiteral("Zeile\n");
        QTest::newRow("unknown optional destination") << document("{\\*\\xyz geheim}sichtbar") << QStringLiteral("sichtbar\n");
        QTest::newRow("field instruction hidden, result shown")
            << document("{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt Link}}") << QStringLiteral("Link\n");
        // Stray closing braces and unclosed groups do not lose text. There is no \par here, so
        // there is no trailing newline.
        QTest::newRow("unbalanced braces") << QByteArray("{\\rtf1 a}}}b{{c") << QStringLiteral("abc");
        // An escape or backslash cut off at the end of the data is dropped, and the text before it
        // is kept.
        QTest::newRow("cut off escape") << QByteArray("{\\rtf1 a\\'e") << QStringLiteral("a");
        QTest::newRow("cut off after backslash") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a");
        // A parameter far beyond any integer range must not disturb the text that follows.
        QTest::newRow("huge parameter") << document("\\fs99999999999999999999 x") << QStringLiteral("x\n");
        // Data without an RTF header is taken as plain text in either encoding.
        QTest::newRow("no RTF, code page") << QByteArray("Gr\xf6\xdf" "e") << QStringLiteral("Größe");
        QTest::newRow("no RTF, UTF-8") << QByteArray("Gr\xc3\xb6\xc3\x9f" "e") << QStringLiteral("Größe");
    }

    void visibleText()
    {
        QFETCH(QByteArray, description);
        QFETCH(QString, visible);
        QCOMPARE(DescriptionText::visibleText(description), visible);
    }

    // Words of the file format never hit; the visible words do, letter case ignored.
    void contains_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("hit");
        QTest::newRow("control word par") << QStringLiteral("par") << false;
        QTest::newRow("control word ansi") << QStringLiteral("ansi") << false;
        QTest::newRow("font name") << QStringLiteral("Arial") << false;
        QTest::newRow("colour table") << QStringLiteral("red255") << false;
        QTest::newRow("generator") << QStringLiteral("Riched") << false;
        QTest::newRow("escaped umlaut") << QStringLiteral("übersicht") << true;
        // Case is ignored per character only: ß does not expand to SS, so the upper-case spelling
        // misses.
        QTest::newRow("unicode sharp s") << QStringLiteral("STRASSE") << false; // ß is no "SS"
        QTest::newRow("unicode sharp s as is") << QStringLiteral("straße") << true;
        QTest::newRow("euro") << QStringLiteral("€") << true;
        QTest::newRow("across formatting") << QStringLiteral("Kunden") << true;
    }

    void contains()
    {
        QFETCH(QString, term);
        QFETCH(bool, hit);
        const QByteArray description = document("\\'dcbersicht der {\\b Kun}den, Stra\\u223?e \\u8364?");
        QCOMPARE(DescriptionText::contains(description, term), hit);
    }
};

QTEST_MAIN(TestDescriptionText)
#include "tst_descriptiontext.moc"
