#pragma once
// What a user sees of a statement's description: descriptions are stored as RTF, and the search
// matches the visible text, so control words, font names and colour tables never make a hit while
// umlauts written as \'e4, \u228 or raw bytes do.

#include <QByteArray>
#include <QString>

namespace DescriptionText {

// The visible text of an RTF document; bytes that are no RTF are read as UTF-8 when they are
// valid UTF-8, else as Windows-1252. Paragraph and line breaks become '\n', tabs '\t'.
QString visibleText(const QByteArray &description);

// True when the visible text holds `term`, letter case ignored as by CONTAINS.
bool contains(const QByteArray &description, const QString &term);

} // namespace DescriptionText
