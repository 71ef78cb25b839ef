#pragma once
// The full-text predicate CONTAINS(field, term) on both engines: true when the term occurs in
// the field, letter case ignored (ASCII and the Windows-1252 / Latin-1 letters such as umlauts),
// for text and byte fields alike; a NULL field or term never matches.

#include "Result.h"

#include <QString>

class QSqlDatabase;
struct sqlite3;

namespace SqlContains {

// Registers CONTAINS on an open SQLite handle (every connection needs its own registration),
// and CONTAINS_VISIBLE(description, term): true when the visible text of the RTF holds the term.
Status registerOnSqlite(sqlite3 *db);

// Creates contains(text, text), contains(bytea, text) and their helper contains_utf8(text) in
// the current schema of a PostgreSQL database, unless the same functions are already there.
// Call it outside a transaction: a refused CREATE would spoil the transaction.
Status ensurePgFunction(QSqlDatabase db);

// The matcher behind the SQLite function, for callers that hold the bytes themselves.
// A blob is searched as Windows-1252 and as UTF-8; text as UTF-8.
bool matches(const char *haystack, qsizetype size, bool isBlob, const QString &term);

} // namespace SqlContains
