#pragma once
// Prints the SQL editor's lines as one job: no margins, no title, page or line numbers;
// as many lines per page as the line height ("W_" in the editor's font + 3 device pixels) allows.

#include <QStringList>

class QFont;
class QPrinter;

namespace EditorPrinter {

inline constexpr const char *kJobName = "ORVEX! SQL-Editor";

// Names the job and removes every margin, as the print routine does before it measures.
void preparePrinter(QPrinter *printer);
int lineHeight(QPrinter *printer, const QFont &font);
int linesPerPage(QPrinter *printer, const QFont &font);
// (lines - 1) / linesPerPage + 1: an empty text still prints one (empty) page.
int pageCount(int lineCount, int linesPerPage);
// Prints the lines; false with *error when the printer cannot be started.
bool print(QPrinter *printer, const QStringList &lines, const QFont &font, QString *error);

} // namespace EditorPrinter
