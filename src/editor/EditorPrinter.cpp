#include "EditorPrinter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace EditorPrinter {

void preparePrinter(QPrinter *printer)
{
    printer->setDocName(QString::fromLatin1(kJobName));
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

int lineHeight(QPrinter *printer, const QFont &font)
{
    // The height of a text line such as "W_" is the font's full height on that device.
    const QFontMetrics metrics(font, printer);
    return metrics.size(Qt::TextSingleLine, QStringLiteral("W_")).height() + 3;
}

int linesPerPage(QPrinter *printer, const QFont &font)
{
    // Guard against a font taller than the page: at least one line goes on every page.
    return qMax(1, printer->height() / lineHeight(printer, font));
}

int pageCount(int lineCount, int perPage)
{
    return (lineCount - 1) / perPage + 1;
}

bool print(QPrinter *printer, const QStringList &lines, const QFont &font, QString *error)
{
    preparePrinter(printer);
    const int height = lineHeight(printer, font);
    const int perPage = linesPerPage(printer, font);
    const int pages = pageCount(int(lines.size()), perPage);
    QPainter painter;
    if (!painter.begin(printer)) {
        if (error)
            *error = QStringLiteral("Der Drucker kann nicht gestartet werden.");
        return false;
    }
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int ascent = QFontMetrics(font, printer).ascent();
    int index = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        for (int row = 0; row < perPage && index < lines.size(); ++row, ++index)
            painter.drawText(0, row * height + ascent, lines.at(index));
    }
    painter.end();
    return true;
}

} // namespace EditorPrinter
