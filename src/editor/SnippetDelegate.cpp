/*
 * Paints each snippet row as a rounded box with a vertical gradient, an optional caption bar in
 * highlight colours, and the code lines split by SqlTokenizer and coloured from the lexer given to
 * setStyler. The tokenizer's line state is carried from line to line, so constructs spanning
 * several lines keep their colour. Every row reports the same fixed height.
 */
#include "SnippetDelegate.h"

#include "SnippetModel.h"
#include "SqlTokenizer.h"

#include <Qsci/qscilexer.h>

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

SnippetDelegate::SnippetDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QSize SnippetDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Width follows the view; height is the fixed row height, whatever the content.
    return {option.rect.width(), m_rowHeight};
}

void SnippetDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QString caption = index.data(Qt::DisplayRole).toString();
    const QStringList code = index.data(SnippetModel::CodeRole).toStringList();

    painter->save();
    // The clip keeps the box from spilling into neighbouring rows.
    painter->setClipRect(option.rect);
    painter->setRenderHint(QPainter::Antialiasing);

    // The 2-pixel pen straddles the path, so the box sits one pixel inside the row.
    const QRectF box = QRectF(option.rect).adjusted(1, 1, -1, -1);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, Qt::white);
    // The bottom colour marks selection; unselected rows fade into the palette's tooltip colour.
    fill.setColorAt(1, selected ? QColor(0xFE, 0xF0, 0xCF) : option.palette.color(QPalette::ToolTipBase));
    painter->setPen(QPen(selected ? QColor(0x00, 0x00, 0xFF) : QColor(0xC0, 0xC0, 0xC0), 2));
    painter->setBrush(fill);
    painter->drawRoundedRect(box, 4, 4);
    // Antialiasing is off for the fills and text drawn after the box.
    painter->setRenderHint(QPainter::Antialiasing, false);

    // Text is clipped two pixels inside the row, so it never covers the border.
    const QRect inner = option.rect.adjusted(2, 2, -2, -2);
    painter->setClipRect(inner);
    const QFontMetrics metrics(option.font);
    int top = inner.top();
    if (!caption.isEmpty()) {
        // The bar is one text line plus 2 px tall, and the code starts just below it.
        const QRect bar(inner.left(), top, inner.width(), metrics.height() + 2);
        painter->fillRect(bar, option.palette.color(QPalette::Highlight));
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::HighlightedText));
        painter->drawText(bar.adjusted(CodeIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          caption);
        top = bar.bottom() + 1;
    }

    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QColor textColour = option.palette.color(QPalette::Text);
    // The state starts at Normal for each row and is updated by lineRuns, so a construct opened on
    // one line continues on the next.
    SqlTokenizer::LineState state = SqlTokenizer::LineState::Normal;
    for (const QString &line : code) {
        if (top > inner.bottom())
            break; // the rest is cut off
        int x = inner.left() + CodeIndent;
        const QList<SqlTokenizer::Run> runs = SqlTokenizer::lineRuns(line, state, &state);
        for (const SqlTokenizer::Run &run : runs) {
            const QString piece = line.mid(run.start, run.length);
            const int style = int(run.element);
            // Boldness comes from the lexer's font for that style; a bold run is measured with
            // bold metrics, so the next run starts right after it.
            const bool isBold = m_styler && m_styler->font(style).bold();
            const QFontMetrics &pieceMetrics = isBold ? boldMetrics : metrics;
            const int width = pieceMetrics.horizontalAdvance(piece);
            // Background paper is painted only for non-default elements; default text sits on the
            // gradient.
            if (m_styler && run.element != SqlTokenizer::Element::Default)
                painter->fillRect(QRect(x, top, width, metrics.height()), m_styler->paper(style));
            painter->setFont(isBold ? bold : option.font);
            painter->setPen(m_styler ? m_styler->color(style) : textColour);
            painter->drawText(QPoint(x, top + metrics.ascent()), piece);
            x += width;
        }
        // Lines advance by the regular font's height, even after bold runs.
        top += metrics.height();
    }
    painter->restore();
}
