#include "SpellWords.h"

namespace {

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

bool isWordChar(QChar c)
{
    // The soft hyphen of a hand-hyphenated word stays inside it.
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'\u00AD';
}

// Characters that join two word characters into one token: "E-Mail", "geht's", "z.B.".
bool isJoiner(QChar c)
{
    return c == u'-' || c == u'\u2011' || c == u'.' || isApostrophe(c);
}

// A chunk between blanks that is an address or a path as a whole is skipped.
bool isAddressLike(QStringView chunk)
{
    return chunk.contains(u"://") || chunk.startsWith(u"www.", Qt::CaseInsensitive)
           || chunk.contains(u'@') || chunk.contains(u'\\') || chunk.startsWith(u"mailto:", Qt::CaseInsensitive)
           || chunk.startsWith(u"file:", Qt::CaseInsensitive)
           || (chunk.size() > 2 && chunk[1] == u':' && chunk[0].isLetter()) // C:...
           || ((chunk.startsWith(u'/') || chunk.startsWith(u"~/") || chunk.startsWith(u"./")) && chunk.count(u'/') >= 2);
}

// A dotted file name such as "bericht.pdf" or "ads.ini" (a dot between letters with a short tail
// of letters) is not prose; abbreviations such as "z.B." have one-letter parts.
bool isDottedName(QStringView word)
{
    const qsizetype dot = word.lastIndexOf(u'.');
    if (dot <= 0 || dot + 1 >= word.size())
        return false;
    const QStringView head = word.first(dot);
    return head.size() > 2 && !head.contains(u'.');
}

} // namespace

namespace SpellWords {

// One letter, all capitals ("SQL", "ADS") or a capital after small letters ("sAlias").
bool isExemptPart(QStringView part)
{
    int letters = 0;
    int upper = 0;
    bool lowerSeen = false;
    for (QChar c : part) {
        // ß has no capital of its own, so "STRAßE" still counts as all capitals.
        if (!c.isLetter() || (!c.isUpper() && c.toUpper() == c))
            continue;
        ++letters;
        if (c.isUpper()) {
            if (lowerSeen)
                return true;
            ++upper;
        } else {
            lowerSeen = true;
        }
    }
    return letters <= 1 || upper == letters;
}

bool isExempt(QStringView word)
{
    for (QChar c : word)
        if (c.isDigit() || c == u'_')
            return true;
    // A joined word is checked when any of its parts is a word: "SQL-Befehl", "E-Mail".
    qsizetype partStart = 0;
    for (qsizetype k = 0; k <= word.size(); ++k) {
        if (k < word.size() && !isJoiner(word[k]))
            continue;
        if (!isExemptPart(word.sliced(partStart, k - partStart)))
            return false;
        partStart = k + 1;
    }
    return true;
}

QList<SpellWord> split(QStringView text)
{
    QList<SpellWord> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // One chunk between blanks.
        while (i < n && text[i].isSpace())
            ++i;
        const qsizetype chunkStart = i;
        while (i < n && !text[i].isSpace())
            ++i;
        const QStringView chunk = text.sliced(chunkStart, i - chunkStart);
        if (chunk.isEmpty() || isAddressLike(chunk))
            continue;

        qsizetype j = 0;
        while (j < chunk.size()) {
            if (!isWordChar(chunk[j])) {
                ++j;
                continue;
            }
            const qsizetype start = j;
            qsizetype end = j; // one past the last word character
            while (j < chunk.size()) {
                if (isWordChar(chunk[j])) {
                    end = ++j;
                } else if (isJoiner(chunk[j]) && j + 1 < chunk.size() && isWordChar(chunk[j + 1])) {
                    ++j;
                } else {
                    break;
                }
            }
            // A word ending in a hyphen ("Daten- und Rechenzentrum") keeps it for the dictionary.
            if (end < chunk.size() && (chunk[end] == u'-') && (end + 1 == chunk.size()))
                ++end;
            j = end;
            QStringView word = chunk.sliced(start, end - start);
            const bool dotAfter = end < chunk.size() && chunk[end] == u'.';
            // "(www.beispiel.de)": the address sits inside brackets or quotes.
            if (word.contains(u'.') && (isDottedName(word) || isAddressLike(word)))
                continue;
            if (isExempt(word))
                continue;
            words.append({int(chunkStart + start), int(word.size()), dotAfter});
        }
    }
    return words;
}

} // namespace SpellWords
