/*
 * Reads RTF bytes into a Document or into plain text, and reads other bytes as plain lines.
 * Parser::run walks the input once: braces push and pop the group State, control sequences go to
 * the control-word handlers, and other bytes become text. ASCII text is emitted at once, while
 * other bytes gather in m_bytes and are decoded together in flushBytes, which group changes and
 * control words call first so order and code page stay right. Emitted text extends the last run
 * when its format matches, and finishParagraph moves the runs into the document. In lenient mode
 * the same walk only appends text to m_plain.
 */
#include "RtfReader.h"

#include "CodePage.h"
#include "RtfParser.h"
#include "TextFile.h"

#include <algorithm>

namespace Rtf {

namespace {

// True when the bytes are valid UTF-8 (and so are not meant as code-page text); `text` is set.
bool utf8Text(QByteArrayView bytes, QString *text)
{
    // A stateless decoder reports an incomplete trailing sequence as an error, so bytes ending
    // mid-character are not taken as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        return false;
    *text = std::move(decoded);
    return true;
}

} // namespace

namespace detail {

// Each branch moves m_pos past the byte before handing off, and handlers consume any further bytes
// they need. The walk stops at the end of input, or in strict mode when the outermost group
// closes.
Document Parser::run()
{
    const qsizetype n = m_in.size();
    while (m_pos < n && !m_finished) {
        const char c = m_in[m_pos];
        if (c == '{') {
            ++m_pos;
            openGroup();
        } else if (c == '}') {
            ++m_pos;
            closeGroup();
        } else if (c == '\\') {
            ++m_pos;
            controlSequence();
        } else {
            ++m_pos;
            m_starPending = false;
            if (c == '\r' || c == '\n' || (m_stack.empty() && !m_afterEnd))
                continue; // line breaks in the file, and blanks before the document's group
            if (m_skip > 0) {
                --m_skip;
                continue;
            }
            textByte(static_cast<unsigned char>(c));
        }
    }
    // Pending bytes are decoded first so they land in the last paragraph. A paragraph with content
    // but no closing \par is still added, and the flag lets plainText remove the '\n' this adds.
    flushBytes();
    m_endedInParagraph = m_lenient ? m_plainOpen : !m_current.runs.isEmpty();
    if (m_endedInParagraph)
        finishParagraph();
    return std::move(m_doc);
}

// Pending bytes are flushed while the outer group's font still decides their code page; fallback
// skipping and a pending \* end at a brace. Past kMaxDepth only a counter grows, so the deepest
// state stays in force and closeGroup pops nothing for those groups.
void Parser::openGroup()
{
    flushBytes();
    m_skip = 0;
    m_starPending = false;
    if (static_cast<int>(m_stack.size()) >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_state);
}

// Closing a group counted in m_overflow only lowers the counter. The format cache is marked dirty
// because any character property may have changed.
void Parser::closeGroup()
{
    flushBytes();
    m_skip = 0;
    m_starPending = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.empty())
        return; // a stray closing brace before any group
    const State inner = std::move(m_state);
    m_state = std::move(m_stack.back());
    m_stack.pop_back();
    m_formatDirty = true;
    leaveGroup(inner);
    if (m_stack.empty()) {
        // The document's outermost group is closed: what follows is not RTF.
        m_afterEnd = m_lenient;
        m_finished = !m_lenient;
    }
}

// Runs with the outer state back in m_state. A font group is committed even when the outer
// destination is also FontTable, since each {\f...} entry is its own group; the other steps run
// only when the destination changes, so a group nested inside \pict does not emit the picture
// early.
void Parser::leaveGroup(const State &inner)
{
    if (inner.dest == Dest::FontTable)
        commitFont();
    if (inner.dest == m_state.dest)
        return;
    if (inner.dest == Dest::Picture && m_state.dest == Dest::Text)
        emitPicture();
    if (inner.dest == Dest::Pn) {
        // The numbering group describes the paragraph around it.
        m_state.pnKind = inner.pnKind;
        m_state.para.listLevel = inner.para.listLevel;
    }
}

// A non-letter makes a control symbol. Otherwise letters form the word, cut to kMaxWordLength for
// matching, an optional '-' and digits form the parameter, and one following space belongs to the
// delimiter. Digits stop adding past 2^40 and the value is clamped to the int range, so
// \li99999999999 gives 2147483647.
void Parser::controlSequence()
{
    const qsizetype n = m_in.size();
    if (m_pos >= n)
        return;
    const char c = m_in[m_pos];
    if (!isLetter(c)) {
        ++m_pos;
        controlSymbol(c);
        return;
    }
    const qsizetype start = m_pos;
    while (m_pos < n && isLetter(m_in[m_pos]))
        ++m_pos;
    const QByteArrayView word = m_in.sliced(start, std::min<qsizetype>(m_pos - start, kMaxWordLength));
    bool hasParam = false;
    bool negative = false;
    qint64 value = 0;
    // A '-' counts only before a digit, so in \b- the '-' stays as text.
    if (m_pos + 1 < n && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    while (m_pos < n && isDigit(m_in[m_pos])) {
        hasParam = true;
        if (value < (qint64(1) << 40))
            value = value * 10 + (m_in[m_pos] - '0');
        ++m_pos;
    }
    if (m_pos < n && m_in[m_pos] == ' ')
        ++m_pos;
    value = std::clamp<qint64>(negative ? -value : value, -2147483647, 2147483647);
    const int param = static_cast<int>(value);

    // Handled before the skip checks because the payload must be stepped over in every case;
    // otherwise its raw bytes would be read as RTF.
    if (word == "bin") {
        binary(hasParam ? param : 0);
        return;
    }
    const bool star = m_starPending;
    m_starPending = false;
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (m_state.dest == Dest::Skip)
        return;
    flushBytes();
    // A \*-marked destination is skipped unless it is one this parser reads; \shppict and \pict
    // are kept so a picture inside \*\shppict is still read.
    if (star && !(word == "pn" || word == "listtable" || word == "listoverridetable"
                  || word == "shppict" || word == "pict")) {
        m_state.dest = Dest::Skip;
        return;
    }
    controlWord(word, hasParam, param);
}

void Parser::controlSymbol(char c)
{
    // \* only flags the next control word; every other symbol clears the flag.
    if (c == '*') {
        m_starPending = true;
        return;
    }
    m_starPending = false;
    // \'hh is one text byte in the current code page, passed as escaped so a ';' written as \'3b
    // does not end a font or color entry. An invalid or cut-off escape yields no byte but still
    // counts as a fallback character.
    if (c == '\'') {
        int value = -1;
        const qsizetype n = m_in.size();
        if (m_pos + 1 < n) {
            const int hi = hexValue(m_in[m_pos]);
            const int lo = hexValue(m_in[m_pos + 1]);
            if (hi >= 0 && lo >= 0) {
                value = hi * 16 + lo;
                m_pos += 2;
            }
        } else if (m_lenient && m_pos < n && hexValue(m_in[m_pos]) >= 0) {
            ++m_pos; // a lone hex digit at the very end belongs to the cut-off escape
        }
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (value >= 0)
            textByte(static_cast<unsigned char>(value), true);
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
        textByte(static_cast<unsigned char>(c), true);
        break;
    case '~': textChar(0x00A0); break;
    case '_': textChar(0x2011); break;
    case '\r':
    // A backslash before a line break acts as \par.
    case '\n': paragraphEnd(); break;
    default: break; // \- (optional hyphen), \: and \| show nothing
    }
}

void Parser::binary(int count)
{
    flushBytes();
    m_starPending = false;
    const qsizetype take = std::clamp<qsizetype>(count, 0, m_in.size() - m_pos);
    if (m_skip > 0)
        --m_skip;
    else if (m_state.dest == Dest::Picture)
        m_picture.data.append(m_in.sliced(m_pos, take));
    m_pos += take;
}

// The current font, or the \deff font when none is set, decides through its \cpg if decodable,
// else its \fcharset; without a font table entry the \ansicpg page applies. Example: a font with
// \fcharset204 and no \cpg gives 1251.
int Parser::currentCodePage() const
{
    const auto it = m_fonts.constFind(m_state.font < 0 ? m_defaultFont : m_state.font);
    if (it == m_fonts.constEnd())
        return m_codePage;
    if (it->codePage > 0 && (it->codePage == 1252 || codePageName(it->codePage)))
        return it->codePage;
    return codePageOfCharset(it->charset, m_codePage);
}

// In the color table only an unescaped ';' matters, in a picture the byte is a hex digit, and
// other non-text destinations drop it. Any non-ASCII byte, and ASCII once bytes are pending, goes
// to m_bytes so multi-byte characters stay whole. The batch is flushed first when the code page
// changes, or in lenient mode when raw and escaped bytes alternate, so each batch decodes as one
// kind.
void Parser::textByte(unsigned char byte, bool escaped)
{
    switch (m_state.dest) {
    case Dest::Text:
    case Dest::FontTable:
        break;
    case Dest::ColorTable:
        if (byte == ';' && !escaped)
            commitColor();
        return;
    case Dest::Picture:
        pictureNibble(byte);
        return;
    default:
        return;
    }
    if (m_state.dest == Dest::FontTable && byte == ';' && !escaped) {
        commitFont();
        return;
    }
    if (byte < 0x80 && m_bytes.isEmpty()) {
        const char16_t c = byte;
        if (isShown(c))
            emitText(QStringView(&c, 1));
        return;
    }
    const int codePage = currentCodePage();
    if (!m_bytes.isEmpty() && (codePage != m_bytesCodePage || (m_lenient && m_bytesRaw == escaped)))
        flushBytes();
    m_bytes.append(static_cast<char>(byte));
    m_bytesCodePage = codePage;
    m_bytesRaw = !escaped;
}

// The first digit is the high nibble: "8" then "9" gives 0x89. Spaces and other non-hex bytes are
// ignored without breaking a pair.
void Parser::pictureNibble(unsigned char c)
{
    const int v = hexValue(static_cast<char>(c));
    if (v < 0)
        return;
    if (m_nibble < 0) {
        m_nibble = v;
    } else {
        m_picture.data.append(static_cast<char>(m_nibble * 16 + v));
        m_nibble = -1;
    }
}

// Lenient raw bytes that are valid UTF-8 are taken as UTF-8; 1252 and pages without a decoder name
// go through CodePage::toUnicode; other pages use a QStringDecoder built once per page and cached
// in m_decoders, or CodePage::toUnicode if Qt cannot build it. Control characters are then
// removed.
void Parser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    QString text;
    if (m_lenient && m_bytesRaw && utf8Text(m_bytes, &text)) {
        // Raw bytes pasted from a UTF-8 source read as what they were typed as.
    } else if (m_bytesCodePage == 1252 || !codePageName(m_bytesCodePage)) {
        text = CodePage::toUnicode(m_bytes);
    } else {
        auto &decoder = m_decoders[m_bytesCodePage];
        if (!decoder)
            decoder = std::make_unique<QStringDecoder>(codePageName(m_bytesCodePage),
                                                       QStringConverter::Flag::Stateless);
        text = decoder->isValid() ? decoder->decode(m_bytes) : CodePage::toUnicode(m_bytes);
    }
    m_bytes.clear();
    text.removeIf([](QChar c) { return !detail::isShown(c.unicode()); });
    emitText(text);
}

// Invisible characters are dropped; pending bytes are flushed first so this character follows them
// in order.
void Parser::textChar(char16_t c)
{
    if (m_skip > 0) { // a control word standing in for a skipped fallback character
        --m_skip;
        return;
    }
    if (!isShown(c))
        return;
    flushBytes();
    emitText(QStringView(&c, 1));
}

// Font table text extends the font name, lenient text goes to m_plain, and document text extends
// the last run when that run is text in the same format, else starts a new run. Other destinations
// drop it.
void Parser::emitText(QStringView text)
{
    if (text.isEmpty())
        return;
    if (m_state.dest == Dest::FontTable) {
        m_font.name += text;
        return;
    }
    if (m_state.dest != Dest::Text)
        return;
    if (m_lenient) { // only the text is wanted: no runs, no formats
        m_plain += text;
        m_plainOpen = true;
        return;
    }
    const CharFormat &format = currentFormat();
    if (!m_current.runs.isEmpty()) {
        Run &last = m_current.runs.last();
        if (!last.picture && last.format == format) {
            last.text += text;
            return;
        }
    }
    m_current.runs.append(Run{text.toString(), format, std::nullopt});
}

// Rebuilds only after a state change marked the cache dirty. An unknown font number gives an empty
// name; colors go through colorAt.
const CharFormat &Parser::currentFormat()
{
    if (!m_formatDirty)
        return m_format;
    const State &s = m_state;
    m_format.font = m_fonts.value(s.font < 0 ? m_defaultFont : s.font).name;
    m_format.halfPoints = s.halfPoints;
    m_format.bold = s.bold;
    m_format.italic = s.italic;
    m_format.underline = s.underline;
    m_format.color = colorAt(s.color);
    m_format.highlight = colorAt(s.highlight);
    m_formatDirty = false;
    return m_format;
}

std::optional<quint32> Parser::colorAt(int index) const
{
    // Index 0 and indices outside the table mean the default color; an entry written as a bare ';'
    // also gives nullopt.
    if (index <= 0 || index >= m_colors.size())
        return std::nullopt;
    return m_colors.at(index);
}

void Parser::paragraphEnd()
{
    // A \par inside a table or skipped destination ends nothing.
    if (m_state.dest != Dest::Text)
        return;
    flushBytes();
    finishParagraph();
}

// A \pn kind wins. Otherwise \ls leads through m_lsList to the list's level formats, looked up at
// the paragraph's level, falling back to level 0 and then to 23 (Bullet); an \ls with no known
// list gives Bullet. Example: \ls2\ilvl1 with \ls2 mapped to levels {0, 4} gives LowerAlpha.
void Parser::finishParagraph()
{
    if (m_lenient) {
        m_plain += u'\n';
        m_plainOpen = false;
        return;
    }
    Paragraph paragraph = m_state.para;
    paragraph.runs = std::move(m_current.runs);
    paragraph.list = m_state.pnKind;
    if (paragraph.list == ListKind::None && m_state.ls > 0) {
        const auto it = m_listNfc.constFind(m_lsList.value(m_state.ls, -1));
        if (it == m_listNfc.constEnd())
            paragraph.list = ListKind::Bullet;
        else
            paragraph.list = listKindOfNfc(it->value(paragraph.listLevel, it->value(0, 23)));
    }
    if (paragraph.list == ListKind::None)
        paragraph.listLevel = 0;
    m_doc.paragraphs.append(std::move(paragraph));
    m_current = Paragraph();
}

} // namespace detail

namespace {

// One paragraph per line with control characters removed; an empty line becomes an empty
// paragraph.
Document readPlain(QByteArrayView bytes)
{
    Document doc;
    const QStringList lines = TextFile::splitLines(TextFile::decode(bytes.toByteArray()));
    for (QString line : lines) {
        line.removeIf([](QChar c) { return !detail::isShown(c.unicode()); });
        Paragraph paragraph;
        if (!line.isEmpty())
            paragraph.runs.append(Run{line, CharFormat(), std::nullopt});
        doc.paragraphs.append(std::move(paragraph));
    }
    return doc;
}

} // namespace

// Recognises {\rtf after an optional UTF-8 byte order mark and leading whitespace.
bool isRtf(QByteArrayView bytes)
{
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; // some editors mark even RTF as UTF-8
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

Document read(QByteArrayView bytes)
{
    if (!isRtf(bytes))
        return readPlain(bytes);
    // Strict parsing: reading stops at the outermost closing brace.
    return detail::Parser(bytes).run();
}

// For RTF a lenient parser also reads text after the closing brace and raw UTF-8. A final '\n' is
// dropped when the text ran to the end without a paragraph mark, and \line separators become '\n'.
QString plainText(QByteArrayView bytes, TextMode mode)
{
    if (mode == TextMode::Document)
        return read(bytes).plainText();
    if (!isRtf(bytes)) {
        // Text that is no RTF stands as it is: marked, UTF-8 when valid, else the code page.
        if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
            return TextFile::decode(bytes.toByteArray());
        // Without a byte order mark, valid UTF-8 is preferred over CodePage::toUnicode.
        QString text;
        return utf8Text(bytes, &text) ? text : CodePage::toUnicode(bytes);
    }
    detail::Parser parser(bytes, true);
    parser.run();
    QString text = parser.plainText();
    // Only a paragraph mark ends a line: text that runs to the end has no line break after it.
    if (parser.endedInParagraph())
        text.chop(1);
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace Rtf
