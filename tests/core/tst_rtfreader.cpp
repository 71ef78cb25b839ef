// The description RTF reader: visible text and formatting from rich-edit controls, word processors
// and our own writer; hostile input; the model written and read back unchanged.

#include "RtfReader.h"
#include "RtfWriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

// Tests the RTF reader and writer: plainText and isRtf on inline snippets and plain files, read on
// three fixed samples from different kinds of writers, and write on documents built by hand. Text
// checks cover code pages, Unicode fallbacks, hidden destinations, fields, lists, tables and
// binary data; model checks cover character and paragraph formats, list kinds and levels, tab
// stops and picture sizes. Malformed and randomly mutated input must read without failing, and
// every model read must come back equal after write and read again, with describe giving a
// readable form on failure. Document is registered here so data rows can carry it.
Q_DECLARE_METATYPE(Rtf::Document)

namespace {

// What a Windows rich-edit control writes: demo descriptions look like this.
const QByteArray kRichEdit = QByteArrayLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 \\b \\'dcbersicht\\b0\\par\r\n"
    "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720 "
    "Gutschriften \\cf1 rot\\cf0\\par\r\n"
    "{\\pntext\\f1\\'B7\\tab}Auftr\\'e4ge \\highlight2 gelb\\highlight0\\par\r\n"
    "\\pard\\tx1440\\tqr\\tx2880 Kunde\\tab Umsatz\\par\r\n}\r\n");

// A word processor's file: style sheet, information, revision ids, fields, lists in list tables,
// Unicode with fallbacks, a picture twice (as the shape and as its metafile stand-in).
const QByteArray kWordProcessor = QByteArrayLiteral(
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff31507\\deff0\\stshfdbch31505\\deflang1031"
    "{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
    "{\\f1\\fbidi \\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial{\\*\\falt Helvetica};}"
    "{\\f3\\fbidi \\froman\\fcharset2\\fprq2 Symbol;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}"
    "{\\*\\defchp \\fs22\\lang1031 }{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\f1\\fs22 \\snext0 Normal;}"
    "{\\*\\cs10 \\additive \\ssemihidden Default Paragraph Font;}}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0\\levelfollow0"
    "\\levelstartat1{\\leveltext\\leveltemplateid2\\'01\\u-3913 ?;}{\\levelnumbers;}\\f3\\fi-360\\li720}"
    "{\\listlevel\\levelnfc4\\levelnfcn4{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}{\\listname ;}\\listid100}"
    "{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\levelnfcn0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
    "\\listid200}}"
    "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
    "{\\listoverride\\listid200\\listoverridecount0\\ls2}}"
    "{\\*\\rsidtbl \\rsid1234\\rsid5678}{\\*\\generator Writer 16;}"
    "{\\info{\\title Geheim}{\\author Jemand}{\\creatim\\yr2024\\mo11\\dy18}}"
    "{\\*\\xmlnstbl {\\xmlns1 http://example.invalid}}"
    "\\paperw11906\\paperh16838\\margl1417\\margr1417\\sectd \\linex0\\endnhere\\sectlinegrid360"
    "{\\header \\pard\\plain Kopfzeile\\par}"
    "\\pard\\plain \\ltrpar\\qj \\li0\\ri0\\sb120\\sa240\\sl360\\slmult1\\widctlpar\\f1\\fs22\\lang1031 "
    "{\\rtlch\\fcs1 \\af1 \\ltrch\\fcs0 \\b\\insrsid1234 Fett}{\\rtlch\\fcs1 \\af1 \\ltrch\\fcs0 \\insrsid1234  und "
    "\\ldblquote zitiert\\rdblquote  \\endash  \\u8364\\'80 5 }{\\i\\cf2\\ul kursiv}"
    "{\\field{\\*\\fldinst {\\insrsid1234  HYPERLINK \"http://example.invalid\" }}{\\fldrslt {\\ul\\cf2 Verweis}}}"
    "{\\*\\bkmkstart Marke}{\\*\\bkmkend Marke}\\par "
    "{\\listtext\\pard\\plain \\f3\\fs22 \\loch\\af3 \\'b7\\tab}\\pard\\plain \\fi-360\\li720\\ls1\\ilvl0 "
    "\\f1\\fs22 Punkt eins\\par "
    "{\\listtext\\pard\\plain \\f1 a)\\tab}\\fi-360\\li1440\\ls1\\ilvl1 Unterpunkt\\par "
    "{\\listtext\\pard\\plain 1.\\tab}\\pard\\fi-360\\li720\\ls2 Nummer\\par "
    "\\pard\\plain \\f1\\fs22 {\\*\\shppict{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}}"
    "\\picscalex50\\picscaley50\\piccropl0\\picw100\\pich50\\picwgoal1500\\pichgoal750\\pngblip"
    "{\\*\\blipuid 0123456789abcdef}89504e47}}{\\nonshppict{\\pict\\wmetafile8\\picw100\\pich50 0100090000}}"
    "{\\footnote \\pard Fu\\'dfnote\\par}\\par}");

// A second word processor writes a different dialect: \*-marked user properties, \hich runs.
const QByteArray kOfficeSuite = QByteArrayLiteral(
    "{\\rtf1\\ansi\\deff4\\adeflang1025\r\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}{\\f4\\fswiss\\fprq2\\fcharset0 Liberation Sans;}"
    "{\\f5\\fnil\\fprq2\\fcharset238 DejaVu Sans;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red201\\green33\\blue30;\\red255\\green255\\blue0;}\r\n"
    "{\\stylesheet{\\s0\\snext0\\ql\\widctlpar\\hyphpar0\\ltrpar\\cf0\\dbch\\af6\\langfe2052\\dbch\\af7\\afs24"
    "\\alang1081\\loch\\f4\\hich\\af4\\fs24\\lang1031 Normal;}}\r\n"
    "{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}"
    "{\\info{\\creatim\\yr2024\\mo1\\dy1\\hr0\\min0}{\\*\\company Muster}}"
    "{\\*\\userprops{\\propname Abteilung}\\proptype30{\\staticval Vertrieb}}\\deftab709\r\n"
    "\\viewscale100\r\n{\\*\\pgdsctbl\r\n{\\pgdsc0\\pgdscuse451\\pgwsxn11906\\pghsxn16838\\pgdscnxt0 Default Page Style;}}\r\n"
    "\\formshade{\\*\\pgdscno0}\\paperh16838\\paperw11906\\margl1134\\margr1134\\margt1134\\margb1134"
    "\\sectd\\sbknone\\pgndec\\sftnnar\\saftnnrlc\\sectunlocked1\\pgwsxn11906\\pghsxn16838\\marglsxn1134"
    "\\margrsxn1134\\margtsxn1134\\margbsxn1134\\ftnbj\\ftnstart1\\ftnrstcont\\ftnnar\\aenddoc\\aftnrstcont"
    "\\aftnstart1\\aftnnrlc\\htmautsp\r\n"
    "{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain \\s0\\ql\\widctlpar\\hyphpar0\\ltrpar\\cf0\\dbch\\af6"
    "\\langfe2052\\dbch\\af7\\afs24\\alang1081\\loch\\f4\\hich\\af4\\fs24\\lang1031\\qr\\ri567\\li0\\lin0"
    "\\rin567\\fi0{\\cf2\\loch Gr\\u252\\'fc\\u223\\'dfe}{\\loch  }{\\b\\highlight3\\loch wichtig}\r\n"
    "\\par \\pard\\plain \\s0\\ql\\widctlpar\\cf0\\loch\\f5\\fs24\\lang1031{\\loch \\'8a\\'b9 Gda\\'f1sk}\r\n"
    "\\par }");

// Builds a character format with only a font name and a size in half points (20 is 10 pt); every
// other field keeps its default, so comparing with it also checks that nothing else was set.
Rtf::CharFormat font(const QString &name, int halfPoints)
{
    Rtf::CharFormat f;
    f.font = name;
    f.halfPoints = halfPoints;
    return f;
}

// Builds a paragraph holding the given runs, every paragraph property at its default.
Rtf::Paragraph paragraph(std::initializer_list<Rtf::Run> runs)
{
    Rtf::Paragraph p;
    p.runs = runs;
    return p;
}

// Picture data: a fixed header, 40 zero bytes, then '{', '}' and '\\', bytes RTF gives a meaning,
// so a round trip shows whether such data comes back byte for byte.
QByteArray pngBytes()
{
    QByteArray bytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    bytes.append(QByteArray(40, '\0'));
    bytes.append("{}\\");
    return bytes;
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void visibleText_data();
    void visibleText();
    void plainTextFiles_data();
    void plainTextFiles();
    void demoLibraryDescriptions();
    void richEditFormatting();
    void wordProcessorFormatting();
    void officeSuiteFormatting();
    void pictures();
    void hostileInput_data();
    void hostileInput();
    void randomBytesReadAndRoundTrip();
    void modelRoundTrip_data();
    void modelRoundTrip();
    void otherWritersKeepTextAndFormat_data();
    void otherWritersKeepTextAndFormat();
    void writtenBytes();
};

void TestRtfReader::visibleText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // \'dc is a byte in the document's code page 1252 and shows as the Ü of the expected text.
    QTest::newRow("demo description")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
                      "Monatliche \\'dcbersicht: Rechnungen, Gutschriften und Netto.\\par}")
        << QStringLiteral("Monatliche Übersicht: Rechnungen, Gutschriften und Netto.\n");
    QTest::newRow("unicode with one fallback") << QByteArray("{\\rtf1 a\\u8364?b\\par}") << QStringLiteral("a€b\n");
    // An escaped byte counts as one fallback character, so \'80 is skipped.
    QTest::newRow("fallback as escaped byte") << QByteArray("{\\rtf1 a\\u8364\\'80b\\par}") << QStringLiteral("a€b\n");
    QTest::newRow("uc2 skips two") << QByteArray("{\\rtf1\\uc2 a\\u8364 xyb\\par}") << QStringLiteral("a€b\n");
    QTest::newRow("uc0 skips none") << QByteArray("{\\rtf1\\uc0 a\\u8364 b\\par}") << QStringLiteral("a€b\n");
    QTest::newRow("uc belongs to its group")
        << QByteArray("{\\rtf1{\\uc2 a}\\u8364?b\\par}") << QStringLiteral("a€b\n");
    // Three characters would be skipped, but skipping stops at the closing brace after the '?'.
    QTest::newRow("skipping ends at a brace") << QByteArray("{\\rtf1\\uc3 \\u8364?}") << QStringLiteral("€\n");
    // Negative values are taken plus 65536: 65536 − 10179 = 55357 (0xD83D) and 65536 − 8704 =
    // 56832 (0xDE00), a high and a low surrogate that make one character above U+FFFF.
    QTest::newRow("negative unicode, surrogate pair")
        << QByteArray("{\\rtf1 \\u-10179?\\u-8704?\\par}") << QString::fromUtf8("\xF0\x9F\x98\x80\n");
    // \fcharset204 on font 1 selects the Cyrillic code page for bytes under \f1, so the same \'c0
    // gives U+0410 there and À under font 0.
    QTest::newRow("font charset picks the code page")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial CYR;}}\\f1\\'c0\\f0\\'c0\\par}")
        << QString(QChar(0x0410)) + QStringLiteral("À\n");
    // \ansicpg1251 sets the code page for the whole document when no font charset overrides it.
    QTest::newRow("document code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\'c0\\par}") << QString(QChar(0x0410)) + u'\n';
    // \fcharset128 selects a double-byte code page; the lead byte from one escape must wait for
    // the next escape to form a single character.
    QTest::newRow("double-byte code page across escapes")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\'82\\'a0\\par}")
        << QString(QChar(0x3042)) + u'\n';
    // Raw bytes above 0x7F are read in the document code page, Windows-1252 here since none is
    // declared.
    QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1 Gr\xfc\xdf\\par}") << QStringLiteral("Grüß\n");
    // A \* group with an unknown control word is dropped with all its text.
    QTest::newRow("ignorable destination")
        << QByteArray("{\\rtf1 a{\\*\\unknown secret}b\\par}") << QStringLiteral("ab\n");
    // Without \*, the unknown control word is ignored but the group's text shows.
    QTest::newRow("unknown group without star is shown")
        << QByteArray("{\\rtf1 a{\\unknownword b}c\\par}") << QStringLiteral("abc\n");
    // Font, colour and style tables and the information group add no text.
    QTest::newRow("tables are not text")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                      "{\\stylesheet{\\s1 Heading;}}{\\info{\\title T}}x\\par}")
        << QStringLiteral("x\n");
    // A field shows only its result; the instruction is hidden.
    QTest::newRow("field shows its result")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt Link}}\\par}") << QStringLiteral("Link\n");
    // The instruction is hidden even without the \* mark.
    QTest::newRow("field instruction without star")
        << QByteArray("{\\rtf1{\\field{\\fldinst PAGE}{\\fldrslt 3}}\\par}") << QStringLiteral("3\n");
    // Marker text from \pntext and \listtext is dropped, and the \pn group adds nothing.
    QTest::newRow("list marker text is not item text")
        << QByteArray("{\\rtf1{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}A\\par{\\listtext 2.\\tab}B\\par}")
        << QStringLiteral("A\nB\n");
    // Control symbols map to characters: \~ to a no-break space, \- to nothing, \_ to U+2011,
    // \line to a newline, and the named quotes and dashes to their Unicode characters.
    QTest::newRow("symbols")
        << QByteArray("{\\rtf1 \\{a\\}\\\\\\tab b\\line c\\~d\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote"
                      "\\bullet\\-e\\_f\\par}")
        << QStringLiteral("{a}\\\tb\nc\u00a0d\u2014\u2013\u2018\u2019\u201c\u201d\u2022e\u2011f\n");
    // \bin4 takes the next four bytes '}', '{', '\\' and 'x' as data, so those braces do not count
    // and the following '}' closes the picture.
    QTest::newRow("binary data holds braces")
        << QByteArray("{\\rtf1{\\pict\\pngblip\\bin4 }{\\x}after\\par}") << QStringLiteral("after\n");
    // Outside a picture the three bytes after \bin3 are skipped too, so '{{{' opens no group.
    QTest::newRow("binary data outside a picture is skipped")
        << QByteArray("{\\rtf1 a\\bin3 {{{b\\par}") << QStringLiteral("ab\n");
    // CR and LF in the file are ignored.
    QTest::newRow("line breaks in the file are not text")
        << QByteArray("{\\rtf1 a\r\nb\rc\nd\\par}") << QStringLiteral("abcd\n");
    // A backslash before a line feed counts as \par.
    QTest::newRow("backslash newline is a paragraph") << QByteArray("{\\rtf1 a\\\nb}") << QStringLiteral("a\nb\n");
    // The last paragraph ends with a newline even without \par.
    QTest::newRow("last paragraph without par") << QByteArray("{\\rtf1 a\\par b}") << QStringLiteral("a\nb\n");
    QTest::newRow("empty paragraphs kept") << QByteArray("{\\rtf1 a\\par\\par b\\par}") << QStringLiteral("a\n\nb\n");
    // Everything after the brace that closes the document is ignored.
    QTest::newRow("text after the document ends")
        << QByteArray("{\\rtf1 a\\par}trailing{\\b junk}") << QStringLiteral("a\n");
    // \cell gives a tab and \row a newline, so the row of 'a' and 'b' reads 'a', tab, 'b', tab,
    // newline.
    QTest::newRow("table cells and rows")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row c\\par}") << QStringLiteral("a\tb\t\nc\n");
    // Header and footnote text does not show.
    QTest::newRow("footnote and header hidden")
        << QByteArray("{\\rtf1{\\header H\\par}a{\\footnote F}\\par}") << QStringLiteral("a\n");
    // The \nonshppict picture is hidden.
    QTest::newRow("nonshppict stand-in hidden")
        << QByteArray("{\\rtf1{\\nonshppict{\\pict\\wmetafile8 0100}}x\\par}") << QStringLiteral("x\n");
    QTest::newRow("control characters dropped")
        << QByteArray("{\\rtf1 a\\u1?\\u127?\x01\x7f""b\\par}") << QStringLiteral("ab\n");
    // Whitespace before the header is skipped.
    QTest::newRow("leading blanks before the header")
        << QByteArray(" \r\n{\\rtf1 x\\par}") << QStringLiteral("x\n");
    // So is a UTF-8 byte order mark.
    QTest::newRow("UTF-8 mark before the header")
        << QByteArray("\xEF\xBB\xBF{\\rtf1 x\\par}") << QStringLiteral("x\n");
}

void TestRtfReader::visibleText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(Rtf::plainText(rtf), text);
}

void TestRtfReader::plainTextFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // None of these bytes start with {\rtf, so plainText returns them as text: Windows-1252 unless
    // a byte order mark says otherwise, CR LF turned into LF, a final newline added when missing.
    QTest::newRow("dropped file path, Windows-1252")
        << QByteArray("C:\\SQL\\Bl\xe4tter {neu}.sql") << QStringLiteral("C:\\SQL\\Blätter {neu}.sql\n");
    QTest::newRow("lines in CR LF") << QByteArray("SELECT 1\r\nFROM X\r\n") << QStringLiteral("SELECT 1\nFROM X\n");
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F") << QStringLiteral("Grüß\n");
    // FF FE marks UTF-16 little endian; the length is given because the bytes hold NULs.
    QTest::newRow("UTF-16 mark") << QByteArray("\xFF\xFEG\0r\0\xFC\0", 8) << QStringLiteral("Grü\n");
    // An RTF header that is not at the start leaves the bytes plain text.
    QTest::newRow("rtf not at the start") << QByteArray("x{\\rtf1 y}") << QStringLiteral("x{\\rtf1 y}\n");
    // Empty input gives an empty string, with no newline added.
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestRtfReader::plainTextFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // isRtf must refuse every row before plainText is checked.
    QVERIFY(!Rtf::isRtf(bytes));
    QCOMPARE(Rtf::plainText(bytes), text);
}

void TestRtfReader::demoLibraryDescriptions()
{
    // Every description the demo library seeds reads as text: no control word or brace shows.
    QFile file(QStringLiteral(OXNET_SOURCE_DIR "/demo/orvex.sql"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(file.readAll());
    // Captures the body of each CAST('…' AS BLOB) literal, with '' standing for a quote inside it.
    static const QRegularExpression blob(QStringLiteral("CAST\\('((?:[^']|'')*)' AS BLOB\\)"));
    QStringList texts;
    for (const QRegularExpressionMatch &m : blob.globalMatch(sql)) {
        // Undoubles the quotes, then toLatin1 turns each character back into one byte.
        const QByteArray rtf = m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")).toLatin1();
        QVERIFY(Rtf::isRtf(rtf));
        const Rtf::Document doc = Rtf::read(rtf);
        // Each description is one paragraph of one run, in the helper's font at 20 half points.
        QCOMPARE(doc.paragraphs.size(), 1);
        QCOMPARE(doc.paragraphs[0].runs.size(), 1);
        QCOMPARE(doc.paragraphs[0].runs[0].format, font(QStringLiteral("Arial"), 20));
        const QString text = doc.plainText();
        QVERIFY2(!text.contains(u'\\') && !text.contains(u'{') && !text.contains(u'}'), qPrintable(text));
        texts.append(text);
    }
    // At least five matches, so a pattern that matches nothing cannot pass.
    QVERIFY(texts.size() >= 5);
    QVERIFY(texts.contains(QStringLiteral("Monatliche Übersicht: Rechnungen, Gutschriften und Netto.\n")));
}

void TestRtfReader::richEditFormatting()
{
    const Rtf::Document doc = Rtf::read(kRichEdit);
    // The markers from \pntext are gone and \tab shows as a tab.
    QCOMPARE(doc.plainText(), QStringLiteral("Übersicht\nGutschriften rot\nAufträge gelb\nKunde\tUmsatz\n"));
    QCOMPARE(doc.paragraphs.size(), 4);

    const Rtf::Paragraph &title = doc.paragraphs[0];
    // \qc centres the title; \b makes its only run bold.
    QCOMPARE(title.alignment, Rtf::Alignment::Center);
    QCOMPARE(title.runs.size(), 1);
    QCOMPARE(title.runs[0].format.font, QStringLiteral("Arial"));
    QCOMPARE(title.runs[0].format.halfPoints, 20);
    QVERIFY(title.runs[0].format.bold);

    const Rtf::Paragraph &first = doc.paragraphs[1];
    // \pnlvlblt makes the paragraph a bullet item; \li720 and \fi-720 are in twips.
    QCOMPARE(first.list, Rtf::ListKind::Bullet);
    QCOMPARE(first.leftIndent, 720);
    QCOMPARE(first.firstLineIndent, -720);
    QCOMPARE(first.runs.size(), 2);
    // \b0 before the title's \par ended bold, so this paragraph starts plain.
    QVERIFY(!first.runs[0].format.bold);
    // \cf1 picks colour table entry 1, red 255, green 0, blue 0, packed as 0xRRGGBB; entry 0 is
    // the empty default.
    QCOMPARE(first.runs[1].format.color, std::optional<quint32>(0xFF0000));

    // The numbering carries on to the next paragraph until \pard.
    const Rtf::Paragraph &second = doc.paragraphs[2];
    QCOMPARE(second.list, Rtf::ListKind::Bullet);
    // \highlight2 is entry 2, yellow; \cf0 went back to no colour, which reads as nullopt.
    QCOMPARE(second.runs[1].format.highlight, std::optional<quint32>(0xFFFF00));
    QCOMPARE(second.runs[1].format.color, std::nullopt);

    const Rtf::Paragraph &table = doc.paragraphs[3];
    // \pard ends the list and resets the indents.
    QCOMPARE(table.list, Rtf::ListKind::None);
    QCOMPARE(table.leftIndent, 0);
    // \tqr applies to the \tx after it, so 1440 stays left and 2880 is right.
    const QList<Rtf::TabStop> tabs{{1440, Rtf::TabStop::Kind::Left}, {2880, Rtf::TabStop::Kind::Right}};
    QCOMPARE(table.tabs, tabs);
}

void TestRtfReader::wordProcessorFormatting()
{
    const Rtf::Document doc = Rtf::read(kWordProcessor);
    QCOMPARE(doc.plainText(), QStringLiteral("Fett und \u201czitiert\u201d \u2013 \u20ac 5 kursivVerweis\n"
                                             "Punkt eins\nUnterpunkt\nNummer\n\n"));
    const Rtf::Paragraph &p = doc.paragraphs[0];
    // \qj justifies; \sb120, \sa240 and \sl360 give the spacing in twips, and \slmult1 marks the
    // line spacing as a multiple.
    QCOMPARE(p.alignment, Rtf::Alignment::Justify);
    QCOMPARE(p.spaceBefore, 120);
    QCOMPARE(p.spaceAfter, 240);
    QCOMPARE(p.lineSpacing, 360);
    QVERIFY(p.lineMultiple);
    // Font 1 of the table and \fs22 give the base format; \b adds bold and nothing else.
    QCOMPARE(p.runs[0].format, [] { auto f = font(QStringLiteral("Arial"), 22); f.bold = true; return f; }());
    QCOMPARE(p.runs[1].format, font(QStringLiteral("Arial"), 22));
    Rtf::CharFormat italic = font(QStringLiteral("Arial"), 22);
    italic.italic = italic.underline = true;
    italic.color = 0x0000FF;
    QCOMPARE(p.runs[2].text, QStringLiteral("kursiv"));
    QCOMPARE(p.runs[2].format, italic);
    QCOMPARE(p.runs[3].text, QStringLiteral("Verweis"));

    // \ls1 leads through the override table to list 100: level 0 has \levelnfc23, a bullet, and
    // level 1 \levelnfc4, lower-case letters; \ls2 leads to list 200, whose \levelnfc0 is decimal.
    QCOMPARE(doc.paragraphs[1].list, Rtf::ListKind::Bullet);
    QCOMPARE(doc.paragraphs[1].listLevel, 0);
    QCOMPARE(doc.paragraphs[2].list, Rtf::ListKind::LowerAlpha);
    QCOMPARE(doc.paragraphs[2].listLevel, 1);
    // \li1440 of the level-1 item.
    QCOMPARE(doc.paragraphs[2].leftIndent, 1440);
    QCOMPARE(doc.paragraphs[3].list, Rtf::ListKind::Decimal);

    // The shape's picture once; its metafile stand-in not at all.
    const Rtf::Paragraph &pictures = doc.paragraphs[4];
    QCOMPARE(pictures.runs.size(), 1);
    QVERIFY(pictures.runs[0].picture);
    // \pngblip gives the type, and the hex digits become the data bytes.
    QCOMPARE(pictures.runs[0].picture->type, QByteArray("png"));
    QCOMPARE(pictures.runs[0].picture->data, QByteArray::fromHex("89504e47"));
    // \picwgoal1500 and \pichgoal750 scaled by \picscalex50 and \picscaley50 give 750 by 375
    // twips.
    QCOMPARE(pictures.runs[0].picture->widthTwips, 750);
    QCOMPARE(pictures.runs[0].picture->heightTwips, 375);
}

void TestRtfReader::officeSuiteFormatting()
{
    const Rtf::Document doc = Rtf::read(kOfficeSuite);
    QCOMPARE(doc.plainText(), QStringLiteral("Grüße wichtig\n\u0160\u0105 Gda\u0144sk\n"));
    const Rtf::Paragraph &p = doc.paragraphs[0];
    // \qr comes after \ql in the same paragraph, and the later word wins.
    QCOMPARE(p.alignment, Rtf::Alignment::Right);
    QCOMPARE(p.rightIndent, 567);
    // \loch\f4 selects font 4 of the table.
    QCOMPARE(p.runs[0].format.font, QStringLiteral("Liberation Sans"));
    // \cf2 is red 201, green 33, blue 30, packed as 0xC9211E.
    QCOMPARE(p.runs[0].format.color, std::optional<quint32>(0xC9211E));
    // Run 1 is the group holding a single space, so the bold text is run 2; \highlight3 is entry
    // 3, yellow.
    QVERIFY(p.runs[2].format.bold);
    QCOMPARE(p.runs[2].format.highlight, std::optional<quint32>(0xFFFF00));
    QCOMPARE(doc.paragraphs[1].runs[0].format.font, QStringLiteral("DejaVu Sans"));
}

void TestRtfReader::pictures()
{
    const QByteArray hex = pngBytes().toHex();
    // The first picture's hex is split by CR LF after 20 digits, which the reader must skip; the
    // second holds the raw bytes '{', '}' and '\\' after \bin3; the third gives its size only as
    // \picw and \pich.
    const QByteArray rtf = "{\\rtf1{\\pict\\pngblip\\picw20\\pich10 " + hex.left(20) + "\r\n" + hex.mid(20)
                         + "}{\\pict\\jpegblip\\picwgoal300\\pichgoal200\\picscalex200\\bin3 {}\\}"
                         + "{\\pict\\emfblip\\picw2540\\pich1270 00}\\par}";
    const Rtf::Document doc = Rtf::read(rtf);
    QCOMPARE(doc.paragraphs.size(), 1);
    const QList<Rtf::Run> &runs = doc.paragraphs[0].runs;
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs[0].picture->data, pngBytes());
    // Without \picwgoal the size comes from \picw at 15 twips per pixel: 20 × 15 = 300, 10 × 15 =
    // 150.
    QCOMPARE(runs[0].picture->widthTwips, 300); // bitmap size in pixels
    QCOMPARE(runs[0].picture->heightTwips, 150);
    QCOMPARE(runs[1].picture->type, QByteArray("jpeg"));
    QCOMPARE(runs[1].picture->data, QByteArray("{}\\"));
    // \picwgoal300 scaled by \picscalex200 gives 600; the height has no scale and stays 200.
    QCOMPARE(runs[1].picture->widthTwips, 600);
    QCOMPARE(runs[1].picture->heightTwips, 200);
    // 2540 hundredths of a millimetre are one inch, 1440 twips; 1270 are half an inch, 720 twips.
    QCOMPARE(runs[2].picture->widthTwips, 1440); // metafile size in 0.01 mm
    QCOMPARE(runs[2].picture->heightTwips, 720);
    // Pictures add no plain text, leaving only the paragraph's newline.
    QCOMPARE(doc.plainText(), QStringLiteral("\n"));
}

void TestRtfReader::hostileInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // 100000 levels of nesting, both closed and left open.
    const int deep = 100000;
    QTest::newRow("100000 nested groups")
        << "{\\rtf1 " + QByteArray(deep, '{') + "x" + QByteArray(deep, '}') + "y}" << QStringLiteral("xy\n");
    QTest::newRow("100000 groups never closed") << "{\\rtf1 a" + QByteArray(deep, '{') + "b" << QStringLiteral("ab\n");
    // Bold set 900 groups deep ends as they close; the round trip checks the model.
    QTest::newRow("formats inside deep groups end with them")
        << "{\\rtf1 " + QByteArray(900, '{') + "\\b x" + QByteArray(900, '}') + "y}" << QStringLiteral("xy\n");
    // The first closing brace ends the document, so the 'b' after the stray braces is dropped.
    QTest::newRow("stray closing braces") << QByteArray("{\\rtf1 a}}}}b") << QStringLiteral("a\n");
    // An empty expected text means only the round trip is checked.
    QTest::newRow("100000 stray closing braces inside")
        << "{\\rtf1{" + QByteArray(deep, '}') + "z}" << QString();
    // A control word cut off by the end of input is dropped; the text before it stays.
    QTest::newRow("truncated in a control word") << QByteArray("{\\rtf1 a\\pa") << QStringLiteral("a\n");
    QTest::newRow("truncated after backslash") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a\n");
    // A \' escape without two hex digits is dropped and what follows shows as text: 'e' here, 'zz'
    // in the next row.
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 a\\'e") << QStringLiteral("ae\n");
    QTest::newRow("bad hex escape") << QByteArray("{\\rtf1 a\\'zzb}") << QStringLiteral("azzb\n");
    QTest::newRow("truncated unicode") << QByteArray("{\\rtf1 a\\u") << QStringLiteral("a\n");
    // A picture cut off before its group closes yields nothing.
    QTest::newRow("truncated picture") << QByteArray("{\\rtf1 a{\\pict\\pngblip 8950") << QStringLiteral("a\n");
    // A \bin count beyond the input skips the rest; a negative count in the next row skips
    // nothing.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin99999999999999999999 bcd}") << QStringLiteral("a\n");
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << QStringLiteral("ab\n");
    // Numbers too large for their fields must neither fail nor change on a round trip.
    QTest::newRow("overflowing numbers")
        << QByteArray("{\\rtf1\\fs99999999999999999999999\\li-99999999999999999999\\uc99999999999 "
                      "\\u99999999999999999999?a\\cf-3\\highlight2147483648 b\\par}")
        << QString();
    // A 100000-letter control word and its parameter are consumed as one token; 'a' still shows.
    QTest::newRow("overlong control word")
        << "{\\rtf1\\" + QByteArray(100000, 'b') + "1 a}" << QStringLiteral("a\n");
    // 100000 tab stops followed by 50000 empty groups.
    QTest::newRow("many tab stops")
        << "{\\rtf1" + QByteArray("\\tx1").repeated(100000) + QByteArray("{}").repeated(50000) + "a}"
        << QStringLiteral("a\n");
    // With empty font table entries \f5 names no font, and \'e4 is read as Windows-1252.
    QTest::newRow("font table without entries") << QByteArray("{\\rtf1{\\fonttbl;;;}\\f5\\'e4}") << QStringLiteral("ä\n");
    // Unknown code page and charset numbers fall back to Windows-1252 as well.
    QTest::newRow("unknown code pages")
        << QByteArray("{\\rtf1\\ansicpg99999{\\fonttbl{\\f0\\fcharset99\\cpg12345 X;}}\\f0\\'e4}") << QStringLiteral("ä\n");
    // \* is a control symbol, so the space after it is text; a \* not followed by a control word
    // hides nothing, so 'c' shows.
    QTest::newRow("star everywhere") << QByteArray("{\\rtf1\\*\\*\\* a{\\*}b{\\*\\*\\*c}}") << QStringLiteral(" abc\n");
    // The length keeps the NUL bytes, which are dropped, even right after a backslash.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b\\\0c}", 14) << QStringLiteral("abc\n");
}

void TestRtfReader::hostileInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const Rtf::Document doc = Rtf::read(rtf);
    if (!text.isEmpty())
        QCOMPARE(doc.plainText(), text);
    // Every row, with or without text, must read back unchanged after being written.
    QCOMPARE(Rtf::read(Rtf::write(doc)), doc);
}

void TestRtfReader::randomBytesReadAndRoundTrip()
{
    // Fixed seeds: mutations of the samples and pure noise, each read and written back.
    QRandomGenerator random(11);
    const QList<QByteArray> seeds{kRichEdit, kWordProcessor, kOfficeSuite};
    static const char alphabet[] = "{}\\'*;0123456789abcdefu-binparpictfonttbl \r\n\xe4\xff";
    for (int round = 0; round < 1500; ++round) {
        // Rounds cycle through the three samples.
        QByteArray bytes = seeds[round % seeds.size()];
        // Every fifth round starts instead from the header plus 0 to 399 random bytes.
        if (round % 5 == 4) {
            bytes = "{\\rtf1 ";
            bytes.resize(bytes.size() + random.bounded(400));
            // Index 7 is just past the seven-byte header '{\rtf1 '.
            for (qsizetype i = 7; i < bytes.size(); ++i)
                bytes[i] = char(random.bounded(256));
        }
        // 1 to 20 edits per round.
        const int edits = 1 + random.bounded(20);
        // The loop stops on empty bytes, since bounded needs a positive bound.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const qsizetype at = random.bounded(int(bytes.size()));
            // Each edit replaces one byte with an alphabet character, removes up to 7 bytes, or
            // inserts a copy of up to 15 bytes taken from elsewhere in the input.
            switch (random.bounded(3)) {
            // sizeof alphabet - 1 leaves out the terminating NUL.
            case 0: bytes[at] = alphabet[random.bounded(int(sizeof alphabet - 1))]; break;
            case 1: bytes.remove(at, random.bounded(8)); break;
            default: bytes.insert(at, bytes.mid(random.bounded(int(bytes.size())), random.bounded(16))); break;
            }
        }
        const Rtf::Document doc = Rtf::read(bytes);
        const Rtf::Document again = Rtf::read(Rtf::write(doc));
        // A failure prints both descriptions and the input, percent-encoded so every byte survives
        // in the message.
        if (!(again == doc))
            QFAIL(qPrintable(QStringLiteral("round %1 changed the model:\n%2\n---\n%3\ninput: %4")
                                 .arg(round).arg(Rtf::describe(doc), Rtf::describe(again),
                                                 QString::fromLatin1(bytes.toPercentEncoding()))));
    }
}

void TestRtfReader::modelRoundTrip_data()
{
    QTest::addColumn<Rtf::Document>("doc");

    const QString arial = QStringLiteral("Arial");
    {
        Rtf::Document d;
        // 31 half points is an odd size, 15.5 pt, which must come back exactly.
        Rtf::CharFormat all = font(QStringLiteral("Times New Roman"), 31);
        all.bold = all.italic = all.underline = true;
        all.color = 0x123456;
        all.highlight = 0xFFFF00;
        Rtf::CharFormat colourOnly = font(arial, 24);
        colourOnly.color = 0xFFFF00; // the same colour as a highlight elsewhere shares the table entry
        // Each run is text, format and an empty picture.
        d.paragraphs = {paragraph({{QStringLiteral("plain "), font(arial, 20), {}},
                                   {QStringLiteral("everything"), all, {}},
                                   {QStringLiteral(" yellow"), colourOnly, {}}})};
        QTest::newRow("character formats") << d;
    }
    {
        Rtf::Document d;
        // Characters RTF gives a meaning ({, }, \\), Cyrillic, one above U+FFFF, U+0080 and
        // U+0081, a '?' that could pass for a fallback, and a no-break space; the second run's
        // font name has an ä.
        d.paragraphs = {paragraph({{QStringLiteral("ä€\tŽ\u2028{}\\ Ж 😀 \u0081\u0080 ?x\u00a0"), font(arial, 24), {}},
                                   {QStringLiteral("Курсив"), font(QStringLiteral("Arial CYR ä"), 24), {}}})};
        QTest::newRow("characters outside ASCII") << d;
    }
    {
        Rtf::Document d;
        Rtf::Paragraph p = paragraph({{QStringLiteral("x"), font(arial, 24), {}}});
        p.alignment = Rtf::Alignment::Justify;
        p.leftIndent = 1440;
        p.rightIndent = 567;
        p.firstLineIndent = -360;
        p.spaceBefore = 120;
        p.spaceAfter = 240;
        p.lineSpacing = 360;
        p.lineMultiple = true;
        p.tabs = {{720, Rtf::TabStop::Kind::Left}, {2000, Rtf::TabStop::Kind::Center},
                  {3000, Rtf::TabStop::Kind::Right}, {4000, Rtf::TabStop::Kind::Decimal}};
        // exact and atLeast differ from p only in alignment and line spacing: -300 with
        // lineMultiple off, then 300.
        Rtf::Paragraph exact = p;
        exact.alignment = Rtf::Alignment::Right;
        exact.lineSpacing = -300;
        exact.lineMultiple = false;
        Rtf::Paragraph atLeast = exact;
        atLeast.alignment = Rtf::Alignment::Center;
        atLeast.lineSpacing = 300;
        // A default paragraph with no runs ends the document.
        d.paragraphs = {p, exact, atLeast, Rtf::Paragraph()};
        QTest::newRow("paragraph formats and an empty paragraph") << d;
    }
    {
        Rtf::Document d;
        const Rtf::ListKind kinds[] = {Rtf::ListKind::Bullet, Rtf::ListKind::Decimal, Rtf::ListKind::LowerAlpha,
                                       Rtf::ListKind::UpperAlpha, Rtf::ListKind::LowerRoman,
                                       Rtf::ListKind::UpperRoman};
        for (const Rtf::ListKind kind : kinds) {
            // Levels 0, 1, 0 check a return to the outer level; the indent grows by 720 per level,
            // so level 1 sits at 1440.
            for (int level : {0, 1, 0}) {
                Rtf::Paragraph p = paragraph({{QStringLiteral("item"), font(arial, 24), {}}});
                p.list = kind;
                p.listLevel = level;
                p.leftIndent = 720 * (level + 1);
                p.firstLineIndent = -360;
                d.paragraphs.append(p);
            }
        }
        // A plain paragraph after the last list checks that the list ends.
        d.paragraphs.append(paragraph({{QStringLiteral("after"), font(arial, 24), {}}}));
        QTest::newRow("lists of every kind and two levels") << d;
    }
    {
        Rtf::Document d;
        // The same picture appears twice in a row, and the last one has a size of 0 by 0.
        Rtf::Run png{QString(), font(arial, 24), Rtf::Picture{pngBytes(), "png", 1500, 750}};
        Rtf::Run jpeg{QString(), font(arial, 24), Rtf::Picture{QByteArray("\xff\xd8\xff", 3), "jpeg", 15, 30}};
        Rtf::Run emf{QString(), font(arial, 24), Rtf::Picture{QByteArray("\x01\0\0\0", 4), "emf", 0, 0}};
        d.paragraphs = {paragraph({{QStringLiteral("a"), font(arial, 24), {}}, png, png, jpeg, emf,
                                   {QStringLiteral("b"), font(arial, 24), {}}})};
        QTest::newRow("pictures") << d;
    }
    {
        Rtf::Document d;
        // A default CharFormat has no font name.
        d.paragraphs = {paragraph({{QStringLiteral("no font"), Rtf::CharFormat(), {}}}),
                        paragraph({{QStringLiteral("Arial"), font(arial, 24), {}}})};
        QTest::newRow("text without a font name") << d;
    }
    // An empty document must come back empty.
    QTest::newRow("empty document") << Rtf::Document();
}

void TestRtfReader::modelRoundTrip()
{
    QFETCH(Rtf::Document, doc);
    const Rtf::Document again = Rtf::read(Rtf::write(doc));
    // describe is compared first so a failure prints a readable difference before the full
    // equality check.
    QCOMPARE(Rtf::describe(again), Rtf::describe(doc));
    QCOMPARE(again, doc);
}

void TestRtfReader::otherWritersKeepTextAndFormat_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("rich-edit control") << kRichEdit;
    QTest::newRow("word processor") << kWordProcessor;
    QTest::newRow("office suite") << kOfficeSuite;
}

void TestRtfReader::otherWritersKeepTextAndFormat()
{
    QFETCH(QByteArray, rtf);
    // A sample's model written by the writer must keep its description, and writing what was read
    // back gives the same bytes again.
    const Rtf::Document original = Rtf::read(rtf);
    const QByteArray ours = Rtf::write(original);
    QCOMPARE(Rtf::describe(Rtf::read(ours)), Rtf::describe(original));
    QCOMPARE(Rtf::write(Rtf::read(ours)), ours);
}

void TestRtfReader::writtenBytes()
{
    Rtf::Document d;
    Rtf::CharFormat red = font(QStringLiteral("Arial"), 24);
    red.color = 0xFF0000;
    d.paragraphs = {paragraph({{QStringLiteral("Grüße Ж{"), red, {}}})};
    d.paragraphs[0].list = Rtf::ListKind::Bullet;
    const QByteArray rtf = Rtf::write(d);
    // The header declares code page 1252.
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    // The font becomes font 0 with \fnil and \fcharset0.
    QVERIFY(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"));
    // The colour table starts with the empty default entry, then red.
    QVERIFY(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;}"));
    QVERIFY(rtf.contains("Gr\\'fc\\'dfe \\u1046?\\{"));
    QVERIFY(rtf.contains("{\\pntext\\f2\\'b7\\tab}"));                 // readers without lists still see a bullet
    // The bullet's font is font 2, with \fcharset2.
    QVERIFY(rtf.contains("{\\f2\\fnil\\fcharset2 Symbol;}"));
    // The file ends with the closing brace, trailing whitespace aside.
    QVERIFY(rtf.trimmed().endsWith('}'));
    for (const char c : rtf)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the file is 7-bit clean");
}

// The APPLESS main creates no application object; these tests need no event loop.
QTEST_APPLESS_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
