#include "DescriptionText.h"

#include "CodePage.h"
#include "SqlContains.h"

#include <QList>
#include <QStringDecoder>

#include <array>

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text that is valid UTF-8 is read so; anything else as the code page.
QString decodeRun(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return CodePage::toUnicode(bytes);
}

// Destinations whose text is not shown: tables, document data, pictures, field instructions.
bool isHiddenDestination(const QByteArray &word)
{
    static const std::array<const char *, 18> hidden = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "fldinst", "header", "footer",
        "headerl", "headerr", "footerl", "footerr", "listtable", "listoverridetable", "rsidtbl",
        "generator", "themedata"};
    for (const char *name : hidden) {
        if (word == name)
            return true;
    }
    return false;
}

class Reader
{
public:
    explicit Reader(const QByteArray &rtf)
        : m_in(rtf)
    {
    }

    QString read()
    {
        const qsizetype n = m_in.size();
        while (m_pos < n) {
            const char c = m_in.at(m_pos);
            if (c == '{') {
                flushRaw();
                m_stack.append(m_state);
                ++m_pos;
            } else if (c == '}') {
                flushRaw();
                if (!m_stack.isEmpty())
                    m_state = m_stack.takeLast();
                ++m_pos;
            } else if (c == '\\') {
                controlSequence();
            } else if (c == '\r' || c == '\n') {
                ++m_pos; // line breaks in RTF source are not text
            } else {
                if (!consumeFallback())
                    rawByte(c);
                ++m_pos;
            }
        }
        flushRaw();
        return m_out;
    }

private:
    struct State
    {
        bool hidden = false;
        int unicodeFallback = 1; // characters after \uN that stand in for readers without Unicode
    };

    void put(QChar c)
    {
        if (!m_state.hidden)
            m_out.append(c);
    }

    void rawByte(char c)
    {
        if (!m_state.hidden)
            m_raw.append(c);
    }

    void flushRaw()
    {
        if (m_raw.isEmpty())
            return;
        m_out.append(decodeRun(m_raw));
        m_raw.clear();
    }

    // A character after \uN that the fallback count still covers is dropped.
    bool consumeFallback()
    {
        if (m_skip <= 0)
            return false;
        --m_skip;
        return true;
    }

    void controlSequence()
    {
        flushRaw();
        const qsizetype n = m_in.size();
        ++m_pos; // the backslash
        if (m_pos >= n)
            return;
        const char c = m_in.at(m_pos);
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < n && isLetter(m_in.at(m_pos)))
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        if (m_pos < n && m_in.at(m_pos) == '-' && m_pos + 1 < n && isDigit(m_in.at(m_pos + 1))) {
            negative = true;
            ++m_pos;
        }
        // Parameters are at most a few digits; longer runs are clamped rather than overflowing.
        while (m_pos < n && isDigit(m_in.at(m_pos))) {
            hasParameter = true;
            if (parameter < 10000000)
                parameter = parameter * 10 + (m_in.at(m_pos) - '0');
            ++m_pos;
        }
        if (negative)
            parameter = -parameter;
        if (m_pos < n && m_in.at(m_pos) == ' ')
            ++m_pos; // the delimiter belongs to the word
        controlWord(word, hasParameter, parameter);
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\'': {
            const qsizetype n = m_in.size();
            const int high = m_pos < n ? hexValue(m_in.at(m_pos)) : -1;
            const int low = m_pos + 1 < n ? hexValue(m_in.at(m_pos + 1)) : -1;
            if (high < 0)
                return;
            if (low < 0) {
                ++m_pos; // a lone hex digit at the end is part of the broken escape
                return;
            }
            m_pos += 2;
            if (consumeFallback())
                return;
            const char byte = char(high * 16 + low);
            put(CodePage::toUnicode(QByteArrayView(&byte, 1)).at(0));
            return;
        }
        case '*':
            m_state.hidden = true; // an optional destination: readers that do not know it skip it
            return;
        case '\\':
        case '{':
        case '}':
            if (!consumeFallback())
                put(QChar::fromLatin1(c));
            return;
        case '~':
            put(QChar(0x00A0));
            return;
        case '_':
            put(QChar(u'-'));
            return;
        case '\n':
        case '\r':
            put(QChar(u'\n'));
            return;
        case '\t':
            put(QChar(u'\t'));
            return;
        default:
            return; // \- (optional hyphen), \: and unknown symbols show nothing
        }
    }

    void controlWord(const QByteArray &word, bool hasParameter, long long parameter)
    {
        if (isHiddenDestination(word)) {
            m_state.hidden = true;
            return;
        }
        if (word == "u" && hasParameter) {
            const long long code = parameter < 0 ? parameter + 65536 : parameter;
            if (code >= 0 && code <= 0xFFFF)
                put(QChar(char16_t(code)));
            m_skip = m_state.unicodeFallback;
            return;
        }
        if (word == "uc" && hasParameter) {
            m_state.unicodeFallback = int(qBound(0LL, parameter, 10LL));
            return;
        }
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row")
            put(QChar(u'\n'));
        else if (word == "tab" || word == "cell")
            put(QChar(u'\t'));
        else if (word == "emdash")
            put(QChar(0x2014));
        else if (word == "endash")
            put(QChar(0x2013));
        else if (word == "bullet")
            put(QChar(0x2022));
        else if (word == "lquote")
            put(QChar(0x2018));
        else if (word == "rquote")
            put(QChar(0x2019));
        else if (word == "ldblquote")
            put(QChar(0x201C));
        else if (word == "rdblquote")
            put(QChar(0x201D));
        else if (word == "emspace" || word == "enspace")
            put(QChar(u' '));
    }

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    State m_state;
    QList<State> m_stack;
    QString m_out;
    QByteArray m_raw;
    int m_skip = 0;
};

} // namespace

namespace DescriptionText {

QString visibleText(const QByteArray &description)
{
    if (!description.startsWith("{\\rtf"))
        return decodeRun(description);
    return Reader(description).read();
}

bool contains(const QByteArray &description, const QString &term)
{
    const QByteArray text = visibleText(description).toUtf8();
    return SqlContains::matches(text.constData(), text.size(), false, term);
}

} // namespace DescriptionText
