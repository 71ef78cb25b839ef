#include "SqlContains.h"

#include "CodePage.h"
#include "DescriptionText.h"
#include "FullTextQuery.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#define OXNET_CONTAINS_AVX2 1
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using uchar = unsigned char;

// Windows-1252 letter case: ASCII, the Latin-1 letters (0xC0-0xDE but the multiplication sign)
// and the four letters the code page adds (Š Œ Ž Ÿ).
struct FoldTables
{
    uchar cp1252[256];
    // For each folded byte: the bits in which any byte that folds to it differs from it. A byte b
    // can match a folded needle byte f only when (b | mask[f]) == (f | mask[f]).
    uchar cp1252Mask[256] = {};
    uchar utf8Mask[256] = {};

    FoldTables()
    {
        for (int c = 0; c < 256; ++c)
            cp1252[c] = uchar(c);
        for (int c = 'A'; c <= 'Z'; ++c)
            cp1252[c] = uchar(c + 0x20);
        for (int c = 0xC0; c <= 0xDE; ++c) {
            if (c != 0xD7)
                cp1252[c] = uchar(c + 0x20);
        }
        cp1252[0x8A] = 0x9A;
        cp1252[0x8C] = 0x9C;
        cp1252[0x8E] = 0x9E;
        cp1252[0x9F] = 0xFF;
        for (int c = 0; c < 256; ++c)
            cp1252Mask[cp1252[c]] |= uchar(c ^ cp1252[c]);
        // UTF-8: ASCII letters, and the second bytes of the letters folded by foldUtf8().
        for (int c = 'A'; c <= 'Z'; ++c)
            utf8Mask[c + 0x20] |= 0x20;
        for (int c = 0x80; c <= 0x9E; ++c) {
            if (c != 0x97)
                utf8Mask[c + 0x20] |= 0x20;
        }
        utf8Mask[0xA1] |= 0x01;
        utf8Mask[0x93] |= 0x01;
        utf8Mask[0xBE] |= 0xBE ^ 0xBD;
        // Ÿ (C5 B8) folds to ÿ (C3 BF): both of its bytes change.
        utf8Mask[0xC3] |= 0xC3 ^ 0xC5;
        utf8Mask[0xBF] |= 0xBF ^ 0xB8;
    }
};

const FoldTables &tables()
{
    static const FoldTables t;
    return t;
}

// Folds byte i of UTF-8 text of n bytes: ASCII letters, Latin-1 capitals (C3 80..9E),
// Š Œ Ž (C5 ..) and Ÿ (C5 B8, folded to ÿ C3 BF).
inline uchar foldUtf8(const uchar *p, size_t i, size_t n)
{
    const uchar c = p[i];
    if (c < 0x80)
        return tables().cp1252[c];
    if (c == 0xC5 && i + 1 < n && p[i + 1] == 0xB8)
        return 0xC3;
    if (i == 0 || c > 0xBF)
        return c;
    const uchar lead = p[i - 1];
    if (lead == 0xC3 && c <= 0x9E && c != 0x97)
        return uchar(c + 0x20);
    if (lead == 0xC5 && (c == 0xA0 || c == 0x92 || c == 0xBD))
        return uchar(c + 1);
    if (lead == 0xC5 && c == 0xB8)
        return 0xBF;
    return c;
}

struct Cp1252Fold
{
    const uchar *table = tables().cp1252;
    uchar operator()(const uchar *p, size_t i, size_t) const { return table[p[i]]; }
};

struct Utf8Fold
{
    uchar operator()(const uchar *p, size_t i, size_t n) const { return foldUtf8(p, i, n); }
};

// Candidates are the positions p where h[p] can be the anchor's first byte and
// h[p + length - 1] its last: (byte | mask) == want for both.
struct Filter
{
    size_t length;
    uchar mask0, want0, maskL, wantL;

    Filter(const uchar *anchor, size_t size, const uchar *masks)
        : length(size)
        , mask0(masks[anchor[0]])
        , want0(anchor[0] | mask0)
        , maskL(masks[anchor[size - 1]])
        , wantL(anchor[size - 1] | maskL)
    {
    }
};

#if defined(OXNET_CONTAINS_AVX2)
// 0xFF in each of the 32 positions whose first and last byte pass the filter.
__attribute__((target("avx2"))) inline __m256i candidatesAvx2(const uchar *at, size_t length, __m256i mask0,
                                                              __m256i want0, __m256i maskL, __m256i wantL)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + length - 1));
    return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(first, mask0), want0),
                            _mm256_cmpeq_epi8(_mm256_or_si256(last, maskL), wantL));
}

// 64, then 32 bytes per step where the processor has AVX2 (chosen at run time, the build targets
// plain x86-64). Returns where the caller goes on; *found when verify() accepted a candidate.
template<typename Verify>
__attribute__((target("avx2"))) size_t scanAvx2(const uchar *h, size_t n, const Filter &f,
                                                const Verify &verify, bool *found)
{
    const __m256i vMask0 = _mm256_set1_epi8(char(f.mask0));
    const __m256i vWant0 = _mm256_set1_epi8(char(f.want0));
    const __m256i vMaskL = _mm256_set1_epi8(char(f.maskL));
    const __m256i vWantL = _mm256_set1_epi8(char(f.wantL));
    size_t i = 0;
    // Most blocks hold no candidate: 64 bytes per step with a single test keeps the loop short.
    for (; i + f.length + 63 <= n; i += 64) {
        const __m256i low = candidatesAvx2(h + i, f.length, vMask0, vWant0, vMaskL, vWantL);
        const __m256i high = candidatesAvx2(h + i + 32, f.length, vMask0, vWant0, vMaskL, vWantL);
        const __m256i any = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(any, any))
            continue;
        quint64 bits = quint64(unsigned(_mm256_movemask_epi8(low)))
                       | (quint64(unsigned(_mm256_movemask_epi8(high))) << 32);
        while (bits != 0) {
            if (verify(i + size_t(__builtin_ctzll(bits)))) {
                *found = true;
                return i;
            }
            bits &= bits - 1;
        }
    }
    for (; i + f.length + 31 <= n; i += 32) {
        unsigned bits = unsigned(
            _mm256_movemask_epi8(candidatesAvx2(h + i, f.length, vMask0, vWant0, vMaskL, vWantL)));
        while (bits != 0) {
            if (verify(i + size_t(__builtin_ctz(bits)))) {
                *found = true;
                return i;
            }
            bits &= bits - 1;
        }
    }
    return i;
}

bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

// Runs verify() on every candidate of the filter, vector-wise where possible.
template<typename Verify>
bool scan(const uchar *h, size_t n, const Filter &f, const Verify &verify)
{
    if (n < f.length)
        return false;
    size_t i = 0;
#if defined(OXNET_CONTAINS_AVX2)
    if (hasAvx2()) {
        bool found = false;
        i = scanAvx2(h, n, f, verify, &found);
        if (found)
            return true;
    }
#endif
#if defined(__SSE2__)
    const __m128i vMask0 = _mm_set1_epi8(char(f.mask0));
    const __m128i vWant0 = _mm_set1_epi8(char(f.want0));
    const __m128i vMaskL = _mm_set1_epi8(char(f.maskL));
    const __m128i vWantL = _mm_set1_epi8(char(f.wantL));
    for (; i + f.length + 15 <= n; i += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + f.length - 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, vMask0), vWant0),
                                          _mm_cmpeq_epi8(_mm_or_si128(last, vMaskL), vWantL));
        unsigned bits = unsigned(_mm_movemask_epi8(hit));
        while (bits != 0) {
            if (verify(i + size_t(__builtin_ctz(bits))))
                return true;
            bits &= bits - 1;
        }
    }
#endif
    for (; i + f.length <= n; ++i) {
        if ((h[i] | f.mask0) == f.want0 && (h[i + f.length - 1] | f.maskL) == f.wantL && verify(i))
            return true;
    }
    return false;
}

// True when the folded needle stands at position p (which may lie outside the haystack).
template<typename Fold>
bool matchesAt(const uchar *h, size_t n, const QByteArray &needle, ptrdiff_t p, Fold fold)
{
    const size_t m = size_t(needle.size());
    if (p < 0 || size_t(p) + m > n)
        return false;
    const auto *nd = reinterpret_cast<const uchar *>(needle.constData());
    for (size_t j = 0; j < m; ++j) {
        if (fold(h, size_t(p) + j, n) != nd[j])
            return false;
    }
    return true;
}

// Finds the folded needle: the filter on its first and last bytes picks candidates, and only
// those are compared in full.
template<typename Fold>
bool search(const uchar *h, size_t n, const QByteArray &needle, const uchar *masks, Fold fold)
{
    if (needle.isEmpty())
        return true;
    const auto *nd = reinterpret_cast<const uchar *>(needle.constData());
    const Filter filter(nd, size_t(needle.size()), masks);
    return scan(h, n, filter, [&](size_t p) { return matchesAt(h, n, needle, ptrdiff_t(p), fold); });
}

// A search term prepared once per statement: folded in both encodings.
struct Term
{
    QByteArray cp1252;        // folded Windows-1252 bytes
    bool cp1252Usable = true; // false when the term holds characters the code page lacks
    QByteArray utf8;          // folded UTF-8 bytes
    bool ascii = true;
    // The longest ASCII run of a non-ASCII term: the same bytes in both encodings, so one scan
    // for it finds the candidates of both (cp1252Offset/utf8Offset: where it starts in each).
    QByteArray anchor;
    qsizetype cp1252Offset = 0;
    qsizetype utf8Offset = 0;

    explicit Term(const QByteArray &utf8Bytes)
    {
        const auto *raw = reinterpret_cast<const uchar *>(utf8Bytes.constData());
        utf8.resize(utf8Bytes.size());
        for (qsizetype i = 0; i < utf8Bytes.size(); ++i) {
            utf8[i] = char(foldUtf8(raw, size_t(i), size_t(utf8Bytes.size())));
            ascii = ascii && raw[i] < 0x80;
        }
        if (ascii) {
            cp1252 = utf8;
            return;
        }
        const QString text = QString::fromUtf8(utf8Bytes);
        cp1252 = CodePage::fromUnicode(text);
        cp1252Usable = CodePage::toUnicode(cp1252) == text;
        for (char &c : cp1252)
            c = char(tables().cp1252[uchar(c)]);
        findAnchor();
    }

    void findAnchor()
    {
        qsizetype bestStart = -1, bestLength = 0;
        for (qsizetype i = 0; i < utf8.size();) {
            if (uchar(utf8[i]) >= 0x80) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < utf8.size() && uchar(utf8[j]) < 0x80)
                ++j;
            if (j - i > bestLength) {
                bestStart = i;
                bestLength = j - i;
            }
            i = j;
        }
        if (bestStart < 0 || !cp1252Usable)
            return;
        anchor = utf8.mid(bestStart, bestLength);
        utf8Offset = bestStart;
        // Characters before the run: one byte each in Windows-1252.
        cp1252Offset = QString::fromUtf8(utf8.left(bestStart)).size();
    }

    bool foundIn(const uchar *h, size_t n, bool isBlob) const
    {
        if (ascii) // ASCII bytes mean the same in both encodings
            return search(h, n, cp1252, tables().cp1252Mask, Cp1252Fold());
        if (!isBlob)
            return search(h, n, utf8, tables().utf8Mask, Utf8Fold());
        if (!anchor.isEmpty()) {
            const Filter filter(reinterpret_cast<const uchar *>(anchor.constData()), size_t(anchor.size()),
                                tables().cp1252Mask);
            return scan(h, n, filter, [&](size_t p) {
                return matchesAt(h, n, cp1252, ptrdiff_t(p) - cp1252Offset, Cp1252Fold())
                       || matchesAt(h, n, utf8, ptrdiff_t(p) - utf8Offset, Utf8Fold());
            });
        }
        if (cp1252Usable && search(h, n, cp1252, tables().cp1252Mask, Cp1252Fold()))
            return true;
        return search(h, n, utf8, tables().utf8Mask, Utf8Fold());
    }
};

template <typename Needle>
void deleteNeedle(void *needle)
{
    delete static_cast<Needle *>(needle);
}

// The body of both SQL functions: NULL matches nothing; the term is the same for every row of a
// statement, so it is prepared once and kept with the statement, and the per-row work is the scan.
template <typename Needle>
void containsWith(sqlite3_context *context, sqlite3_value **argv)
{
    const int fieldType = sqlite3_value_type(argv[0]);
    if (fieldType == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    auto *term = static_cast<Needle *>(sqlite3_get_auxdata(context, 1));
    std::unique_ptr<Needle> fresh;
    if (!term) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
        fresh.reset(new (std::nothrow) Needle(QByteArray(text, sqlite3_value_bytes(argv[1]))));
        if (!fresh) {
            sqlite3_result_error_nomem(context);
            return;
        }
        term = fresh.get();
    }
    const bool isBlob = fieldType == SQLITE_BLOB;
    const void *data = isBlob ? sqlite3_value_blob(argv[0]) : sqlite3_value_text(argv[0]);
    const int size = sqlite3_value_bytes(argv[0]);
    const bool found = term->foundIn(static_cast<const uchar *>(data), size_t(size), isBlob);
    sqlite3_result_int(context, found ? 1 : 0);
    if (fresh)
        sqlite3_set_auxdata(context, 1, fresh.release(), deleteNeedle<Needle>); // may free it at once
}

void containsFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    containsWith<Term>(context, argv);
}

// A term for CONTAINS_VISIBLE, prepared once per statement: the needles a description's bytes
// must hold before its visible text is read at all.
struct VisibleTerm
{
    QString term;
    std::vector<std::vector<Term>> requirements; // every one met by any of its needles

    explicit VisibleTerm(const QByteArray &utf8)
        : term(QString::fromUtf8(utf8))
    {
        for (const QStringList &anyOf : FullTextQuery::descriptionNeedles(term)) {
            std::vector<Term> needles;
            for (const QString &needle : anyOf)
                needles.emplace_back(needle.toUtf8());
            requirements.push_back(std::move(needles));
        }
    }

    bool foundIn(const uchar *h, size_t n, bool isBlob) const
    {
        for (const std::vector<Term> &anyOf : requirements) {
            if (std::none_of(anyOf.begin(), anyOf.end(), [&](const Term &t) { return t.foundIn(h, n, isBlob); }))
                return false;
        }
        return DescriptionText::contains(QByteArray::fromRawData(reinterpret_cast<const char *>(h), qsizetype(n)), term);
    }
};

void containsVisibleFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    containsWith<VisibleTerm>(context, argv);
}

// Pairs of capital and small letter that PostgreSQL's lower() leaves alone under the C locale.
void latinCaseLetters(QString *capitals, QString *smalls)
{
    for (char16_t c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) {
            capitals->append(QChar(c));
            smalls->append(QChar(char16_t(c + 0x20)));
        }
    }
}

QString pgTextBody()
{
    QString capitals, smalls;
    latinCaseLetters(&capitals, &smalls);
    capitals += QStringView(u"\u0160\u0152\u017D\u0178");
    smalls += QStringView(u"\u0161\u0153\u017E\u00FF");
    // An ASCII term needs no Latin-1 folding; the server folds the test on the constant term away.
    return QStringLiteral("SELECT COALESCE(CASE WHEN $2 ~ '^[\\x01-\\x7f]*$' "
                          "THEN strpos(lower($1 COLLATE \"C\"), lower($2 COLLATE \"C\")) > 0 "
                          "ELSE strpos(lower(translate($1, '%1', '%2')), lower(translate($2, '%1', '%2'))) > 0 END, false)")
        .arg(capitals, smalls);
}

// Byte fields mostly hold Windows-1252 text. They are read as Latin-1, which maps every byte to
// one character without failing, so the term's code-page letters (€, Š, ...) are mapped the same
// way. A term with non-ASCII letters is also looked for in its UTF-8 form (a dropped UTF-8 file),
// where the second byte of a Latin-1 capital (C3 80..9E) folds to the small letter's (C3 A0..BE).
QString pgByteaBody()
{
    QString capitals, smalls;
    latinCaseLetters(&capitals, &smalls);
    QString utf8Capitals = capitals, utf8Smalls = smalls;
    capitals += QStringView(u"\u008A\u008C\u008E\u009F");
    smalls += QStringView(u"\u009A\u009C\u009E\u00FF");
    for (char16_t c = 0x80; c <= 0x9E; ++c) {
        utf8Capitals += QChar(c);
        utf8Smalls += QChar(char16_t(c + 0x20));
    }
    QString codePageLetters, latin1Controls;
    for (int b = 0x80; b <= 0x9F; ++b) {
        const char byte = char(b);
        const QString letter = CodePage::toUnicode(QByteArrayView(&byte, 1));
        if (letter.size() == 1 && letter.at(0).unicode() != b) {
            codePageLetters += letter;
            latin1Controls += QChar(char16_t(b));
        }
    }
    // An ASCII term is looked for in the escape form, where every ASCII byte but the backslash
    // stands as it is: no Latin-1 folding, and zero bytes need no guard. Otherwise Latin-1 cannot
    // read a zero byte; such a field (a dropped binary file) is matched on its escaped form.
    // Folding every byte through the whole letter table is slow: only the term's own non-ASCII
    // letters are folded (F -> T, worked out once from the constant term), ASCII by lower().
    const QString cpTerm = QStringLiteral("translate($2, '%3', '%4')");
    const QString cpSmall = QStringLiteral("regexp_replace(translate(%1, '%2', '%3'), '[\\x01-\\x7f]', '', 'g')")
                                .arg(cpTerm, QStringLiteral("%1"), QStringLiteral("%2"));
    const QString utf8Term = QStringLiteral("contains_utf8($2)");
    const QString utf8Small = QStringLiteral("regexp_replace(translate(%1, '%5', '%6'), '[\\x01-\\x7f]', '', 'g')").arg(utf8Term);
    const auto folded = [](const QString &text, const QString &small, const QString &toCapital, const QString &fromSmall) {
        return QStringLiteral("lower(translate(%1, translate(%2, '%3', '%4'), %2) COLLATE \"C\")")
            .arg(text, small, toCapital, fromSmall);
    };
    const QString haystack = QStringLiteral("convert_from($1, 'LATIN1')");
    return QStringLiteral(
               "SELECT COALESCE(CASE WHEN $2 ~ '^[\\x01-\\x7f]*$' "
               "THEN strpos(lower(encode($1, 'escape') COLLATE \"C\"), lower(replace($2, '\\', '\\\\') COLLATE \"C\")) > 0 "
               "WHEN position('\\x00'::bytea IN $1) > 0 "
               "THEN strpos(lower(encode($1, 'escape')), lower($2)) > 0 "
               "ELSE strpos(%7, %8) > 0 OR strpos(%9, %10) > 0 END, false)")
        .arg(folded(haystack, cpSmall, QStringLiteral("%2"), QStringLiteral("%1")),
             folded(cpTerm, cpSmall, QStringLiteral("%2"), QStringLiteral("%1")),
             folded(haystack, utf8Small, QStringLiteral("%6"), QStringLiteral("%5")),
             folded(utf8Term, utf8Small, QStringLiteral("%6"), QStringLiteral("%5")))
        .arg(capitals, smalls, codePageLetters, latin1Controls, utf8Capitals, utf8Smalls);
}

Status ensureOnePgFunction(QSqlDatabase &db, const QString &arguments, const QString &volatility,
                           const QString &body, const QString &name = QStringLiteral("contains"),
                           const QString &returns = QStringLiteral("boolean"))
{
    QSqlQuery query(db);
    const QString existing = QStringLiteral(
        "SELECT p.prosrc, p.provolatile FROM pg_proc p WHERE p.proname = '%2' "
        "AND p.pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
        "AND pg_get_function_identity_arguments(p.oid) = '%1'").arg(arguments, name);
    if (query.exec(existing) && query.next() && query.value(0).toString() == body
        && query.value(1).toString() == volatility.left(1).toLower())
        return {};
    const QString create = QStringLiteral(
        "CREATE OR REPLACE FUNCTION %4(%1) RETURNS %5 LANGUAGE sql %2 "
        "PARALLEL SAFE AS $contains$%3$contains$").arg(arguments, volatility, body, name, returns);
    // Two workstations replacing it at the same moment: the second try sees the first's result.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (query.exec(create))
            return {};
    }
    return errorResult(query.lastError().text());
}

} // namespace

namespace SqlContains {

Status registerOnSqlite(sqlite3 *db)
{
    const int rc = sqlite3_create_function_v2(db, "CONTAINS", 2,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                              nullptr, containsFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return errorResult(QString::fromUtf8(sqlite3_errmsg(db)));
    const int visible = sqlite3_create_function_v2(db, "CONTAINS_VISIBLE", 2,
                                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                   nullptr, containsVisibleFunction, nullptr, nullptr, nullptr);
    if (visible != SQLITE_OK)
        return errorResult(QString::fromUtf8(sqlite3_errmsg(db)));
    return {};
}

Status ensurePgFunction(QSqlDatabase db)
{
    // The server inlines an SQL function into the query only when its body is no less stable
    // than declared; convert_from() is STABLE, so the byte variant is declared so too.
    // The term's UTF-8 bytes read as Latin-1. Declared immutable (it is, for one server encoding)
    // so that the server works it out once from a constant term instead of once per row.
    const Status utf8 = ensureOnePgFunction(db, QStringLiteral("text"), QStringLiteral("IMMUTABLE"),
                                            QStringLiteral("SELECT convert_from(convert_to($1, 'UTF8'), 'LATIN1')"),
                                            QStringLiteral("contains_utf8"), QStringLiteral("text"));
    if (!utf8)
        return utf8;
    const Status text = ensureOnePgFunction(db, QStringLiteral("text, text"), QStringLiteral("IMMUTABLE"), pgTextBody());
    if (!text)
        return text;
    return ensureOnePgFunction(db, QStringLiteral("bytea, text"), QStringLiteral("STABLE"), pgByteaBody());
}

bool matches(const char *haystack, qsizetype size, bool isBlob, const QString &term)
{
    const Term prepared(term.toUtf8());
    return prepared.foundIn(reinterpret_cast<const uchar *>(haystack), size_t(size), isBlob);
}

} // namespace SqlContains
