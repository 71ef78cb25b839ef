#include "FullTextQuery.h"

#include "CodePage.h"

#include <algorithm>

namespace {

// Characters that RTF writers put as a control word rather than as the character itself.
QString controlWordFor(char16_t c)
{
    switch (c) {
    case 0x00A0: return QStringLiteral("\\~");
    case 0x2011: return QStringLiteral("\\_");
    case 0x2002: return QStringLiteral("\\enspace");
    case 0x2003: return QStringLiteral("\\emspace");
    case 0x2013: return QStringLiteral("\\endash");
    case 0x2014: return QStringLiteral("\\emdash");
    case 0x2018: return QStringLiteral("\\lquote");
    case 0x2019: return QStringLiteral("\\rquote");
    case 0x201C: return QStringLiteral("\\ldblquote");
    case 0x201D: return QStringLiteral("\\rdblquote");
    case 0x2022: return QStringLiteral("\\bullet");
    default: return {};
    }
}

// The forms a non-ASCII character takes in RTF bytes, for both letter cases.
QStringList characterForms(QChar c)
{
    QStringList forms;
    QList<QChar> cases{c};
    for (const QChar other : {c.toLower(), c.toUpper()}) {
        if (!cases.contains(other))
            cases.append(other);
    }
    for (const QChar variant : cases) {
        forms << QString(variant); // raw, in either encoding
        const QByteArray byte = CodePage::fromUnicode(QStringView(&variant, 1));
        if (CodePage::toUnicode(byte) == QStringView(&variant, 1))
            forms << QStringLiteral("\\'%1").arg(uchar(byte.at(0)), 2, 16, QChar(u'0'));
        // \uN takes a signed 16-bit number.
        const int code = variant.unicode();
        forms << QStringLiteral("\\u%1").arg(code > 32767 ? code - 65536 : code);
    }
    const QString word = controlWordFor(c.unicode());
    if (!word.isEmpty())
        forms << word;
    forms.removeDuplicates();
    return forms;
}

// A word of ASCII characters as RTF writes it: backslash and braces escaped.
QString rtfEscaped(const QString &word)
{
    QString out;
    for (const QChar c : word) {
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\';
        out += c;
    }
    return out;
}

// A needle as it reads in encode(bytes, 'escape') folded by lower() under the C collation: its
// Windows-1252 and its UTF-8 bytes, backslashes doubled, zero and high bytes as octal.
QStringList escapeForms(const QString &needle)
{
    QList<QByteArray> encodings{needle.toUtf8()};
    const QByteArray cp = CodePage::fromUnicode(needle);
    if (CodePage::toUnicode(cp) == needle && !encodings.contains(cp))
        encodings.append(cp);
    QStringList forms;
    for (const QByteArray &bytes : encodings) {
        QString form;
        for (const char ch : bytes) {
            const auto b = uchar(ch);
            if (b == '\\')
                form += QStringLiteral("\\\\");
            else if (b == 0 || b >= 0x80)
                form += QStringLiteral("\\%1").arg(b, 3, 8, QChar(u'0'));
            else
                form += QChar(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
        }
        forms << form;
    }
    return forms;
}

// An escape string literal: reads alike whatever standard_conforming_strings says, and as a
// constant it lets the server inline contains() instead of calling it once per row.
QString pgString(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("E'%1'").arg(escaped);
}

} // namespace

namespace FullTextQuery {

QList<QStringList> descriptionNeedles(const QString &term)
{
    QList<QStringList> needles;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            needles.append(QStringList{rtfEscaped(word)});
        word.clear();
    };
    for (const QChar c : term) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t') {
            endWord(); // a writer may break its lines there, or write a tab as a word
        } else if (u < 0x20 || u == 0x7F) {
            return {QStringList()}; // no visible text holds a control character
        } else if (u < 0x80) {
            word += c;
        } else {
            endWord();
            needles.append(characterForms(c));
        }
    }
    endWord();
    return needles;
}

QString pgDescriptionCandidates(const QList<QStringList> &needles)
{
    // The escape form reads every byte, zero bytes included; it is worked out again for each
    // condition, which costs less than holding it per row. Words first: they rule out most rows.
    QList<QStringList> ordered = needles;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QStringList &a, const QStringList &b) { return a.size() < b.size(); });
    QStringList conditions;
    for (const QStringList &anyOf : ordered) {
        QStringList alternatives;
        for (const QString &needle : anyOf) {
            for (const QString &form : escapeForms(needle))
                alternatives << QStringLiteral("strpos(lower(encode(BESCHREIBUNG, 'escape') COLLATE \"C\"), %1) > 0")
                                    .arg(pgString(form));
        }
        alternatives.removeDuplicates();
        conditions << (alternatives.isEmpty() ? QStringLiteral("false") : u'(' + alternatives.join(QStringLiteral(" OR ")) + u')');
    }
    return QStringLiteral("SELECT ID, BESCHREIBUNG FROM SQL_ABFRAGEN WHERE BESCHREIBUNG IS NOT NULL%1")
        .arg(conditions.isEmpty() ? QString() : QStringLiteral(" AND ") + conditions.join(QStringLiteral(" AND ")));
}

QString termLiteral(const QString &term, AdsConnection::Engine engine)
{
    const QByteArray hex = term.toUtf8().toHex();
    switch (engine) {
    case AdsConnection::Engine::SQLite:
        // A blob literal cast to text keeps every byte, NUL included.
        return QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(hex));
    case AdsConnection::Engine::PostgreSQL: {
        if (term.contains(QChar(u'\0')))
            return QStringLiteral("CAST(NULL AS text)");
        return pgString(term);
    }
    case AdsConnection::Engine::ODBC:
    case AdsConnection::Engine::None:
        break;
    }
    // Engines without a known hex form get the standard literal with doubled apostrophes.
    QString quoted = term;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString descriptionCandidates(const QString &term, AdsConnection::Engine engine)
{
    const QString literal = termLiteral(term, engine);
    return QStringLiteral("SELECT ID, BESCHREIBUNG FROM SQL_ABFRAGEN WHERE BESCHREIBUNG IS NOT NULL "
                          "AND NOT (CONTAINS(SQL_BEFEHL, %1) OR CONTAINS(SUCHBEGRIFF, %1))")
        .arg(literal);
}

QStringList lines(const QString &term, AdsConnection::Engine engine, const QList<qint64> &describedIds)
{
    const QString literal = termLiteral(term, engine);
    QString descriptions;
    if (engine == AdsConnection::Engine::SQLite) {
        // SQLite reads the descriptions' visible text in process.
        descriptions = QStringLiteral("OR CONTAINS_VISIBLE (  BESCHREIBUNG, %1)").arg(literal);
    } else if (describedIds.isEmpty()) {
        descriptions = QStringLiteral("OR 1 = 0");
    } else {
        QStringList ids;
        ids.reserve(describedIds.size());
        for (const qint64 id : describedIds)
            ids << QString::number(id);
        descriptions = QStringLiteral("OR ID IN (%1)").arg(ids.join(u','));
    }
    return {QStringLiteral("select * FROM SQL_ABFRAGEN WHERE CONTAINS ( SQL_BEFEHL, %1)").arg(literal),
            QStringLiteral("OR CONTAINS (  SUCHBEGRIFF, %1)").arg(literal), descriptions};
}

} // namespace FullTextQuery
