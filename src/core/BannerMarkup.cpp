/*
 * Converts banner markup, an HTML-like text with font, b/strong, i/em, u, br, p and img tags, into
 * Qt rich text. toRichText walks the markup, splitting it into text runs and tags found by
 * nextTagStart and tagEnd. Each tag body is parsed by parseTag and handed to a RichTextWriter,
 * which keeps a stack of font states and nesting counters for bold, italic and underline. Every
 * text run is escaped and wrapped in a span carrying the style in force at that point, so
 * unbalanced or unknown tags only lose their effect. Picture names go through a caller-supplied
 * resolver, which resolverFor can build from a name map.
 */
#include "BannerMarkup.h"

#include <algorithm>

#include <QHash>
#include <QList>
#include <QStringList>

namespace BannerMarkup {

namespace {

// An empty family or colour and a pixelSize of 0 mean "not set", and styleOf leaves that property
// out.
struct FontState
{
    QString family;
    int pixelSize = 0;
    QString colour;
    bool bold = false;
    bool italic = false;
};

// A repeated attribute keeps its last value, because insert replaces.
struct Tag
{
    QString name; // lower case
    bool closing = false;
    QHash<QString, QString> attributes; // lower-case names
};

const QHash<QString, QString> &colourNames()
{
    // The banner's colour names; lower-case keys so the lookup ignores case.
    static const QHash<QString, QString> names = {
        {QStringLiteral("clblack"), QStringLiteral("#000000")},
        {QStringLiteral("clmaroon"), QStringLiteral("#800000")},
        {QStringLiteral("clgreen"), QStringLiteral("#008000")},
        {QStringLiteral("clolive"), QStringLiteral("#808000")},
        {QStringLiteral("clnavy"), QStringLiteral("#000080")},
        {QStringLiteral("clpurple"), QStringLiteral("#800080")},
        {QStringLiteral("clteal"), QStringLiteral("#008080")},
        {QStringLiteral("clgray"), QStringLiteral("#808080")},
        {QStringLiteral("clgrey"), QStringLiteral("#808080")},
        {QStringLiteral("clsilver"), QStringLiteral("#c0c0c0")},
        {QStringLiteral("clred"), QStringLiteral("#ff0000")},
        {QStringLiteral("cllime"), QStringLiteral("#00ff00")},
        {QStringLiteral("clyellow"), QStringLiteral("#ffff00")},
        {QStringLiteral("clblue"), QStringLiteral("#0000ff")},
        {QStringLiteral("clfuchsia"), QStringLiteral("#ff00ff")},
        {QStringLiteral("claqua"), QStringLiteral("#00ffff")},
        {QStringLiteral("clwhite"), QStringLiteral("#ffffff")},
    };
    return names;
}

// toHtmlEscaped covers <, >, & and the double quote; the apostrophe is added so the value also
// stays intact inside single quotes.
QString escapeAttribute(const QString &value)
{
    QString out = value.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

// Text between tags: markup characters are escaped, but entities the author wrote stay entities.
QString escapeText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('<')) {
            out += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QStringLiteral("&gt;");
        } else if (c == QLatin1Char('"')) {
            out += QStringLiteral("&quot;");
        } else if (c == QLatin1Char('&')) {
            // The ampersand is kept only when an optional '#', one to ten ASCII letters or digits
            // and a ';' follow. So "&amp;" and "&#39;" stay, while "a & b" or "&x" gets "&amp;".
            // Only the '&' is written here; later iterations copy the following characters.
            qsizetype j = i + 1;
            if (j < text.size() && text[j] == QLatin1Char('#'))
                ++j;
            const qsizetype nameStart = j;
            while (j < text.size() && j - nameStart < 10 && text[j].isLetterOrNumber() && text[j].unicode() < 128)
                ++j;
            const bool entity = j > nameStart && j < text.size() && text[j] == QLatin1Char(';');
            out += entity ? QStringLiteral("&") : QStringLiteral("&amp;");
        } else {
            out += c;
        }
    }
    return out;
}

// "ARIAL BOLD" → Arial, bold; an all-capitals family gets its usual capitalisation back.
void applyFace(const QString &face, FontState &state)
{
    // Style words are peeled off only from the end, so "ARIAL BOLD ITALIC" sets both, while a
    // style word in the middle stays in the family.
    QStringList words = face.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (!words.isEmpty()) {
        const QString last = words.last().toLower();
        if (last == QLatin1String("bold"))
            state.bold = true;
        else if (last == QLatin1String("italic"))
            state.italic = true;
        else
            break;
        words.removeLast();
    }
    QString family;
    for (QString word : std::as_const(words)) {
        // Only characters that can stand in a family name, so the style attribute stays intact.
        word.removeIf([](QChar c) { return !(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')); });
        if (word.isEmpty())
            continue;
        // "TIMES NEW ROMAN" becomes "Times New Roman"; a mixed-case word such as "DejaVu" stays as
        // written.
        if (word == word.toUpper())
            word = word.left(1) + word.mid(1).toLower();
        if (!family.isEmpty())
            family += QLatin1Char(' ');
        family += word;
    }
    // A face made only of style words keeps the inherited family.
    if (!family.isEmpty())
        state.family = family;
}

// Bold and italic are on if either the font face or an open b/i tag asks for them. An empty result
// makes text() write plain escaped text. Example: Arial, 12, bold gives "font-family:'Arial';
// font-size:12px; font-weight:bold;".
QString styleOf(const FontState &font, bool bold, bool italic, bool underline)
{
    QString style;
    if (!font.family.isEmpty())
        style += QStringLiteral("font-family:'%1'; ").arg(font.family);
    if (font.pixelSize > 0)
        style += QStringLiteral("font-size:%1px; ").arg(font.pixelSize);
    if (bold || font.bold)
        style += QStringLiteral("font-weight:bold; ");
    if (italic || font.italic)
        style += QStringLiteral("font-style:italic; ");
    if (underline)
        style += QStringLiteral("text-decoration:underline; ");
    if (!font.colour.isEmpty())
        style += QStringLiteral("color:%1; ").arg(font.colour);
    return style.trimmed();
}

// Finds the '>' that ends the tag opened at `start`, honouring quoted attribute values.
qsizetype tagEnd(const QString &markup, qsizetype start)
{
    // A '>' inside "…" or '…' does not end the tag, as in <img src="a>b.png">.
    QChar quote;
    for (qsizetype i = start + 1; i < markup.size(); ++i) {
        const QChar c = markup[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i;
        }
    }
    // An unbalanced quote: fall back to the first '>' so the rest of the text survives.
    return markup.indexOf(QLatin1Char('>'), start + 1);
}

// body is the text between '<' and '>'. An attribute without '=' gets an empty value, and an
// unquoted value runs to the next blank. Example: font face="Arial Bold" size=14 gives name
// "font", face "Arial Bold" and size "14".
Tag parseTag(QStringView body)
{
    Tag tag;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < body.size() && body[i].isSpace())
            ++i;
    };
    skipBlanks();
    if (i < body.size() && body[i] == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < body.size() && body[i].isLetterOrNumber())
        ++i;
    tag.name = body.mid(nameStart, i - nameStart).toString().toLower();
    while (i < body.size()) {
        skipBlanks();
        const qsizetype attrStart = i;
        while (i < body.size() && !body[i].isSpace() && body[i] != QLatin1Char('=') && body[i] != QLatin1Char('/'))
            ++i;
        const QString attrName = body.mid(attrStart, i - attrStart).toString().toLower();
        if (attrName.isEmpty()) {
            // Skipping one character keeps the loop moving; otherwise a '/' or '=' that starts no
            // name would be met again for ever.
            ++i; // a stray '/' or '='
            continue;
        }
        skipBlanks();
        QString value;
        if (i < body.size() && body[i] == QLatin1Char('=')) {
            ++i;
            skipBlanks();
            if (i < body.size() && (body[i] == QLatin1Char('"') || body[i] == QLatin1Char('\''))) {
                const QChar quote = body[i++];
                const qsizetype valueStart = i;
                while (i < body.size() && body[i] != quote)
                    ++i;
                value = body.mid(valueStart, i - valueStart).toString();
                // Steps past the closing quote; without one, the value runs to the end of the
                // body.
                ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < body.size() && !body[i].isSpace())
                    ++i;
                value = body.mid(valueStart, i - valueStart).toString();
            }
        }
        tag.attributes.insert(attrName, value);
    }
    return tag;
}

} // namespace

// Accepts "#rrggbb" with hex digits in either case, returned lower-cased, or a listed name in any
// case. Anything else, such as "#fff" or "", gives an empty string, which callers read as no
// colour.
QString colourToHex(const QString &colour)
{
    const QString trimmed = colour.trimmed();
    if (trimmed.size() == 7 && trimmed.startsWith(QLatin1Char('#'))) {
        // Six hex digits and nothing else: toUInt would also take "0x", signs and blanks.
        const bool hex = std::all_of(trimmed.cbegin() + 1, trimmed.cend(), [](QChar c) {
            return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
        });
        return hex ? trimmed.toLower() : QString();
    }
    return colourNames().value(trimmed.toLower());
}

// The lower-cased hash is captured by value, so the resolver does not depend on `pictures`. A
// lookup trims and lower-cases the name, and an unknown name yields an empty string. Keys that
// differ only in case keep the later one in map order.
PictureResolver resolverFor(const QMap<QString, QString> &pictures)
{
    QHash<QString, QString> byLowerName;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        byLowerName.insert(it.key().toLower(), it.value());
    return [byLowerName](const QString &name) { return byLowerName.value(name.trimmed().toLower()); };
}

namespace {

// The state of one conversion: the open fonts, the depth of each style tag, the open paragraph.
class RichTextWriter
{
public:
    // Keeps only a reference to the resolver, so the writer must not outlive it, as in toRichText.
    explicit RichTextWriter(const PictureResolver &resolvePicture) : m_resolvePicture(resolvePicture) {}

    void text(QStringView text)
    {
        if (text.isEmpty())
            return;
        // m_fonts never drops its first entry, because font() pops only while more than one
        // remain, so last() always exists.
        const QString style = styleOf(m_fonts.last(), m_bold > 0, m_italic > 0, m_underline > 0);
        if (style.isEmpty())
            m_out += escapeText(text);
        else
            m_out += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escapeText(text));
    }

    void tag(const Tag &tag)
    {
        if (tag.name == QLatin1String("font"))
            font(tag);
        else if (tag.name == QLatin1String("b") || tag.name == QLatin1String("strong"))
            depth(m_bold, tag.closing);
        else if (tag.name == QLatin1String("i") || tag.name == QLatin1String("em"))
            depth(m_italic, tag.closing);
        else if (tag.name == QLatin1String("u"))
            depth(m_underline, tag.closing);
        else if (tag.name == QLatin1String("br") && !tag.closing)
            m_out += QStringLiteral("<br>");
        else if (tag.name == QLatin1String("p"))
            paragraph(tag);
        else if (tag.name == QLatin1String("img") && !tag.closing)
            picture(tag);
        // Every other tag (and comments) is dropped; its text content still shows.
    }

    QString finish()
    {
        closeParagraph();
        return m_out;
    }

private:
    // A stray closing tag leaves the counter at 0 rather than negative, so "</b>" cannot cancel a
    // later "<b>".
    static void depth(int &counter, bool closing) { counter = closing ? qMax(0, counter - 1) : counter + 1; }

    void font(const Tag &tag)
    {
        if (tag.closing) {
            if (m_fonts.size() > 1)
                m_fonts.removeLast();
            return;
        }
        // A new font starts as a copy of the enclosing one, so nested fonts override only what
        // they set. <font size=20><font color=clRed> gives 20 px red text.
        FontState state = m_fonts.last();
        if (tag.attributes.contains(QStringLiteral("face")))
            applyFace(tag.attributes.value(QStringLiteral("face")), state);
        bool ok = false;
        // The size is taken as pixels, and only values from 1 to 500 are accepted; others keep the
        // inherited size.
        const int size = tag.attributes.value(QStringLiteral("size")).trimmed().toInt(&ok);
        if (ok && size > 0 && size <= 500)
            state.pixelSize = size;
        const QString colour = colourToHex(tag.attributes.value(QStringLiteral("color")));
        if (!colour.isEmpty())
            state.colour = colour;
        m_fonts.append(state);
    }

    void paragraph(const Tag &tag)
    {
        // Any open paragraph is closed first, so paragraphs never nest. A "</p>" only closes, and
        // finish() closes the last one.
        closeParagraph();
        if (tag.closing)
            return;
        const QString align = tag.attributes.value(QStringLiteral("align")).trimmed().toLower();
        static const QStringList alignments = {QStringLiteral("left"), QStringLiteral("center"),
                                               QStringLiteral("right"), QStringLiteral("justify")};
        // Only the four listed alignments reach the output; any other value gives a plain <p>.
        m_out += alignments.contains(align) ? QStringLiteral("<p align=\"%1\">").arg(align) : QStringLiteral("<p>");
        m_paragraphOpen = true;
    }

    void picture(const Tag &tag)
    {
        const QString name = tag.attributes.value(QStringLiteral("src"));
        // A null resolver resolves nothing, so the picture is left out.
        const QString url = m_resolvePicture ? m_resolvePicture(name) : QString();
        // An unknown picture is left out rather than drawn as a broken image.
        if (!url.isEmpty())
            m_out += QStringLiteral("<img src=\"%1\">").arg(escapeAttribute(url));
    }

    void closeParagraph()
    {
        if (m_paragraphOpen)
            m_out += QStringLiteral("</p>");
        m_paragraphOpen = false;
    }

    const PictureResolver &m_resolvePicture;
    QString m_out;
    QList<FontState> m_fonts{FontState{}};
    int m_bold = 0;
    int m_italic = 0;
    int m_underline = 0;
    bool m_paragraphOpen = false;
};

// Where the next tag starts at or after `pos`: a '<' that does not start a tag name (as in
// "a < b") is text. -1 when none follows.
qsizetype nextTagStart(const QString &markup, qsizetype pos)
{
    // In "a < b <b>x" the first '<' is followed by a blank and is skipped, and the second one is
    // returned. A trailing '<' is text. '!' admits comments and declarations, which tag() then
    // drops.
    qsizetype open = markup.indexOf(QLatin1Char('<'), pos);
    while (open >= 0 && open + 1 < markup.size()) {
        const QChar next = markup[open + 1];
        if (next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!'))
            return open;
        open = markup.indexOf(QLatin1Char('<'), open + 1);
    }
    return -1;
}

} // namespace

QString toRichText(const QString &markup, const PictureResolver &resolvePicture)
{
    // Each text run is written with the state in force before the following tag is applied. When
    // no complete tag remains, because no tag starts or no '>' closes it, the rest of the markup,
    // including an unclosed '<', is written as escaped text.
    RichTextWriter writer(resolvePicture);
    qsizetype pos = 0;
    while (pos < markup.size()) {
        const qsizetype open = nextTagStart(markup, pos);
        const qsizetype close = open < 0 ? -1 : tagEnd(markup, open);
        if (close < 0) {
            writer.text(QStringView(markup).mid(pos));
            break;
        }
        writer.text(QStringView(markup).mid(pos, open - pos));
        writer.tag(parseTag(QStringView(markup).mid(open + 1, close - open - 1)));
        pos = close + 1;
    }
    return writer.finish();
}

} // namespace BannerMarkup
