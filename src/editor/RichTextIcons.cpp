/*
 * Draws the tool-bar icons on 22-pixel transparent pixmaps. icon() compares the name against each
 * known name in turn and picks one of four ways to build the icon: a standard icon of the given
 * style, a text glyph, schematic paragraph lines, or a shape painted through a function pointer.
 * An unknown name gets an empty QIcon.
 */
#include "RichTextIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace RichTextIcons {

namespace {

constexpr int kSize = 22;

QPixmap canvas()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Text of more than one character gets 12-pixel type instead of 16 so that "ab" fits. A valid bar
// colour shrinks the text area by 4 pixels at the bottom and fills that strip with the colour. A
// valid background colour fills a band behind the text. The default invalid QColor means neither
// is drawn.
QIcon glyph(const QString &text, bool bold = false, bool italic = false, bool underline = false,
            const QColor &bar = QColor(), const QColor &background = QColor())
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (background.isValid())
        p.fillRect(QRect(2, 3, kSize - 4, kSize - 8), background);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(text.size() > 1 ? 12 : 16);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, kSize, bar.isValid() ? kSize - 4 : kSize), Qt::AlignCenter, text);
    if (bar.isValid())
        p.fillRect(QRect(3, kSize - 5, kSize - 6, 4), bar);
    return QIcon(pixmap);
}

// Text lines of a paragraph in the given alignment; `indent` shifts them right.
QIcon lines(Qt::Alignment alignment, int indent = 0, bool numbers = false)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1.5));
    const int widths[] = {16, 11, 16, 8};
    for (int i = 0; i < 4; ++i) {
        // Four lines are drawn 4 pixels apart from y=4. The usable width is 18, less the indent,
        // less 6 when numbered. For example, indent 6 gives full 12, so the widths 16, 11, 16 and
        // 8 become 12, 11, 12 and 8, all starting at x=8. Justify draws every line at full width.
        const int full = 18 - indent - (numbers ? 6 : 0);
        const int w = alignment == Qt::AlignJustify ? full : qMin(full, widths[i]);
        int x = 2 + indent + (numbers ? 6 : 0);
        // Centre adds half the leftover width and right adds all of it. For example, an 8-pixel
        // line in the unindented 18-pixel width, centred, starts at x = 2 + 5 = 7.
        if (alignment == Qt::AlignHCenter)
            x += (full - w) / 2;
        else if (alignment == Qt::AlignRight)
            x += full - w;
        const int y = 4 + i * 4;
        p.drawLine(x, y, x + w, y);
        // Numbering puts a 3-pixel square, level with each line, in the 6-pixel gutter the lines
        // were shifted past.
        if (numbers)
            p.fillRect(2, y - 1, 3, 3, Qt::black);
    }
    // An indented icon gets a small right-pointing arrow in the space the shifted lines leave
    // free.
    if (indent > 0) {
        p.drawLine(1, 10, 5, 10);
        p.drawLine(3, 8, 5, 10);
        p.drawLine(3, 12, 5, 10);
    }
    return QIcon(pixmap);
}

// Shared setup for the shape icons is antialiasing and a 1.3-pixel black pen. A shape function may
// change the pen or brush for its own strokes, since each pixmap has its own painter.
QIcon drawn(void (*paint)(QPainter &))
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.3));
    paint(p);
    return QIcon(pixmap);
}

void magnifier(QPainter &p)
{
    p.drawEllipse(QRectF(3, 3, 10, 10));
    p.setPen(QPen(Qt::black, 2.5));
    p.drawLine(QPointF(12, 12), QPointF(18, 18));
}

void printerShape(QPainter &p)
{
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 2, 10, 7));
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(2, 9, 18, 7));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 14, 10, 6));
}

void previewShape(QPainter &p)
{
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2, 2, 13, 17));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8, 9, 7, 7));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(14, 15), QPointF(19, 20));
}

void copyShape(QPainter &p)
{
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 3, 10, 12));
    p.drawRect(QRectF(8, 7, 10, 12));
}

void pasteShape(QPainter &p)
{
    p.setBrush(QColor(205, 170, 110));
    p.drawRect(QRectF(3, 4, 14, 16));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 9, 10, 11));
    p.setBrush(Qt::gray);
    p.drawRect(QRectF(7, 2, 6, 4));
}

} // namespace

// The style is dereferenced only for new, open and save; every other name is drawn here without
// it.
QIcon icon(const QString &name, const QStyle *style)
{
    if (name == QLatin1String("new"))
        return style->standardIcon(QStyle::SP_FileIcon);
    if (name == QLatin1String("open"))
        return style->standardIcon(QStyle::SP_DialogOpenButton);
    if (name == QLatin1String("save"))
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    if (name == QLatin1String("print"))
        return drawn(printerShape);
    if (name == QLatin1String("preview"))
        return drawn(previewShape);
    if (name == QLatin1String("find"))
        return drawn(magnifier);
    if (name == QLatin1String("cut"))
        return glyph(QStringLiteral("\u2702"));
    if (name == QLatin1String("copy"))
        return drawn(copyShape);
    if (name == QLatin1String("paste"))
        return drawn(pasteShape);
    if (name == QLatin1String("undo"))
        return glyph(QStringLiteral("\u21B6"), true);
    if (name == QLatin1String("redo"))
        return glyph(QStringLiteral("\u21B7"), true);
    if (name == QLatin1String("bold"))
        return glyph(QStringLiteral("B"), true);
    if (name == QLatin1String("italic"))
        return glyph(QStringLiteral("I"), false, true);
    if (name == QLatin1String("underline"))
        return glyph(QStringLiteral("U"), false, false, true);
    // "color" puts a red bar under a bold A, and "highlight" puts a yellow band behind "ab".
    if (name == QLatin1String("color"))
        return glyph(QStringLiteral("A"), true, false, false, Qt::red);
    if (name == QLatin1String("highlight"))
        return glyph(QStringLiteral("ab"), false, false, false, QColor(), Qt::yellow);
    if (name == QLatin1String("left"))
        return lines(Qt::AlignLeft);
    if (name == QLatin1String("center"))
        return lines(Qt::AlignHCenter);
    if (name == QLatin1String("right"))
        return lines(Qt::AlignRight);
    if (name == QLatin1String("justify"))
        return lines(Qt::AlignJustify);
    if (name == QLatin1String("indent"))
        return lines(Qt::AlignLeft, 6);
    if (name == QLatin1String("numbering"))
        return lines(Qt::AlignLeft, 0, true);
    return QIcon();
}

} // namespace RichTextIcons
