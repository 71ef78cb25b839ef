#pragma once
// The workbench's own additions to SQL, turned into what the engines understand before a run:
// "//" comments. This is the one place that decides what of a statement reaches an engine.

#include "Result.h"

#include <QList>
#include <QString>

namespace SqlDialect {

// Whether "[" … "]" quotes a name. SQLite (and the ODBC sources, which we cannot see behind the
// driver) read it so; on PostgreSQL brackets are array subscripts and constructors, code.
enum class Brackets { QuoteNames, Code };

// The text an engine gets for a statement of the library. A line whose first text (after blanks
// and control characters) is a "//" comment is dropped with its line break; any other "//"
// comment becomes the engine's "--", so the remark stays a remark. A "//" counts only outside
// single, double, back-tick, dollar (and with QuoteNames bracket) quotes and outside "/* */" and
// "--" comments. Everything else is left as it is. A text with nothing to run (blanks, comments,
// stray semicolons) is an error.
Result<QString> engineText(const QString &sql, Brackets brackets);

// The engine's text together with where each of its characters came from, so a position the
// engine reports can be shown in the statement the user wrote.
struct MappedText
{
    QString text;
    QList<qsizetype> origin; // per character of text, its index in the statement; then the statement's size
};
Result<MappedText> mappedEngineText(const QString &sql, Brackets brackets);
// The statement's index of the engine text's character at `enginePosition` (clamped to the text).
qsizetype statementPosition(const MappedText &mapped, qsizetype enginePosition);

// True when the text holds nothing an engine would run: only blanks, line breaks, comments
// ("--", "//", "/* */") and stray semicolons.
bool isBlankOrCommentOnly(const QString &sql, Brackets brackets);

// The error of a run with nothing to run.
QString nothingToRunText();

} // namespace SqlDialect
