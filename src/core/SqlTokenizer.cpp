/*
 * Colours SQL by scanning UTF-8 bytes a line at a time: a 256-entry class table picks the branch
 * for each byte, and every branch writes an Element value per byte into a styles buffer. Key words
 * are recognised without allocation by packing a lower-cased word of up to 11 letters into two
 * 64-bit integers and probing a 512-slot hash table built at compile time from KeyWords. scanLine
 * handles one line and returns whether an open block comment continues. byteRuns calls scanLine
 * line after line, threading that state through, then folds equal neighbouring bytes into Runs.
 * lineRuns scans the UTF-8 form of a QStringView and maps byte positions back to UTF-16 units.
 */
#include "SqlTokenizer.h"

#include <QVarLengthArray>

#include <cstdint>
#include <cstring>

namespace SqlTokenizer {
namespace {

// Byte classes: the scanner is one switch over these, so each byte costs a table load.
enum CharClass : unsigned char { Other, Word, Digit, Sym, Slash, Quote1, Quote2, Eol };

// Bytes left unset stay Other (0), such as tab, control bytes, '!', '@', '|', '&', '?' and '`';
// the scanner styles them Default.
constexpr std::array<unsigned char, 256> makeClasses()
{
    std::array<unsigned char, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = Word;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = Word;
    // Every byte of a multi-byte UTF-8 character belongs to a word, so "Größe" stays one identifier.
    for (int c = 0x80; c <= 0xFF; ++c)
        t[c] = Word;
    t['_'] = Word;
    t['$'] = Word;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = Digit;
    // The blank is listed here, so spaces are styled Symbol; '-' is a plain Symbol too, so "--"
    // opens no comment in this scanner.
    for (char c : std::string_view(" ,;:.(){}[]=-*^%<>#+"))
        t[static_cast<unsigned char>(c)] = Sym;
    t['/'] = Slash;
    t['\''] = Quote1;
    t['"'] = Quote2;
    t['\r'] = Eol;
    t['\n'] = Eol;
    return t;
}
constexpr std::array<unsigned char, 256> Classes = makeClasses();

// Key words are at most 11 letters: they pack into two 64-bit words, compared without allocation.
constexpr qsizetype MaxKeyWordLength = 11;

// Bytes are packed low byte first: letters 0 to 7 go in lo and letters 8 to 10 in hi, and unused
// bytes stay zero. For example, "as" gives lo = 0x7361 and hi = 0.
struct Key {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
};

constexpr Key packKey(std::string_view w)
{
    Key k;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const auto b = static_cast<std::uint64_t>(static_cast<unsigned char>(w[i]));
        if (i < 8)
            k.lo |= b << (8 * i);
        else
            k.hi |= b << (8 * (i - 8));
    }
    return k;
}

constexpr int TableBits = 9;
constexpr unsigned TableMask = (1u << TableBits) - 1;

constexpr unsigned slotOf(std::uint64_t lo, std::uint64_t hi)
{
    // Mixes both halves with two odd 64-bit multipliers and keeps the top TableBits bits, giving a
    // slot in 0..511.
    return unsigned((lo * 0x9E3779B97F4A7C15ull ^ hi * 0xC2B2AE3D27D4EB4Full) >> (64 - TableBits));
}

// Open addressing with linear probing; an empty slot has lo == 0 (no key word is empty).
constexpr std::array<Key, 1u << TableBits> makeTable()
{
    std::array<Key, 1u << TableBits> table{};
    for (std::string_view w : KeyWords) {
        const Key k = packKey(w);
        unsigned s = slotOf(k.lo, k.hi);
        // A collision moves to the next slot, wrapping after 511; with 96 words in 512 slots a
        // free slot is always found.
        while (table[s].lo != 0)
            s = (s + 1) & TableMask;
        table[s] = k;
    }
    return table;
}
constexpr std::array<Key, 1u << TableBits> KeyTable = makeTable();

inline bool lookUp(std::uint64_t lo, std::uint64_t hi)
{
    // Probes from the hash slot until it meets the key or an empty slot, which ends the search
    // because only 96 of the 512 slots are filled; "selects" stops at an empty slot and is
    // rejected.
    for (unsigned s = slotOf(lo, hi);; s = (s + 1) & TableMask) {
        const Key &k = KeyTable[s];
        if (k.lo == lo && k.hi == hi)
            return true;
        if (k.lo == 0)
            return false;
    }
}

inline void fill(unsigned char *out, qsizetype from, qsizetype to, Element e)
{
    std::memset(out + from, static_cast<unsigned char>(e), std::size_t(to - from));
}

inline bool isDigit(unsigned char c) { return unsigned(c - '0') < 10u; }
// OR with 0x20 folds 'A'..'F' onto 'a'..'f'; the unsigned subtraction wraps smaller bytes to large
// values, so one compare checks the range.
inline bool isHexDigit(unsigned char c) { return isDigit(c) || unsigned((c | 0x20) - 'a') < 6u; }
inline bool continuesWord(unsigned char c) { return Classes[c] == Word || Classes[c] == Digit; }

// From `from` to the first line break (or the end).
inline qsizetype lineEnd(const unsigned char *p, qsizetype from, qsizetype n)
{
    while (from < n && p[from] != '\n' && p[from] != '\r')
        ++from;
    return from;
}

// Just past the closing "*/", or the line break when the comment stays open.
inline qsizetype blockCommentEnd(const unsigned char *p, qsizetype from, qsizetype n, bool *closed)
{
    // Stops at a line break without consuming it, so scanLine still meets the Eol and ends the
    // line there, while the caller switches to InBlockComment.
    for (qsizetype j = from; j < n; ++j) {
        const unsigned char c = p[j];
        if (c == '*' && j + 1 < n && p[j + 1] == '/') {
            *closed = true;
            return j + 2;
        }
        if (c == '\n' || c == '\r') {
            *closed = false;
            return j;
        }
    }
    *closed = false;
    return n;
}

// A word: letters, digits, '_', '$' and non-ASCII bytes. Only an all-letter word can be a key word.
inline qsizetype scanWord(const unsigned char *p, qsizetype i, qsizetype n, unsigned char *out)
{
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    bool candidate = true;
    qsizetype j = i;
    // The loop always runs to the end of the word but stops packing at the first non-letter or the
    // twelfth letter, so "count1" and "transactions" are styled Default.
    for (; j < n && continuesWord(p[j]); ++j) {
        if (!candidate)
            continue;
        // OR with 0x20 lower-cases ASCII letters; digits, '_', '$' and bytes from 0x80 land
        // outside 'a'..'z' and end the candidacy.
        const auto lower = static_cast<unsigned char>(p[j] | 0x20);
        const qsizetype k = j - i;
        if (unsigned(lower - 'a') >= 26u || k >= MaxKeyWordLength) {
            candidate = false;
            continue;
        }
        if (k < 8)
            lo |= std::uint64_t(lower) << (8 * k);
        else
            hi |= std::uint64_t(lower) << (8 * (k - 8));
    }
    const bool keyWord = candidate && j - i >= 2 && lookUp(lo, hi);
    fill(out, i, j, keyWord ? Element::KeyWord : Element::Default);
    return j;
}

// 42, 3.14, 1e10, 2.5E-3, 0x1F. Digits glued to letters ("1st", "9abc") are an identifier instead.
inline qsizetype scanNumber(const unsigned char *p, qsizetype i, qsizetype n, unsigned char *out)
{
    qsizetype j = i;
    // Hex needs "0x" plus a hex digit. For "0x" alone, "0" is read as digits, and since 'x'
    // continues a word the whole "0x" becomes Default.
    if (p[j] == '0' && j + 2 < n && (p[j + 1] | 0x20) == 'x' && isHexDigit(p[j + 2])) {
        j += 2;
        while (j < n && isHexDigit(p[j]))
            ++j;
    } else {
        while (j < n && isDigit(p[j]))
            ++j;
        // A dot counts only with a digit after it: "3." gives the number 3 followed by a Symbol
        // dot.
        if (j + 1 < n && p[j] == '.' && isDigit(p[j + 1])) {
            j += 2;
            while (j < n && isDigit(p[j]))
                ++j;
        }
        // An exponent is taken only with at least one digit after an optional sign: in "2.5E-3" j
        // moves past "-3", while in "1e" j stays at 'e', which turns "1e" into Default below.
        if (j < n && (p[j] | 0x20) == 'e') {
            qsizetype k = j + 1;
            if (k < n && (p[k] == '+' || p[k] == '-'))
                ++k;
            if (k < n && isDigit(p[k])) {
                j = k;
                while (j < n && isDigit(p[j]))
                    ++j;
            }
        }
    }
    // Any letter, digit, '_', '$' or non-ASCII byte right after the number makes the whole stretch
    // Default, as in "9abc" or "1.5x".
    if (j < n && continuesWord(p[j])) {
        while (j < n && continuesWord(p[j]))
            ++j;
        fill(out, i, j, Element::Default);
    } else {
        fill(out, i, j, Element::Number);
    }
    return j;
}

// Groups equal neighbouring styles into runs, extending the list's last run instead of appending
// when it has the same element and ends exactly at offset + i.
void appendRuns(QList<Run> *runs, const unsigned char *styles, qsizetype length, qsizetype offset)
{
    qsizetype i = 0;
    while (i < length) {
        const unsigned char e = styles[i];
        qsizetype j = i + 1;
        while (j < length && styles[j] == e)
            ++j;
        if (!runs->isEmpty() && runs->last().element == Element(e)
            && runs->last().start + runs->last().length == offset + i)
            runs->last().length += j - i;
        else
            runs->append(Run{offset + i, j - i, Element(e)});
        i = j;
    }
}

} // namespace

// Latin-1 conversion is exact because every listed word is plain ASCII.
QStringList keyWordList()
{
    QStringList list;
    list.reserve(qsizetype(KeyWords.size()));
    for (std::string_view w : KeyWords)
        list.append(QString::fromLatin1(w.data(), qsizetype(w.size())));
    return list;
}

QStringList completionWordList()
{
    QStringList list;
    list.reserve(qsizetype(CompletionWords.size()));
    for (std::string_view w : CompletionWords)
        list.append(QString::fromLatin1(w.data(), qsizetype(w.size())));
    return list;
}

// Packs the word as scanWord does; a non-letter byte or a length outside 2..11 rejects it without
// probing the table.
bool isKeyWord(std::string_view word)
{
    const qsizetype n = qsizetype(word.size());
    if (n < 2 || n > MaxKeyWordLength)
        return false;
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const auto lower = static_cast<unsigned char>(word[std::size_t(k)] | 0x20);
        if (unsigned(lower - 'a') >= 26u)
            return false;
        if (k < 8)
            lo |= std::uint64_t(lower) << (8 * k);
        else
            hi |= std::uint64_t(lower) << (8 * (k - 8));
    }
    return lookUp(lo, hi);
}

LineState scanLine(const char *text, qsizetype length, LineState in, unsigned char *styles,
                   qsizetype *consumed)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const qsizetype n = length;
    LineState state = in;
    qsizetype i = 0;
    if (state == LineState::InBlockComment) {
        bool closed = false;
        i = blockCommentEnd(p, 0, n, &closed);
        fill(styles, 0, i, Element::Comment);
        if (closed)
            state = LineState::Normal;
    }
    while (i < n) {
        const unsigned char c = p[i];
        switch (Classes[c]) {
        case Sym:
            styles[i++] = static_cast<unsigned char>(Element::Symbol);
            break;
        case Word:
            i = scanWord(p, i, n, styles);
            break;
        case Digit:
            i = scanNumber(p, i, n, styles);
            break;
        case Slash:
            // After "//" the rest of the line is Comment and the state stays Normal, since such a
            // comment ends with its line.
            if (i + 1 < n && p[i + 1] == '/') {
                const qsizetype j = lineEnd(p, i + 2, n);
                fill(styles, i, j, Element::Comment);
                i = j;
            } else if (i + 1 < n && p[i + 1] == '*') {
                bool closed = false;
                const qsizetype j = blockCommentEnd(p, i + 2, n, &closed);
                fill(styles, i, j, Element::Comment);
                i = j;
                if (!closed)
                    state = LineState::InBlockComment;
            } else {
                styles[i++] = static_cast<unsigned char>(Element::Symbol);
            }
            break;
        case Quote1:
        case Quote2: {
            // An unclosed quote colours the rest of its line only: the next line starts afresh.
            qsizetype j = i + 1;
            while (j < n && p[j] != c && p[j] != '\n' && p[j] != '\r')
                ++j;
            // Quotes have no escapes: in 'it''s' the first span ends at the second quote and a new
            // one opens at the third. Both spans are SingleQuoted, and appendRuns joins them into
            // one run.
            if (j < n && p[j] == c)
                ++j;
            fill(styles, i, j, c == '\'' ? Element::SingleQuoted : Element::DoubleQuoted);
            i = j;
            break;
        }
        case Eol: {
            qsizetype end = i + 1;
            // CR LF counts as one break, so *consumed covers both bytes and the next line starts
            // after the LF.
            if (c == '\r' && end < n && p[end] == '\n')
                ++end;
            fill(styles, i, end, Element::Default);
            *consumed = end;
            return state;
        }
        default:
            styles[i++] = static_cast<unsigned char>(Element::Default);
            break;
        }
    }
    *consumed = n;
    return state;
}

QList<Run> byteRuns(const char *text, qsizetype length, LineState in, LineState *out)
{
    // Holds one style byte per input byte, on the stack up to 512 bytes; each byte gets written
    // because every scanLine call styles all it consumes.
    QVarLengthArray<unsigned char, 512> styles(length);
    QList<Run> runs;
    LineState state = in;
    qsizetype pos = 0;
    // Each call handles one line and hands its state to the next; an empty input yields no runs
    // and passes `in` back through out.
    while (pos < length) {
        qsizetype consumed = 0;
        state = scanLine(text + pos, length - pos, state, styles.data() + pos, &consumed);
        pos += consumed;
    }
    appendRuns(&runs, styles.data(), length, 0);
    if (out)
        *out = state;
    return runs;
}

QList<Run> lineRuns(QStringView line, LineState in, LineState *out)
{
    const QByteArray utf8 = line.toUtf8();
    QList<Run> runs = byteRuns(utf8.constData(), utf8.size(), in, out);
    // Byte offset -> UTF-16 offset of the character that byte belongs to.
    QVarLengthArray<qsizetype, 512> unitAt(utf8.size() + 1);
    qsizetype b = 0;
    for (qsizetype k = 0; k < line.size(); ++k) {
        const char16_t u = line[k].unicode();
        qsizetype width = 1;
        qsizetype units = 1;
        // Widths follow UTF-8: one byte below 0x80, two below 0x800, and four bytes for a
        // surrogate pair, which spans two UTF-16 units.
        if (u >= 0x80 && u < 0x800) {
            width = 2;
        } else if (QChar::isHighSurrogate(u) && k + 1 < line.size() && QChar::isLowSurrogate(line[k + 1].unicode())) {
            width = 4;
            units = 2;
        } else if (u >= 0x800) {
            width = line.sliced(k, 1).toUtf8().size(); // a lone surrogate's replacement
        }
        // Every byte of a character maps to that character's first unit; the bound on b keeps the
        // writes inside the buffer.
        for (qsizetype j = 0; j < width && b < utf8.size(); ++j)
            unitAt[b++] = k;
        k += units - 1;
    }
    // Entries past the last byte map to line.size(), so a run ending at the line's end keeps its
    // full length. For "Größe", bytes 0..6 map to 0,1,2,2,3,3,4 and byte 7 maps to 5, so the run
    // (0, 7) becomes (0, 5).
    while (b <= utf8.size())
        unitAt[b++] = line.size();
    for (Run &r : runs) {
        const qsizetype end = unitAt[r.start + r.length];
        r.start = unitAt[r.start];
        r.length = end - r.start;
    }
    return runs;
}

} // namespace SqlTokenizer
