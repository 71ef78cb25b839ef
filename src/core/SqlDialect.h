#pragma once
// The workbench's own additions to SQL, turned into what the engines understand before a run:
// "//" line comments become the engine's "--" comments.

#include <QString>

namespace SqlDialect {

// Turns every "//" that starts a comment into "--". A "//" counts when it stands outside
// single, double, back-tick, bracket and dollar quotes and outside "/* */" and "--" comments;
// the rest of its line is left as it is (it is a comment now). Everything else is unchanged,
// so positions in the text stay the same.
QString convertLineComments(const QString &sql);

// True when the text holds nothing an engine would run: only blanks, line breaks, comments
// ("--", "//", "/* */") and stray semicolons.
bool isBlankOrCommentOnly(const QString &sql);

} // namespace SqlDialect
