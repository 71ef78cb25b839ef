#pragma once
// Splits running German text into the words the speller looks at: letters with umlauts and ß,
// inner hyphens, apostrophes and abbreviation dots. Numbers, web and mail addresses, paths,
// identifiers (digits, underscores, inner capitals) and all-capital acronyms are left out.

#include <QList>
#include <QStringView>

struct SpellWord
{
    int start = 0;  // in UTF-16 code units of the text
    int length = 0;
    bool dotAfter = false; // a full stop follows at once: "usw." may be an abbreviation

    bool operator==(const SpellWord &) const = default;
};

namespace SpellWords {

QList<SpellWord> split(QStringView text);

// True for a word that is not checked at all: one with a digit or an underscore, or one whose
// every part (between hyphens, dots, apostrophes) is exempt.
bool isExempt(QStringView word);

// True for a part of one letter, all capitals ("SQL") or with a capital after small letters.
bool isExemptPart(QStringView part);

} // namespace SpellWords
