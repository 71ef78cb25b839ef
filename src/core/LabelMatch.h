#pragma once
// Type-ahead comparison of statement labels as a German user expects it: letter case is ignored,
// umlauts and accented letters count as their base letter (ä as a), ß as "ss".

#include <QStringView>

namespace LabelMatch {

// How many characters at the start of `label` the typed text covers, or -1 when the label does
// not begin with it. An empty typed text covers nothing and matches every label (0).
// *endsInside is set when the typed text ends half-way through a character that stands for two
// letters (typed "stras" of "Straße"): the covered count then includes that character.
int prefixLength(QStringView label, QStringView typed, bool *endsInside = nullptr);

} // namespace LabelMatch
