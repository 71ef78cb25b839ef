#pragma once
// Prints a description: 1 cm margins on every side, a header line and the page number in the
// footer 0.5 cm from the paper's edge; the text keeps its screen proportions.

#include <QRectF>
#include <QString>

class QPrinter;
class QTextDocument;

namespace RichTextPrinter {

inline constexpr double kMarginCm = 1.0;
inline constexpr double kHeaderFooterCm = 0.5;

// The printed area of a page in the printer's device pixels (paper less the margins).
QRectF bodyRect(QPrinter *printer);

// Prints every page; the number of pages, or 0 with *error when the printer cannot start.
int print(const QTextDocument &document, QPrinter *printer, const QString &header, QString *error = nullptr);

} // namespace RichTextPrinter
