/*
 * Paints a centimetre scale aligned with the editor's text, plus the indents and tab stops of the
 * paragraph under the cursor. The constructor repaints on cursor moves, text changes and
 * horizontal scrolling. paintEvent recomputes everything from originX, which turns the viewport's
 * position, the document margin and the scroll offset into ruler coordinates. The editor is held
 * by a QPointer, so once it is destroyed only the background is painted.
 */
#include "RichTextRuler.h"

#include "RichTextUnits.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

namespace {

// A small triangle marker pointing down (top edge) or up (bottom edge) at x.
void drawMarker(QPainter &painter, double x, double y, bool pointingDown)
{
    const double w = 4;
    // A negative height flips the tip upward for the markers along the bottom edge.
    const double h = pointingDown ? 5 : -5;
    QPainterPath path;
    path.moveTo(x - w, y);
    path.lineTo(x + w, y);
    path.lineTo(x, y + h);
    path.closeSubpath();
    painter.fillPath(path, QColor(80, 80, 80));
}

} // namespace

RichTextRuler::RichTextRuler(QTextEdit *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("Ruler"));
    auto refresh = [this] { update(); };
    connect(editor, &QTextEdit::cursorPositionChanged, this, refresh);
    connect(editor, &QTextEdit::textChanged, this, refresh);
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this, refresh);
}

QSize RichTextRuler::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 12);
}

double RichTextRuler::originX() const
{
    if (!m_editor)
        return 0;
    const QWidget *viewport = m_editor->viewport();
    // Both widgets are mapped into their common window, so the ruler need not sit right above the
    // viewport. For example, viewport at window x 10, ruler at x 4, margin 4 and scroll 0 give 10
    // − 4 + 4 = 10.
    return viewport->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x()
        + m_editor->document()->documentMargin() - m_editor->horizontalScrollBar()->value();
}

void RichTextRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!m_editor)
        return;
    const double origin = originX();
    const QTextDocument *document = m_editor->document();
    // The white band spans the viewport width less the document margin on both sides, where the
    // text can run.
    const double textWidth = m_editor->viewport()->width() - 2 * document->documentMargin();
    const QRectF paper(origin, 3, textWidth, height() - 6);
    painter.fillRect(paper, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    QFont small = font();
    // The labels use the widget font 2 points smaller, but never below 6 points.
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 2));
    painter.setFont(small);

    const double perCm = RichTextUnits::cmToPixels(1.0);
    // Counts in half centimetres up to the ruler's right edge. Odd steps draw a tick, and even
    // steps write the centimetre number half/2; for example, half = 4 writes "2". Zero is never
    // labelled.
    for (int half = 1; origin + half * perCm / 2 < width(); ++half) {
        const double x = origin + half * perCm / 2;
        if (half % 2 == 0)
            painter.drawText(QRectF(x - 10, 3, 20, height() - 6), Qt::AlignCenter, QString::number(half / 2));
        else
            painter.drawLine(QPointF(x, height() / 2.0 - 2), QPointF(x, height() / 2.0 + 2));
    }

    const QTextBlock block = m_editor->textCursor().block();
    const QTextBlockFormat format = block.blockFormat();
    // The left indent is the margin plus the indent level times indentWidth. A list item adds its
    // list's indent level on top.
    double left = format.leftMargin() + format.indent() * document->indentWidth();
    if (const QTextList *list = block.textList())
        left += list->format().indent() * document->indentWidth();
    // The top marker shows the first line (textIndent can be negative for a hanging indent). The
    // bottom markers show the left indent and the right margin, measured back from the text width.
    drawMarker(painter, origin + left + format.textIndent(), 3, true);
    drawMarker(painter, origin + left, height() - 3, false);
    drawMarker(painter, origin + textWidth - format.rightMargin(), height() - 3, false);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    // Each tab stop becomes an L-shaped mark at its position in document pixels from the origin.
    for (const QTextOption::Tab &tab : format.tabPositions()) {
        const double x = origin + tab.position;
        painter.drawLine(QPointF(x, height() - 9), QPointF(x, height() - 4));
        painter.drawLine(QPointF(x, height() - 4), QPointF(x + 5, height() - 4));
    }
}
