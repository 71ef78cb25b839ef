#include "BannerMarkup.h"

#include <algorithm>

#include <QHash>
#include <QList>
#include <QStringList>

namespace BannerMarkup {

namespace {

struct FontState
{
    QString family;
    int pixelSize = 0;
    QString colour;
    bool bold = false;
    bool italic = false;
};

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
        if (word == word.toUpper())
            word = word.left(1) + word.mid(1).toLower();
        if (!family.isEmpty())
            family += QLatin1Char(' ');
        family += word;
    }
    if (!family.isEmpty())
        state.family = family;
}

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

PictureResolver resolverFor(const QMap<QString, QString> &pictures)
{
    QHash<QString, QString> byLowerName;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        byLowerName.insert(it.key().toLower(), it.value());
    return [byLowerName](const QString &name) { return byLowerName.value(name.trimmed().toLower()); };
}

QString toRichText(const QString &markup, const PictureResolver &resolvePicture)
{
    QString out;
    QList<FontState> fonts{FontState{}};
    int boldDepth = 0;
    int italicDepth = 0;
    int underlineDepth = 0;
    bool paragraphOpen = false;

    const auto emitText = [&](QStringView text) {
        if (text.isEmpty())
            return;
        const QString style = styleOf(fonts.last(), boldDepth > 0, italicDepth > 0, underlineDepth > 0);
        if (style.isEmpty())
            out += escapeText(text);
        else
            out += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escapeText(text));
    };
    const auto closeParagraph = [&] {
        if (paragraphOpen)
            out += QStringLiteral("</p>");
        paragraphOpen = false;
    };

    qsizetype pos = 0;
    while (pos < markup.size()) {
        qsizetype open = markup.indexOf(QLatin1Char('<'), pos);
        // A '<' that does not start a tag name (as in "a < b") is text.
        while (open >= 0 && open + 1 < markup.size()) {
            const QChar next = markup[open + 1];
            if (next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!'))
                break;
            open = markup.indexOf(QLatin1Char('<'), open + 1);
        }
        if (open < 0 || open + 1 >= markup.size()) {
            emitText(QStringView(markup).mid(pos));
            break;
        }
        const qsizetype close = tagEnd(markup, open);
        if (close < 0) {
            emitText(QStringView(markup).mid(pos));
            break;
        }
        emitText(QStringView(markup).mid(pos, open - pos));
        pos = close + 1;

        const Tag tag = parseTag(QStringView(markup).mid(open + 1, close - open - 1));
        if (tag.name == QLatin1String("font")) {
            if (tag.closing) {
                if (fonts.size() > 1)
                    fonts.removeLast();
                continue;
            }
            FontState state = fonts.last();
            if (tag.attributes.contains(QStringLiteral("face")))
                applyFace(tag.attributes.value(QStringLiteral("face")), state);
            bool ok = false;
            const int size = tag.attributes.value(QStringLiteral("size")).trimmed().toInt(&ok);
            if (ok && size > 0 && size <= 500)
                state.pixelSize = size;
            const QString colour = colourToHex(tag.attributes.value(QStringLiteral("color")));
            if (!colour.isEmpty())
                state.colour = colour;
            fonts.append(state);
        } else if (tag.name == QLatin1String("b") || tag.name == QLatin1String("strong")) {
            boldDepth = tag.closing ? qMax(0, boldDepth - 1) : boldDepth + 1;
        } else if (tag.name == QLatin1String("i") || tag.name == QLatin1String("em")) {
            italicDepth = tag.closing ? qMax(0, italicDepth - 1) : italicDepth + 1;
        } else if (tag.name == QLatin1String("u")) {
            underlineDepth = tag.closing ? qMax(0, underlineDepth - 1) : underlineDepth + 1;
        } else if (tag.name == QLatin1String("br")) {
            if (!tag.closing)
                out += QStringLiteral("<br>");
        } else if (tag.name == QLatin1String("p")) {
            closeParagraph();
            if (tag.closing)
                continue;
            const QString align = tag.attributes.value(QStringLiteral("align")).trimmed().toLower();
            static const QStringList alignments = {QStringLiteral("left"), QStringLiteral("center"),
                                                   QStringLiteral("right"), QStringLiteral("justify")};
            out += alignments.contains(align) ? QStringLiteral("<p align=\"%1\">").arg(align) : QStringLiteral("<p>");
            paragraphOpen = true;
        } else if (tag.name == QLatin1String("img") && !tag.closing) {
            const QString name = tag.attributes.value(QStringLiteral("src"));
            const QString url = resolvePicture ? resolvePicture(name) : QString();
            // An unknown picture is left out rather than drawn as a broken image.
            if (!url.isEmpty())
                out += QStringLiteral("<img src=\"%1\">").arg(escapeAttribute(url));
        }
        // Every other tag (and comments) is dropped; its text content still shows.
    }
    closeParagraph();
    return out;
}

} // namespace BannerMarkup
