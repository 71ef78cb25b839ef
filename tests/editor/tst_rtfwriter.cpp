// Descriptions between RTF and the editor's QTextDocument: the model survives the editor unchanged,
// what a user formats is written as RTF and read back the same, other writers' files keep their
// text and the formatting the editor shows.

#include "RtfReader.h"
#include "RtfTextDocument.h"
#include "RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

Q_DECLARE_METATYPE(Rtf::Document)

namespace {

// Encodes a one-colour image of the given size as PNG bytes, so picture rows carry real image data
// whose pixels can still be checked after a round trip.
QByteArray pngOf(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sets only the font name and the size in half points, so 24 is 12 points and 19 is 9.5; every
// other attribute keeps its default, which lets whole formats be compared with QCOMPARE.
Rtf::CharFormat font(const QString &name, int halfPoints)
{
    Rtf::CharFormat f;
    f.font = name;
    f.halfPoints = halfPoints;
    return f;
}

Rtf::Paragraph paragraph(std::initializer_list<Rtf::Run> runs)
{
    Rtf::Paragraph p;
    p.runs = runs;
    return p;
}

// Fills a fresh QTextDocument from the model and builds a model back from it, the path a
// description takes when the editor opens it and then saves it.
Rtf::Document throughEditor(const Rtf::Document &model)
{
    QTextDocument document;
    RtfTextDocument::fill(&document, model);
    return RtfTextDocument::toModel(document);
}

} // namespace

class TestRtfWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelThroughEditor_data();
    void modelThroughEditor();
    void userFormattingWrittenAndReadBack();
    void otherWritersThroughEditor_data();
    void otherWritersThroughEditor();
    void plainTextShownAsPlainText();
};

void TestRtfWriter::modelThroughEditor_data()
{
    QTest::addColumn<Rtf::Document>("doc");
    const QString arial = QStringLiteral("Arial");
    {
        // Courier New at 19 half points, an uneven size, with bold, italic, underline and both
        // colours switched on together, so losing any one of them changes the comparison.
        Rtf::CharFormat all = font(QStringLiteral("Courier New"), 19);
        all.bold = all.italic = all.underline = true;
        all.color = 0x0000FF;
        all.highlight = 0x00FF00;
        Rtf::Document d;
        // The first run mixes a tab, a U+2028 line separator, umlauts, a Cyrillic letter and a
        // trailing space; each must come back as the same character and not be dropped, merged or
        // turned into a paragraph break.
        d.paragraphs = {paragraph({{QStringLiteral("Grüße\tund\u2028Ж "), font(arial, 24), {}},
                                   {QStringLiteral("alles"), all, {}}})};
        QTest::newRow("character formats, tab and line break") << d;
    }
    {
        Rtf::Paragraph p = paragraph({{QStringLiteral("x"), font(arial, 20), {}}});
        // Every paragraph attribute gets a value other than its default, with a negative
        // first-line indent for a hanging first line and one tab stop of each of the four kinds.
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
        // The copies change only alignment and line spacing: a negative value without the multiple
        // flag is the exact form and a positive one is the at-least form, following RTF's own sign
        // rule for line spacing.
        Rtf::Paragraph exact = p;
        exact.alignment = Rtf::Alignment::Right;
        exact.lineSpacing = -300;
        exact.lineMultiple = false;
        Rtf::Paragraph atLeast = exact;
        atLeast.alignment = Rtf::Alignment::Center;
        atLeast.lineSpacing = 301;
        Rtf::Document d;
        // The default paragraph in third place has no runs at all, so an empty paragraph between
        // formatted ones must survive too.
        d.paragraphs = {p, exact, Rtf::Paragraph(), atLeast};
        QTest::newRow("paragraph formats") << d;
    }
    {
        Rtf::Document d;
        const Rtf::ListKind kinds[] = {Rtf::ListKind::Bullet, Rtf::ListKind::Decimal, Rtf::ListKind::LowerAlpha,
                                       Rtf::ListKind::UpperAlpha, Rtf::ListKind::LowerRoman,
                                       Rtf::ListKind::UpperRoman};
        for (const Rtf::ListKind kind : kinds) {
            // Levels 0, 1, 1, 0 step into a sublist, stay there and come back out, so nesting and
            // returning to the outer level are both covered; six kinds give 24 list paragraphs.
            for (int level : {0, 1, 1, 0}) {
                Rtf::Paragraph p = paragraph({{QStringLiteral("item"), font(arial, 24), {}}});
                p.list = kind;
                p.listLevel = level;
                // Level 0 gives 360 and level 1 gives 1080, with a hanging first line of 360.
                p.leftIndent = 360 + 720 * level; // less than the list's own indent at level 0
                p.firstLineIndent = -360;
                d.paragraphs.append(p);
            }
        }
        // A plain paragraph after the last item checks that the list ends where the model says.
        d.paragraphs.append(paragraph({{QStringLiteral("after"), font(arial, 24), {}}}));
        QTest::newRow("lists") << d;
    }
    {
        const Rtf::CharFormat picture = font(arial, 24);
        Rtf::Document d;
        // Two pictures sit between text runs with stored sizes (600 x 450 and 30 x 30) that do not
        // follow from their pixel sizes, so the size must be carried over rather than recomputed
        // from the image.
        d.paragraphs = {paragraph({{QStringLiteral("a"), picture, {}},
                                   {QString(), picture, Rtf::Picture{pngOf(Qt::red, {4, 3}), "png", 600, 450}},
                                   {QString(), picture, Rtf::Picture{pngOf(Qt::blue, {2, 2}), "png", 30, 30}},
                                   {QStringLiteral("b"), picture, {}}})};
        QTest::newRow("pictures") << d;
    }
}

// The descriptions are compared first so that a failure shows what differs in readable form; the
// full models follow, and then the editor's result written as RTF and read back must still equal
// the starting model.
void TestRtfWriter::modelThroughEditor()
{
    QFETCH(Rtf::Document, doc);
    const Rtf::Document again = throughEditor(doc);
    QCOMPARE(Rtf::describe(again), Rtf::describe(doc));
    QCOMPARE(again, doc);
    QCOMPARE(Rtf::read(Rtf::write(again)), doc);
}

void TestRtfWriter::userFormattingWrittenAndReadBack()
{
    // The description editor's default font, and what a user does with the tool bar.
    QTextDocument document;
    // The default font is set before any text goes in, so runs without a font of their own take
    // Arial at 16 pixels.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(16);
    document.setDefaultFont(arial);
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Übersicht "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 0, 0));
    cursor.insertText(QStringLiteral("fett rot"), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
    // Empty block and character formats start the next paragraph without the centring and without
    // the bold red of the text before it.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("eins"));
    // A plain insertBlock keeps the current block format, so the new paragraph stays in the list
    // as its second item.
    cursor.insertBlock();
    QTextCharFormat marked;
    marked.setBackground(Qt::yellow);
    cursor.insertText(QStringLiteral("zwei"), marked);
    // A fresh block format takes the last paragraph out of the list, which the ListKind::None
    // check on paragraph 3 confirms.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // The image is registered as a resource under a name and inserted by that name only, so saving
    // must look up the resource to embed its pixels.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:1")),
                         QImage::fromData(pngOf(Qt::green, {5, 5})));
    QTextImageFormat image;
    image.setName(QStringLiteral("mem:1"));
    cursor.insertImage(image);

    const QByteArray rtf = RtfTextDocument::save(document);
    // The Ü must be written as a hex escape of its code-page byte, and the picture as PNG data.
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    QVERIFY(rtf.contains("\\'dcbersicht"));
    QVERIFY(rtf.contains("\\pngblip"));
    QVERIFY(rtf.contains("\\fs24 ")); // 16 pixels are 12 points

    const Rtf::Document read = Rtf::read(rtf);
    // Every paragraph ends in a newline and the picture adds no characters, so the fourth
    // paragraph contributes only its newline.
    QCOMPARE(read.plainText(), QStringLiteral("Übersicht fett rot\neins\nzwei\n\n"));
    QCOMPARE(read.paragraphs[0].alignment, Rtf::Alignment::Center);
    QCOMPARE(read.paragraphs[0].runs[0].format, font(QStringLiteral("Arial"), 24));
    QVERIFY(read.paragraphs[0].runs[1].format.bold);
    // QColor(200, 0, 0) comes back packed as 0xC80000, with red in the high byte.
    QCOMPARE(read.paragraphs[0].runs[1].format.color, std::optional<quint32>(0xC80000));
    QCOMPARE(read.paragraphs[1].list, Rtf::ListKind::Bullet);
    QCOMPARE(read.paragraphs[2].list, Rtf::ListKind::Bullet);
    QCOMPARE(read.paragraphs[2].runs[0].format.highlight, std::optional<quint32>(0xFFFF00));
    QCOMPARE(read.paragraphs[3].list, Rtf::ListKind::None);
    // A 5-pixel-wide image is stored as 75 twips, 15 twips for each pixel; the pixel at (2, 2)
    // checks that the PNG bytes still decode to the green image.
    QCOMPARE(read.paragraphs[3].runs[0].picture->widthTwips, 75);
    QCOMPARE(QImage::fromData(read.paragraphs[3].runs[0].picture->data).pixelColor(2, 2), QColor(Qt::green));

    QTextDocument reloaded;
    // The same default font as the first document, so runs in that font read back the same; the
    // last check then needs byte-identical RTF from the reloaded document.
    reloaded.setDefaultFont(arial);
    RtfTextDocument::load(&reloaded, rtf);
    QCOMPARE(reloaded.toPlainText(), document.toPlainText());
    QCOMPARE(Rtf::describe(RtfTextDocument::toModel(reloaded)), Rtf::describe(RtfTextDocument::toModel(document)));
    QCOMPARE(RtfTextDocument::save(reloaded), rtf);
}

void TestRtfWriter::otherWritersThroughEditor_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Older rich-edit style: \pntext and \pn bullets drawn from a Symbol font, a colour table, a
    // left and a right tab stop, and CRLF line ends between groups.
    QTest::newRow("rich-edit control with a bulleted list")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 "
                      "Symbol;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 "
                      "\\b \\'dcbersicht\\b0\\par\r\n\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0"
                      "{\\pntxtb\\'B7}}\\fi-720\\li720 Gutschriften \\cf1 rot\\cf0\\par\r\n{\\pntext\\f1\\'B7\\tab}"
                      "Auftr\\'e4ge\\par\r\n\\pard\\tx1440\\tqr\\tx2880 Kunde\\tab Umsatz\\par\r\n}\r\n");
    // Uses a list table and an override table that \ls and \ilvl refer to, a stylesheet, and a PNG
    // picture as hex inside a \*\shppict group; adding the QByteArray hex makes the whole row a
    // QByteArray.
    QTest::newRow("word processor with list table and picture")
        << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss "
           "Arial;}}{\\colortbl;\\red0\\green0\\blue255;}{\\stylesheet{\\f1\\fs22 Normal;}}"
           "{\\*\\listtable{\\list{\\listlevel\\levelnfc0}{\\listlevel\\levelnfc2}\\listid7}}"
           "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
           "\\pard\\plain\\qj\\sb120\\sa240\\sl360\\slmult1\\f1\\fs22 {\\b Fett} und {\\i\\ul\\cf1 kursiv}\\par "
           "\\pard\\fi-360\\li720\\ls1 eins\\par\\pard\\fi-360\\li1440\\ls1\\ilvl1 unter\\par"
           "\\pard{\\*\\shppict{\\pict\\pngblip\\picwgoal300\\pichgoal300 "
           + pngOf(Qt::red, {3, 3}).toHex() + "}}\\par}";
    QTest::newRow("office suite, central European code page")
        << QByteArray("{\\rtf1\\ansi\\deff4{\\fonttbl{\\f4\\fswiss\\fcharset0 Liberation Sans;}{\\f5\\fnil\\fcharset238 "
                      "DejaVu Sans;}}{\\colortbl;\\red201\\green33\\blue30;\\red255\\green255\\blue0;}"
                      "\\pard\\plain \\qr\\ri567\\rin567\\loch\\f4\\fs24{\\cf1\\loch Gr\\u252\\'fc\\u223\\'dfe}"
                      "{\\b\\highlight2\\loch wichtig}\r\n\\par \\pard\\plain \\loch\\f5\\fs24{\\loch \\'8a\\'b9 "
                      "Gda\\'f1sk}\r\n\\par }");
}

// Both sides go through the reader before they are compared, so only what the reader takes from
// the foreign file has to survive the editor; the bytes themselves may differ.
void TestRtfWriter::otherWritersThroughEditor()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    RtfTextDocument::load(&document, rtf);
    const QByteArray ours = RtfTextDocument::save(document);
    QCOMPARE(Rtf::describe(Rtf::read(ours)), Rtf::describe(Rtf::read(rtf)));
}

void TestRtfWriter::plainTextShownAsPlainText()
{
    QTextDocument document;
    // Bytes with no RTF header: the backslashes stay as text rather than control words, and the
    // single \xe4 byte is read as ä.
    RtfTextDocument::load(&document, QByteArray("C:\\Skripte\\Bl\xe4tter.sql"));
    QCOMPARE(document.toPlainText(), QStringLiteral("C:\\Skripte\\Blätter.sql"));
    // In the editor's own font, not one the text would have named.
    QVERIFY(document.begin().begin().fragment().charFormat().fontFamilies().toStringList().isEmpty());
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
