/*
 * Converts descriptions in both directions between the RTF model and a QTextDocument. fill walks
 * the model's paragraphs and runs and builds blocks, lists, text and picture resources through one
 * cursor. toModel walks the blocks and their fragments back into paragraphs and runs. Each helper
 * pair translates one kind of property both ways: lengths in twips versus 96-dpi pixels, list
 * styles, tab kinds, and character and paragraph formats. load and save chain these conversions
 * with the RTF reader and writer, and list items keep their hanging first line in a user property
 * so that it survives a round trip.
 */
#include "RtfTextDocument.h"

#include "RtfReader.h"
#include "RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <array>

namespace RtfTextDocument {

namespace {

// QTextDocument lengths are pixels at 96 dpi: 15 twips each.
constexpr double kTwipsPerPixel = 15.0;

// A list item's hanging first line (twips) is where other writers put the bullet. Qt draws the
// marker in front of the first line itself, so the item shows without it and keeps it here.
constexpr int kListHangingProperty = QTextFormat::UserProperty + 1;

double pixels(int twips)
{
    // Example: 1440 twips gives 96 pixels.
    return twips / kTwipsPerPixel;
}

int twips(double pixels)
{
    // Rounds to whole twips, so 10.5 pixels gives 158, from 157.5 rounded.
    return qRound(pixels * kTwipsPerPixel);
}

QTextListFormat::Style listStyle(Rtf::ListKind kind)
{
    switch (kind) {
    case Rtf::ListKind::Decimal: return QTextListFormat::ListDecimal;
    case Rtf::ListKind::LowerAlpha: return QTextListFormat::ListLowerAlpha;
    case Rtf::ListKind::UpperAlpha: return QTextListFormat::ListUpperAlpha;
    case Rtf::ListKind::LowerRoman: return QTextListFormat::ListLowerRoman;
    case Rtf::ListKind::UpperRoman: return QTextListFormat::ListUpperRoman;
    // Any kind without a numbered Qt style, Bullet included, becomes a disc.
    default: return QTextListFormat::ListDisc;
    }
}

Rtf::ListKind listKind(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return Rtf::ListKind::Decimal;
    case QTextListFormat::ListLowerAlpha: return Rtf::ListKind::LowerAlpha;
    case QTextListFormat::ListUpperAlpha: return Rtf::ListKind::UpperAlpha;
    case QTextListFormat::ListLowerRoman: return Rtf::ListKind::LowerRoman;
    case QTextListFormat::ListUpperRoman: return Rtf::ListKind::UpperRoman;
    // Any unlisted Qt style, such as circle or square, reads back as a bullet, so those styles do
    // not round-trip.
    default: return Rtf::ListKind::Bullet;
    }
}

QTextOption::TabType tabType(Rtf::TabStop::Kind kind)
{
    switch (kind) {
    case Rtf::TabStop::Kind::Center: return QTextOption::CenterTab;
    case Rtf::TabStop::Kind::Right: return QTextOption::RightTab;
    // Decimal tabs become Qt delimiter tabs; blockFormat supplies the delimiter character.
    case Rtf::TabStop::Kind::Decimal: return QTextOption::DelimiterTab;
    default: return QTextOption::LeftTab;
    }
}

Rtf::TabStop::Kind tabKind(QTextOption::TabType type)
{
    switch (type) {
    case QTextOption::CenterTab: return Rtf::TabStop::Kind::Center;
    case QTextOption::RightTab: return Rtf::TabStop::Kind::Right;
    case QTextOption::DelimiterTab: return Rtf::TabStop::Kind::Decimal;
    default: return Rtf::TabStop::Kind::Left;
    }
}

QTextCharFormat charFormat(const Rtf::CharFormat &f)
{
    QTextCharFormat cf;
    if (!f.font.isEmpty())
        cf.setFontFamilies(QStringList{f.font});
    // The model size is in half points, so 24 gives 12 pt.
    cf.setFontPointSize(f.halfPoints / 2.0);
    cf.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    cf.setFontItalic(f.italic);
    cf.setFontUnderline(f.underline);
    // Colour and highlight are optional; when either is absent, no brush is set for it.
    if (f.color)
        cf.setForeground(QColor::fromRgb(*f.color));
    if (f.highlight)
        cf.setBackground(QColor::fromRgb(*f.highlight));
    return cf;
}

std::optional<quint32> brushColor(const QTextCharFormat &cf, QTextFormat::Property property)
{
    if (!cf.hasProperty(property))
        return std::nullopt;
    const QBrush brush = cf.brushProperty(property);
    // A brush property can be present yet empty; that counts as no colour.
    if (brush.style() == Qt::NoBrush)
        return std::nullopt;
    // Alpha is dropped, leaving 0xRRGGBB, which is the form charFormat passes back to
    // QColor::fromRgb.
    return brush.color().rgb() & 0xFFFFFFu;
}

Rtf::CharFormat modelFormat(const QTextCharFormat &cf, const QFont &defaultFont)
{
    Rtf::CharFormat f;
    // Only the first listed family is kept; an unset family falls back to the document's default
    // font.
    f.font = cf.fontFamilies().toStringList().value(0);
    if (f.font.isEmpty())
        f.font = defaultFont.family();
    // Size comes from the first source that has one: the point size, then the pixel size, then the
    // default font's point or pixel size. Example: 16 px becomes 24 half points, which is 12 pt.
    // If no source has a size, halfPoints keeps its constructed value.
    if (cf.fontPointSize() > 0)
        f.halfPoints = qRound(cf.fontPointSize() * 2);
    else if (cf.hasProperty(QTextFormat::FontPixelSize) && cf.intProperty(QTextFormat::FontPixelSize) > 0)
        f.halfPoints = qRound(cf.intProperty(QTextFormat::FontPixelSize) * 1.5); // 96 dpi: 3/4 point a pixel
    else if (defaultFont.pointSizeF() > 0)
        f.halfPoints = qRound(defaultFont.pointSizeF() * 2);
    else if (defaultFont.pixelSize() > 0)
        f.halfPoints = qRound(defaultFont.pixelSize() * 1.5);
    // DemiBold and heavier count as bold, so semi-bold text comes back as plain bold.
    f.bold = cf.fontWeight() >= QFont::DemiBold;
    f.italic = cf.fontItalic();
    // Any underline style counts, so wavy or dotted underlines become a plain underline.
    f.underline = cf.fontUnderline() || cf.underlineStyle() != QTextCharFormat::NoUnderline;
    f.color = brushColor(cf, QTextFormat::ForegroundBrush);
    f.highlight = brushColor(cf, QTextFormat::BackgroundBrush);
    return f;
}

// listIndent is the pixel indent the enclosing QTextList already draws; subtracting it keeps the
// total at the paragraph's left indent. Example: a leftIndent of 720 twips (48 px) at list level 0
// with an indentWidth of 40 gives a left margin of 8 px.
QTextBlockFormat blockFormat(const Rtf::Paragraph &p, double listIndent)
{
    QTextBlockFormat bf;
    switch (p.alignment) {
    case Rtf::Alignment::Left: bf.setAlignment(Qt::AlignLeft); break;
    case Rtf::Alignment::Center: bf.setAlignment(Qt::AlignHCenter); break;
    case Rtf::Alignment::Right: bf.setAlignment(Qt::AlignRight); break;
    case Rtf::Alignment::Justify: bf.setAlignment(Qt::AlignJustify); break;
    }
    // The list itself indents its items; the margin keeps the rest of the paragraph's indent.
    bf.setLeftMargin(pixels(p.leftIndent) - listIndent);
    bf.setRightMargin(pixels(p.rightIndent));
    int firstLine = p.firstLineIndent;
    // Only list items move a negative first-line indent into kListHangingProperty, in twips, and
    // replace it with zero.
    if (listIndent > 0 && firstLine < 0) {
        bf.setProperty(kListHangingProperty, firstLine);
        firstLine = 0;
    }
    bf.setTextIndent(pixels(firstLine));
    bf.setTopMargin(pixels(p.spaceBefore));
    bf.setBottomMargin(pixels(p.spaceAfter));
    // As a multiple, 240 means single spacing, so 360 gives 150% proportional height. Otherwise a
    // positive value is a minimum height and a negative value an exact height, both in twips. Zero
    // leaves Qt's default spacing.
    if (p.lineMultiple && p.lineSpacing > 0)
        bf.setLineHeight(p.lineSpacing / 2.4, QTextBlockFormat::ProportionalHeight); // 240 = one line
    else if (!p.lineMultiple && p.lineSpacing > 0)
        bf.setLineHeight(pixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (!p.lineMultiple && p.lineSpacing < 0)
        bf.setLineHeight(pixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
    QList<QTextOption::Tab> tabs;
    for (const Rtf::TabStop &tab : p.tabs)
        tabs.append(QTextOption::Tab(pixels(tab.position), tabType(tab.kind), tab.kind == Rtf::TabStop::Kind::Decimal ? QChar(u',') : QChar()));
    bf.setTabPositions(tabs);
    return bf;
}

// Reverses blockFormat; indentWidth is the document's indent step in pixels, used both for block
// indent levels and for list indents.
Rtf::Paragraph modelParagraph(const QTextBlock &block, double indentWidth)
{
    const QTextBlockFormat bf = block.blockFormat();
    Rtf::Paragraph p;
    const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
    // Center and justify are tested before right because the masked alignment can combine flags;
    // left, or any unmatched value, leaves p.alignment as constructed.
    if (align & Qt::AlignHCenter)
        p.alignment = Rtf::Alignment::Center;
    else if (align & Qt::AlignJustify)
        p.alignment = Rtf::Alignment::Justify;
    else if (align & (Qt::AlignRight | Qt::AlignTrailing))
        p.alignment = Rtf::Alignment::Right;
    // Adds back what the list and the block indent level draw. Example: a margin of 8 px plus list
    // indent 1 × 40 px gives 48 px, which is 720 twips, the inverse of the example in blockFormat.
    double left = bf.leftMargin() + bf.indent() * indentWidth;
    if (const QTextList *list = block.textList()) {
        const QTextListFormat lf = list->format();
        p.list = listKind(lf.style());
        // Qt list indents start at 1 and model levels at 0; the clamp keeps levels within 0..8,
        // matching the nine open-list slots that fill uses.
        p.listLevel = std::clamp(lf.indent() - 1, 0, 8);
        left += lf.indent() * indentWidth;
    }
    p.leftIndent = twips(left);
    p.rightIndent = twips(bf.rightMargin());
    p.firstLineIndent = twips(bf.textIndent());
    // The hanging indent is added back only while the block is still in a list, so an item taken
    // out of its list loses it.
    if (block.textList() && bf.hasProperty(kListHangingProperty))
        p.firstLineIndent += bf.intProperty(kListHangingProperty);
    p.spaceBefore = twips(bf.topMargin());
    p.spaceAfter = twips(bf.bottomMargin());
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        p.lineMultiple = true;
        // Inverse of the 2.4 factor: 150% gives 360.
        p.lineSpacing = qRound(bf.lineHeight() * 2.4);
        break;
    case QTextBlockFormat::MinimumHeight: p.lineSpacing = twips(bf.lineHeight()); break;
    case QTextBlockFormat::FixedHeight: p.lineSpacing = -twips(bf.lineHeight()); break;
    default: break;
    }
    // The delimiter character is not read back, so every delimiter tab returns as a decimal tab.
    for (const QTextOption::Tab &tab : bf.tabPositions())
        p.tabs.append(Rtf::TabStop{twips(tab.position), tabKind(tab.type)});
    return p;
}

QImage pictureImage(const Rtf::Picture &picture)
{
    // Only PNG, JPEG or untyped pictures are decoded, by their content; other types, and data Qt
    // cannot decode, give a null image that fill skips.
    if (picture.type == "png" || picture.type == "jpeg" || picture.type.isEmpty())
        return QImage::fromData(picture.data);
    return QImage(); // metafiles and device bitmaps are not drawn here
}

// Re-encodes the image resource named by the format as PNG, whatever format it was loaded from.
Rtf::Picture modelPicture(const QTextDocument &document, const QTextImageFormat &f)
{
    Rtf::Picture picture;
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(f.name()));
    const QImage image = qvariant_cast<QImage>(resource);
    // A missing resource leaves the data empty, yet the picture is still typed as PNG.
    if (!image.isNull()) {
        QBuffer buffer(&picture.data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    picture.type = "png";
    // The format's display size wins; without one, the image's pixel size is used, which is 0 for
    // a missing image.
    picture.widthTwips = twips(f.width() > 0 ? f.width() : image.width());
    picture.heightTwips = twips(f.height() > 0 ? f.height() : image.height());
    return picture;
}

} // namespace

// Replaces the document's content with the model inside a single edit block.
void fill(QTextDocument *document, const Rtf::Document &model)
{
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Slot n holds the list most recently opened at level n; QPointer turns null if that list
    // object is deleted.
    std::array<QPointer<QTextList>, 9> lists{}; // the open list of each level
    int pictureNumber = 0;
    bool first = true;
    for (const Rtf::Paragraph &p : model.paragraphs) {
        const bool listed = p.list != Rtf::ListKind::None;
        const double listIndent = listed ? (p.listLevel + 1) * document->indentWidth() : 0.0;
        const QTextBlockFormat bf = blockFormat(p, listIndent);
        // A cleared document already has one empty block, so the first paragraph reuses it rather
        // than leaving a blank line on top.
        if (first)
            cursor.setBlockFormat(bf);
        else
            cursor.insertBlock(bf, QTextCharFormat());
        first = false;
        if (!listed) {
            // A paragraph outside any list closes every level, so items after it start new lists.
            lists.fill(nullptr);
        } else {
            // Closes every deeper level, so a later deeper item starts a fresh sublist instead of
            // continuing an earlier one.
            std::fill(lists.begin() + p.listLevel + 1, lists.end(), nullptr);
            QPointer<QTextList> &list = lists[p.listLevel];
            // An item joins the open list of its level only when the style matches. Example:
            // decimal items followed by a bullet at the same level give two separate lists.
            if (list && list->format().style() == listStyle(p.list)) {
                list->add(cursor.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(listStyle(p.list));
                // Qt indents start at 1, which is why listIndent uses listLevel + 1.
                lf.setIndent(p.listLevel + 1);
                list = cursor.createList(lf);
            }
        }
        for (const Rtf::Run &run : p.runs) {
            const QTextCharFormat cf = charFormat(run.format);
            if (!run.picture) {
                // A paragraph separator inside a run would split the block: keep it a line break.
                cursor.insertText(QString(run.text).replace(QChar::ParagraphSeparator, QChar::LineSeparator), cf);
                continue;
            }
            const QImage image = pictureImage(*run.picture);
            // Pictures that cannot be decoded are dropped without notice.
            if (image.isNull())
                continue;
            // The counter makes each resource name unique within one fill.
            const QString name = QStringLiteral("rtfpicture:%1").arg(++pictureNumber);
            document->addResource(QTextDocument::ImageResource, QUrl(name), image);
            QTextImageFormat imf;
            // The run's character format is merged in first, so the image keeps its run's
            // formatting.
            imf.merge(cf);
            imf.setName(name);
            imf.setWidth(pixels(run.picture->widthTwips));
            imf.setHeight(pixels(run.picture->heightTwips));
            cursor.insertImage(imf);
        }
    }
    cursor.endEditBlock();
}

// Adjacent text fragments whose model formats compare equal merge into one run, while each image
// character becomes its own picture run.
Rtf::Document toModel(const QTextDocument &document)
{
    Rtf::Document model;
    if (document.isEmpty())
        return model; // an empty description, not one empty paragraph
    const QFont defaultFont = document.defaultFont();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Rtf::Paragraph p = modelParagraph(block, document.indentWidth());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            const Rtf::CharFormat format = modelFormat(cf, defaultFont);
            if (cf.isImageFormat()) {
                const Rtf::Picture picture = modelPicture(document, cf.toImageFormat());
                // One image fragment can span several object characters; each becomes a separate
                // run carrying the same picture.
                for (int i = 0; i < fragment.length(); ++i)
                    p.runs.append(Rtf::Run{QString(), format, picture});
                continue;
            }
            // Merging compares model formats, so fragments that differ only in Qt properties the
            // model drops become one run.
            if (!p.runs.isEmpty() && !p.runs.last().picture && p.runs.last().format == format)
                p.runs.last().text += fragment.text();
            else
                p.runs.append(Rtf::Run{fragment.text(), format, std::nullopt});
        }
        model.paragraphs.append(std::move(p));
    }
    return model;
}

void load(QTextDocument *document, QByteArrayView bytes)
{
    // The reader's model replaces whatever the document held.
    fill(document, Rtf::read(bytes));
}

QByteArray save(const QTextDocument &document)
{
    // Pictures are written as the PNG that modelPicture produced.
    return Rtf::write(toModel(document));
}

} // namespace RtfTextDocument
