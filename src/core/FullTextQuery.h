#pragma once
// The query text of the library's full-text search: the statements whose SQL text, label or
// description holds the term. The term travels as a literal that reaches CONTAINS unchanged
// (SQLite: hex digits; PostgreSQL: an escape string), so apostrophes, wildcards, backslashes,
// quotes and NUL characters can never end the literal.

#include "AdsConnection.h"

#include <QString>
#include <QStringList>

namespace FullTextQuery {

// What the bytes of a description must hold for its visible text to hold `term`, letter case
// ignored: every entry is one requirement, met by any of its needles (texts as CONTAINS finds
// them in a byte field). The term's ASCII words must stand as they are (with RTF's escapes for
// backslash and braces); each other character in one of its forms (raw in Windows-1252 or UTF-8,
// \'xx, \uN, or the control word that shows it). A word split inside by formatting is missed.
// No entries: every description is a candidate; an entry without needles: none is.
QList<QStringList> descriptionNeedles(const QString &term);

// The candidate query for descriptions on PostgreSQL: (ID, BESCHREIBUNG) of the statements whose
// description bytes meet every requirement, matched on the server in the bytes' escape form.
QString pgDescriptionCandidates(const QList<QStringList> &needles);

// Descriptions are RTF, which a server does not read: on engines without a candidate query of
// their own, the rows whose SQL text and label miss the term but that have a description
// (ID, BESCHREIBUNG) are checked on the client.
QString descriptionCandidates(const QString &term, AdsConnection::Engine engine);

// The three lines of the search for `term` on `engine`, in the order SQL text, label, description.
// SQLite reads the descriptions itself (CONTAINS_VISIBLE); elsewhere `describedIds` are the
// statements whose description's visible text holds the term, as checked on the client.
QStringList lines(const QString &term, AdsConnection::Engine engine, const QList<qint64> &describedIds);

// An SQL expression of type text whose value is exactly `term`. A NUL character cannot stand in
// PostgreSQL text; there the expression is NULL, which CONTAINS never matches (no stored text can
// hold the term either).
QString termLiteral(const QString &term, AdsConnection::Engine engine);

} // namespace FullTextQuery
