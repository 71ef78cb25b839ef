/*
 * Prints a QTextDocument page by page. bodyRect switches the printer to full-page mode and takes
 * the margins off the paper. print lays out a clone at the body size divided by the
 * screen-to-printer scale. It then draws each page's slice of that layout through a translated,
 * scaled and clipped painter, and adds the header and "Seite x von y" footer in device pixels. The
 * caller's document is only cloned, never laid out or changed.
 */
#include "RichTextPrinter.h"

#include "RichTextUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <memory>

namespace RichTextPrinter {

namespace {

double cm(QPrinter *printer, double value)
{
    // Centimetres to device pixels; at 600 dpi, 1 cm gives 600 / 2.54 ≈ 236.2.
    return value * printer->resolution() / 2.54;
}

} // namespace

QRectF bodyRect(QPrinter *printer)
{
    // print calls this before painter.begin, so full-page mode is already set when printing
    // starts.
    printer->setFullPage(true); // positions count from the paper's edge
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const double margin = cm(printer, kMarginCm);
    return QRectF(0, 0, paper.width(), paper.height()).adjusted(margin, margin, -margin, -margin);
}

int print(const QTextDocument &document, QPrinter *printer, const QString &header, QString *error)
{
    const QRectF body = bodyRect(printer);
    const QRectF paper(QPointF(0, 0), printer->paperRect(QPrinter::DevicePixel).size());
    // The document is laid out in its own pixels and scaled to the printer, as on screen.
    const double scale = printer->resolution() / RichTextUnits::kPixelsPerInch;
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setDocumentMargin(0); // the page margins alone set where the text starts
    // Dividing by the scale makes each laid-out page, once scaled back up, fill the body exactly.
    // With a 600 dpi printer and 96 document pixels per inch, the scale is 6.25.
    copy->setPageSize(body.size() / scale);
    // An empty document still yields one page with its header and footer.
    const int pages = qMax(1, copy->pageCount());
    const double pageHeight = copy->pageSize().height();

    QPainter painter;
    if (!painter.begin(printer)) {
        if (error)
            *error = QStringLiteral("Der Drucker kann nicht gestartet werden.");
        return 0;
    }
    QFont small(QStringLiteral("Arial"));
    small.setPointSize(9);
    const double edge = cm(printer, kHeaderFooterCm);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        painter.save();
        painter.translate(body.topLeft());
        painter.scale(scale, scale);
        // Shifting up by page times pageHeight brings page n's slice of the continuous layout to
        // the body's top. The clip and context.clip keep the neighbouring pages' text out.
        painter.translate(0, -page * pageHeight);
        const QRectF view(0, page * pageHeight, copy->pageSize().width(), pageHeight);
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        // The text colour is forced to black so the screen palette's text colour does not carry
        // onto paper.
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        // Restoring drops the transform and clip, so the header and footer below are placed in
        // device pixels from the paper's edge.
        painter.restore();

        painter.setFont(small);
        painter.setPen(Qt::black);
        const double line = QFontMetricsF(small, printer).height();
        if (!header.isEmpty())
            painter.drawText(QRectF(body.left(), edge, body.width(), line), Qt::AlignLeft | Qt::AlignTop, header);
        // The footer's bottom sits one header/footer distance above the paper's lower edge; the
        // header's top sits the same distance below the upper edge.
        painter.drawText(QRectF(body.left(), paper.height() - edge - line, body.width(), line),
                         Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Seite %1 von %2").arg(page + 1).arg(pages));
    }
    painter.end();
    return pages;
}

} // namespace RichTextPrinter
