#include "SqlDialect.h"

#include <QList>

namespace {

enum class SpanKind { Code, Quoted, Comment, SlashComment };

struct Span
{
    SpanKind kind;
    qsizetype begin;
    qsizetype end; // one past the last character
};

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The length of a dollar-quote tag ("$$" or "$name$") starting at i, or 0 when there is none.
qsizetype dollarTagLength(const QString &sql, qsizetype i)
{
    if (i > 0 && isIdentifierChar(sql[i - 1]))
        return 0; // part of an identifier or a parameter such as $1
    qsizetype j = i + 1;
    if (j < sql.size() && (sql[j].isDigit()))
        return 0;
    while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
        ++j;
    if (j < sql.size() && sql[j] == u'$')
        return j - i + 1;
    return 0;
}

qsizetype lineEnd(const QString &sql, qsizetype i)
{
    while (i < sql.size() && sql[i] != u'\n' && sql[i] != u'\r')
        ++i;
    return i;
}

// Splits the text into code, quoted text and comments. An unclosed quote or block comment
// runs to the end of the text, as the engines read it.
QList<Span> scan(const QString &sql, SqlDialect::Brackets brackets)
{
    const bool bracketQuotes = brackets == SqlDialect::Brackets::QuoteNames;
    QList<Span> spans;
    const qsizetype n = sql.size();
    qsizetype codeStart = 0;
    qsizetype i = 0;
    auto push = [&](SpanKind kind, qsizetype begin, qsizetype end) {
        if (codeStart < begin)
            spans.append({SpanKind::Code, codeStart, begin});
        spans.append({kind, begin, end});
        codeStart = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if ((c == u'-' && next == u'-') || (c == u'/' && next == u'/')) {
            const qsizetype end = lineEnd(sql, i);
            push(c == u'/' ? SpanKind::SlashComment : SpanKind::Comment, i, end);
            i = end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            push(SpanKind::Comment, i, end);
            i = end;
        } else if (c == u'\'' || c == u'"' || c == u'`' || (c == u'[' && bracketQuotes)) {
            const QChar close = c == u'[' ? QChar(u']') : c;
            // E'...' strings of PostgreSQL take backslash escapes.
            const bool escapes = c == u'\'' && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e')
                                 && (i < 2 || !isIdentifierChar(sql[i - 2]));
            qsizetype j = i + 1;
            while (j < n && sql[j] != close) {
                if (escapes && sql[j] == u'\\')
                    ++j;
                ++j;
            }
            const qsizetype end = qMin(j + 1, n);
            push(SpanKind::Quoted, i, end);
            i = end;
        } else if (c == u'$') {
            const qsizetype tagLength = dollarTagLength(sql, i);
            if (tagLength == 0) {
                ++i;
                continue;
            }
            const QString tag = sql.mid(i, tagLength);
            const qsizetype close = sql.indexOf(tag, i + tagLength);
            const qsizetype end = close < 0 ? n : close + tagLength;
            push(SpanKind::Quoted, i, end);
            i = end;
        } else {
            ++i;
        }
    }
    if (codeStart < n)
        spans.append({SpanKind::Code, codeStart, n});
    return spans;
}

// Where the line holding `pos` starts.
qsizetype lineStart(const QString &sql, qsizetype pos)
{
    while (pos > 0 && sql[pos - 1] != u'\n' && sql[pos - 1] != u'\r')
        --pos;
    return pos;
}

// One past the line break that ends the line at `end` (CR LF, LF or CR), or `end` at the text's end.
qsizetype pastLineBreak(const QString &sql, qsizetype end)
{
    if (end < sql.size() && sql[end] == u'\r')
        ++end;
    else if (end < sql.size() && sql[end] == u'\n')
        return end + 1;
    else
        return end;
    if (end < sql.size() && sql[end] == u'\n')
        ++end;
    return end;
}

// Blanks and control characters (0..32) only, as a comment line may start.
bool onlyBlanks(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

} // namespace

namespace SqlDialect {

QString nothingToRunText()
{
    return QStringLiteral("Der SQL-Befehl ist leer: es gibt nichts auszuführen.");
}

Result<QString> engineText(const QString &sql, Brackets brackets)
{
    Result<MappedText> mapped = mappedEngineText(sql, brackets);
    if (!mapped)
        return errorResult(mapped.error());
    return mapped->text;
}

Result<MappedText> mappedEngineText(const QString &sql, Brackets brackets)
{
    if (isBlankOrCommentOnly(sql, brackets))
        return errorResult(nothingToRunText());
    struct Edit
    {
        qsizetype begin;
        qsizetype end;
        QString insert;
    };
    QList<Edit> edits;
    for (const Span &span : scan(sql, brackets)) {
        if (span.kind != SpanKind::SlashComment)
            continue;
        const qsizetype start = lineStart(sql, span.begin);
        if (onlyBlanks(QStringView(sql).sliced(start, span.begin - start)))
            edits.append({start, pastLineBreak(sql, span.end), QString()});
        else if (span.begin > 0 && sql[span.begin - 1] == u'-')
            // "5-// x" must stay five minus something: "---" would take the minus into the remark.
            edits.append({span.begin, span.begin + 2, QStringLiteral(" --")});
        else
            edits.append({span.begin, span.begin + 2, QStringLiteral("--")});
    }
    MappedText out;
    out.text.reserve(sql.size());
    out.origin.reserve(sql.size() + 1);
    qsizetype pos = 0;
    auto copyUpTo = [&](qsizetype end) {
        out.text += QStringView(sql).sliced(pos, end - pos);
        for (; pos < end; ++pos)
            out.origin.append(pos);
    };
    for (const Edit &edit : edits) {
        copyUpTo(edit.begin);
        out.text += edit.insert;
        for (qsizetype i = 0; i < edit.insert.size(); ++i)
            out.origin.append(edit.begin);
        pos = edit.end;
    }
    copyUpTo(sql.size());
    out.origin.append(sql.size());
    return out;
}

qsizetype statementPosition(const MappedText &mapped, qsizetype enginePosition)
{
    if (mapped.origin.isEmpty())
        return 0;
    return mapped.origin.at(qBound<qsizetype>(0, enginePosition, mapped.origin.size() - 1));
}

bool isBlankOrCommentOnly(const QString &sql, Brackets brackets)
{
    for (const Span &span : scan(sql, brackets)) {
        if (span.kind == SpanKind::Quoted)
            return false;
        if (span.kind != SpanKind::Code)
            continue;
        for (qsizetype i = span.begin; i < span.end; ++i) {
            if (sql[i].unicode() > 32 && !sql[i].isSpace() && sql[i] != u';') // control characters count as blanks, as for a comment line
                return false;
        }
    }
    return true;
}

} // namespace SqlDialect
