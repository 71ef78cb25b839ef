#include "LabelMatch.h"

#include <QChar>
#include <QString>

#include <array>

namespace {

// A character's comparable form: one or two case-folded base letters.
struct Folded
{
    char16_t unit[2] = {0, 0};
    int size = 0;
};

// Labels hold Windows-1252 characters, so a table up to Latin Extended-A covers nearly all of
// them; building it once keeps the per-row scan free of Unicode look-ups.
constexpr char16_t kTableEnd = 0x250;

std::array<Folded, kTableEnd> buildTable()
{
    std::array<Folded, kTableEnd> table{};
    for (char16_t c = 0; c < kTableEnd; ++c) {
        Folded &f = table[c];
        switch (c) {
        case 0xDF: // ß
            f = {{u's', u's'}, 2};
            continue;
        case 0xC6: // Æ
        case 0xE6:
            f = {{u'a', u'e'}, 2};
            continue;
        case 0x152: // Œ
        case 0x153:
            f = {{u'o', u'e'}, 2};
            continue;
        default:
            break;
        }
        QChar base(c);
        if (base.decompositionTag() == QChar::Canonical) {
            const QString parts = base.decomposition();
            if (!parts.isEmpty())
                base = parts.front();
        }
        f = {{base.toCaseFolded().unicode(), 0}, 1};
    }
    return table;
}

Folded fold(QChar c)
{
    static const std::array<Folded, kTableEnd> table = buildTable();
    if (c.unicode() < kTableEnd)
        return table[c.unicode()];
    if (c.unicode() == 0x1E9E) // capital ß
        return {{u's', u's'}, 2};
    return {{c.toCaseFolded().unicode(), 0}, 1};
}

} // namespace

namespace LabelMatch {

int prefixLength(QStringView label, QStringView typed, bool *endsInside)
{
    qsizetype li = 0;
    qsizetype ti = 0;
    Folded l;
    Folded t;
    int lp = 0;
    int tp = 0;
    for (;;) {
        // Between characters on both sides, equal characters need no folding: the common case.
        if (tp == t.size && lp == l.size && ti < typed.size() && li < label.size() && typed[ti] == label[li]) {
            ++ti;
            ++li;
            continue;
        }
        if (tp == t.size) {
            if (ti == typed.size()) {
                if (endsInside)
                    *endsInside = lp < l.size;
                return int(li);
            }
            t = fold(typed[ti++]);
            tp = 0;
        }
        if (lp == l.size) {
            if (li == label.size())
                return -1;
            l = fold(label[li++]);
            lp = 0;
        }
        if (l.unit[lp++] != t.unit[tp++])
            return -1;
    }
}

} // namespace LabelMatch
