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
QList<Span> scan(const QString &sql)
{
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
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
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

} // namespace

namespace SqlDialect {

QString convertLineComments(const QString &sql)
{
    QString out = sql;
    for (const Span &span : scan(sql)) {
        if (span.kind == SpanKind::SlashComment) {
            out[span.begin] = u'-';
            out[span.begin + 1] = u'-';
        }
    }
    return out;
}

bool isBlankOrCommentOnly(const QString &sql)
{
    for (const Span &span : scan(sql)) {
        if (span.kind == SpanKind::Quoted)
            return false;
        if (span.kind != SpanKind::Code)
            continue;
        for (qsizetype i = span.begin; i < span.end; ++i) {
            if (!sql[i].isSpace() && sql[i] != u';')
                return false;
        }
    }
    return true;
}

} // namespace SqlDialect
