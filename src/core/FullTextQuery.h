#pragma once
// The query text of the library's full-text search: the statements whose SQL text, label or
// description holds the term. The term travels as a literal the engine decodes from hex digits,
// so apostrophes, wildcards, backslashes, quotes and NUL characters reach CONTAINS unchanged and
// can never end the literal.

#include "AdsConnection.h"

#include <QString>
#include <QStringList>

namespace FullTextQuery {

// Descriptions are RTF, which no engine reads: the rows whose SQL text and label miss the term
// but that have a description (ID, BESCHREIBUNG) are checked on the client.
QString descriptionCandidates(const QString &term, AdsConnection::Engine engine);

// The three lines of the search for `term` on `engine`, in the order SQL text, label, description;
// `describedIds` are the statements whose description's visible text holds the term.
QStringList lines(const QString &term, AdsConnection::Engine engine, const QList<qint64> &describedIds);

// An SQL expression of type text whose value is exactly `term`. A NUL character cannot stand in
// PostgreSQL text; there the expression is NULL, which CONTAINS never matches (no stored text can
// hold the term either).
QString termLiteral(const QString &term, AdsConnection::Engine engine);

} // namespace FullTextQuery
