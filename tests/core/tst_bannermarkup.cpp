// Banner markup → rich text, checked by rendering the result in a QTextDocument.
#include "BannerMarkup.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

namespace {

// Result of looking up one piece of text in the rendered document; when no fragment holds the
// text, found stays false and format and alignment keep their default values.
struct Probe
{
    // Set only when a fragment holds the text; formats() checks it first, so the property
    // comparisons never run against an empty format.
    bool found = false;
    QTextCharFormat format;
    Qt::Alignment alignment;
};

// The character format and block alignment where `text` appears in the rendered document.
Probe probe(const QString &richText, const QString &text)
{
    // Rendering through QTextDocument checks what Qt makes of the output rather than its exact
    // spelling, so attribute order or quoting in the generated HTML does not matter.
    QTextDocument doc;
    doc.setHtml(richText);
    Probe result;
    // Walks blocks, then fragments, and stops at the first fragment whose text contains the probe;
    // a probe text split across two differently formatted fragments is not found.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text().contains(text)) {
                result.found = true;
                result.format = fragment.charFormat();
                // Alignment is read from the enclosing block because paragraph alignment is a
                // block property, not a character property.
                result.alignment = block.blockFormat().alignment();
                return result;
            }
        }
    }
    return result;
}

} // namespace

class TestBannerMarkup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data();
    void formats();
    void pictures();
    void textNeverBecomesMarkup_data();
    void textNeverBecomesMarkup();
    void colourNames_data();
    void colourNames();
};

// Empty strings and 0 mean the attribute must be absent, and formats() checks them as missing
// properties rather than as default values.
void TestBannerMarkup::formats_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("probeText");
    QTest::addColumn<QString>("family"); // empty: not set
    QTest::addColumn<int>("pixelSize"); // 0: not set
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("colour"); // empty: not set
    QTest::addColumn<bool>("centred");

    // No closing tags: the text runs to the end of the input. FACE "ARIAL BOLD" is expected to
    // become family Arial plus bold weight, SIZE 16 pixel size 16, and clYellow #ffff00.
    QTest::newRow("refused start banner")
        << QStringLiteral("<FONT FACE=\"ARIAL BOLD\" SIZE=\"16\" COLOR=\"clYellow\"><b> Programm läuft bereits! ")
        << QStringLiteral("Programm läuft bereits!") << "Arial" << 16 << true << "#ffff00" << false;
    // Bold comes from the face name alone, with no b tag in the markup.
    QTest::newRow("face bold without b tag")
        << QStringLiteral("<FONT FACE=\"ARIAL BOLD\">x") << "x" << "Arial" << 0 << true << "" << false;
    QTest::newRow("lower case, blanks around =, other quotes")
        << QStringLiteral("<font face = \"Arial\" size = 18 color = 'clWhite'>Hallo")
        << "Hallo" << "Arial" << 18 << false << "#ffffff" << false;
    // Capitals in a multi-word face are expected back with each word capitalised, so "COURIER NEW"
    // becomes "Courier New".
    QTest::newRow("two-word family in capitals")
        << QStringLiteral("<FONT FACE=\"COURIER NEW\">x") << "x" << "Courier New" << 0 << false << "" << false;
    // The inner FONT sets only size and colour; face and bold must carry over from the outer FONT
    // and the b tag.
    QTest::newRow("inner FONT inherits face and bold")
        << QStringLiteral("<FONT face=\"Arial\" size=\"18\" color=\"clYellow\"><b>Cap<FONT size=\"14\" color=\"clWhite\">Msg")
        << "Msg" << "Arial" << 14 << true << "#ffffff" << false;
    // Same markup as the row above, probed before the inner FONT, which must still show the outer
    // size and colour.
    QTest::newRow("outer FONT before the inner one")
        << QStringLiteral("<FONT face=\"Arial\" size=\"18\" color=\"clYellow\"><b>Cap<FONT size=\"14\" color=\"clWhite\">Msg")
        << "Cap" << "Arial" << 18 << true << "#ffff00" << false;
    // After </FONT>, "C" is expected back at the outer clNavy colour (#000080) and size 12, so
    // FONT states nest like a stack.
    QTest::newRow("closing FONT restores the outer one")
        << QStringLiteral("<FONT COLOR=\"clNavy\" SIZE=\"12\">A<FONT COLOR=\"clRed\">B</FONT>C")
        << "C" << "" << 12 << false << "#000080" << false;
    // Closing tags with nothing open must not fail, and the text after them carries no font
    // properties at all.
    QTest::newRow("stray closing FONT is harmless")
        << QStringLiteral("</FONT></FONT>x") << "x" << "" << 0 << false << "" << false;
    QTest::newRow("closing b ends bold")
        << QStringLiteral("<B>fett</B>normal") << "normal" << "" << 0 << false << "" << false;
    // Hex colours are accepted in mixed case and come back in lower case.
    QTest::newRow("hex colour")
        << QStringLiteral("<FONT COLOR=\"#1A2b3C\">x") << "x" << "" << 0 << false << "#1a2b3c" << false;
    // Six characters follow the #, but "+" is no hex digit, so the colour is dropped and no
    // foreground property is set.
    QTest::newRow("colour that only looks hex ignored")
        << QStringLiteral("<FONT COLOR=\"#+12345\">x") << "x" << "" << 0 << false << "" << false;
    QTest::newRow("unknown colour and size ignored")
        << QStringLiteral("<FONT COLOR=\"clNoSuch\" SIZE=\"abc\">x") << "x" << "" << 0 << false << "" << false;
    QTest::newRow("centred paragraph, blanks around =")
        << QStringLiteral("<P align = \"center\">Mitte") << "Mitte" << "" << 0 << false << "" << true;
    QTest::newRow("paragraph keeps the font around it")
        << QStringLiteral("<FONT face=\"Arial\" size=\"18\" color=\"clYellow\"><P align=\"center\">Mitte")
        << "Mitte" << "Arial" << 18 << false << "#ffff00" << true;
    // An unknown tag vanishes while the text between its tags stays.
    QTest::newRow("unknown tag dropped, its text kept")
        << QStringLiteral("<BLINK>da</BLINK>") << "da" << "" << 0 << false << "" << false;
    // Bold set before a br carries on into the text after the line break.
    QTest::newRow("text after br")
        << QStringLiteral("<b>oben<br>unten") << "unten" << "" << 0 << true << "" << false;
}

void TestBannerMarkup::formats()
{
    QFETCH(QString, markup);
    QFETCH(QString, probeText);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QString, colour);
    QFETCH(bool, centred);

    const QString rich = BannerMarkup::toRichText(markup);
    const Probe p = probe(rich, probeText);
    QVERIFY2(p.found, qPrintable(rich));
    // value(0) of an empty family list is an empty string, which matches the empty "not set"
    // column.
    QCOMPARE(p.format.fontFamilies().toStringList().value(0), family);
    // intProperty returns 0 for an absent property, which matches the 0 "not set" column.
    QCOMPARE(p.format.intProperty(QTextFormat::FontPixelSize), pixelSize);
    // Any weight from QFont::Bold upward counts as bold.
    QCOMPARE(p.format.fontWeight() >= QFont::Bold, bold);
    // An empty colour requires the foreground property to be absent, not merely black.
    if (colour.isEmpty())
        QVERIFY2(!p.format.hasProperty(QTextFormat::ForegroundBrush), qPrintable(rich));
    else
        QCOMPARE(p.format.foreground().color().name(), colour);
    // Only the horizontal-centre bit is tested, so other alignment flags do not affect the result.
    QCOMPARE(bool(p.alignment & Qt::AlignHCenter), centred);
}

void TestBannerMarkup::pictures()
{
    // The resolver maps the picture name STOP to a resource path; the "Stop" and "stop" lookups
    // below expect the name match to ignore case.
    const auto resolver = BannerMarkup::resolverFor({{QStringLiteral("STOP"), QStringLiteral(":/feedback/STOP.jpg")}});
    const QString markup = QStringLiteral("<FONT face=\"Arial\" size=\"18\" color=\"clYellow\"><P align=\"center\">"
                                          "<IMG src=\"Stop\"><br><br><b>Fehlermeldung<FONT size=\"14\" color=\"clWhite\">"
                                          "<br><br>Datensatz existiert bereits! <br><br>");
    const QString rich = BannerMarkup::toRichText(markup, resolver);
    // The resolved path must appear as an exact img tag in the rich text, not only somewhere in
    // it.
    QVERIFY2(rich.contains(QLatin1String("<img src=\":/feedback/STOP.jpg\">")), qPrintable(rich));

    QTextDocument doc;
    doc.setHtml(rich);
    const QString plain = doc.toPlainText();
    QVERIFY2(plain.contains(QLatin1String("Fehlermeldung")), qPrintable(plain));
    QVERIFY2(plain.contains(QLatin1String("Datensatz existiert bereits!")), qPrintable(plain));
    // The caption must come before the message in the rendered text, so the nested FONT and the br
    // tags keep their order.
    QVERIFY2(plain.indexOf(QLatin1String("Fehlermeldung")) < plain.indexOf(QLatin1String("Datensatz")), qPrintable(plain));

    // Unknown pictures, or no resolver at all, leave the image out instead of a broken one.
    QVERIFY(!BannerMarkup::toRichText(QStringLiteral("<IMG src=\"Nope\">x"), resolver).contains(QLatin1String("<img")));
    // Without a resolver no picture can be found, so no img tag at all is expected.
    QVERIFY(!BannerMarkup::toRichText(QStringLiteral("<img SRC=\"Stop\">x")).contains(QLatin1String("<img")));
    // Lower-case key, blanks around = and single quotes must still resolve to the resource path.
    QVERIFY(BannerMarkup::toRichText(QStringLiteral("<img SRC = 'stop'>x"), resolver).contains(QLatin1String(":/feedback/STOP.jpg")));
}

void TestBannerMarkup::textNeverBecomesMarkup_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("plainText");

    QTest::newRow("ampersand and quotes") << QStringLiteral("Tom & Jerry \"quoted\"") << QStringLiteral("Tom & Jerry \"quoted\"");
    // An entity in the input is passed through, not escaped again, so it renders as a single "&".
    QTest::newRow("entity kept") << QStringLiteral("a &amp; b") << QStringLiteral("a & b");
    // A "<" followed by a blank is ordinary text, not the start of a tag.
    QTest::newRow("comparison is not a tag") << QStringLiteral("a < b > c") << QStringLiteral("a < b > c");
    // A "<" with no closing ">" before the end stays visible text.
    QTest::newRow("unterminated tag stays text") << QStringLiteral("x <b") << QStringLiteral("x <b");
    // A ">" inside a quoted attribute value does not end the tag, so only "t" remains as text.
    QTest::newRow("quoted > inside a tag") << QStringLiteral("<FONT FACE=\"a>b\">t") << QStringLiteral("t");
    // The quote and semicolon in the face value must not reach the output as CSS, and the unknown
    // script tag is dropped while its text stays.
    QTest::newRow("face cannot break out of the style")
        << QStringLiteral("<FONT FACE=\"Arial'; color:red\"><script>x") << QStringLiteral("x");
    // Empty input must render as empty plain text.
    QTest::newRow("empty") << QString() << QString();
}

void TestBannerMarkup::textNeverBecomesMarkup()
{
    QFETCH(QString, markup);
    QFETCH(QString, plainText);
    const QString rich = BannerMarkup::toRichText(markup);
    QTextDocument doc;
    doc.setHtml(rich);
    QCOMPARE(doc.toPlainText(), plainText);
    // Checked for every row, not only the style row: the rich text must never contain the text
    // smuggled into the face value.
    QVERIFY2(!rich.contains(QLatin1String("color:red")), qPrintable(rich));
}

void TestBannerMarkup::colourNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hex");
    // Sixteen cl names plus edge cases: the name lookup ignores case, hex is lower-cased, and five
    // hex digits, non-hex letters or a name without the cl prefix give an empty string.
    const QList<std::pair<const char *, const char *>> table = {
        {"clYellow", "#ffff00"}, {"clWhite", "#ffffff"}, {"clRed", "#ff0000"},   {"clMaroon", "#800000"},
        {"clNavy", "#000080"},   {"clBlack", "#000000"}, {"clGreen", "#008000"}, {"clBlue", "#0000ff"},
        {"clAqua", "#00ffff"},   {"clLime", "#00ff00"},  {"clFuchsia", "#ff00ff"}, {"clSilver", "#c0c0c0"},
        {"clGray", "#808080"},   {"clOlive", "#808000"}, {"clPurple", "#800080"}, {"clTeal", "#008080"},
        {"CLYELLOW", "#ffff00"}, {"#ABCDEF", "#abcdef"}, {"#12345", ""},         {"#GGGGGG", ""},
        {"Yellow", ""},
    };
    // Each row is named after its input, so a failure shows the colour name at once.
    for (const auto &[name, hex] : table)
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(hex);
}

void TestBannerMarkup::colourNames()
{
    QFETCH(QString, name);
    QFETCH(QString, hex);
    QCOMPARE(BannerMarkup::colourToHex(name), hex);
}

QTEST_MAIN(TestBannerMarkup)
#include "tst_bannermarkup.moc"
