#include "RtfReader.h"

#include "CodePage.h"
#include "TextFile.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Rtf {

namespace {

// Deeper groups than this share the state of the deepest one; real files nest a dozen or so.
constexpr int kMaxDepth = 1000;
// A paragraph with more tab stops than any ruler shows keeps the first ones.
constexpr int kMaxTabs = 64;
constexpr int kMaxWordLength = 32;
constexpr int kDefaultHalfPoints = 24;

enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, Picture, ListTable, ListOverride, Pn };

struct State
{
    Dest dest = Dest::Text;
    int uc = 1;
    int font = -1; // -1: the document's default font
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = 0;
    int highlight = 0;
    Paragraph para; // its runs stay empty: the paragraph properties in force
    TabStop::Kind tabKind = TabStop::Kind::Left;
    int ls = 0;
    ListKind pnKind = ListKind::None;
};

struct FontEntry
{
    QString name;
    int charset = 0;
    int codePage = 0;
};

// Destinations whose text no reader shows, whether or not the writer marked them with \*.
// Sorted, for a binary search.
constexpr std::string_view kSkippedDestinations[] = {
    "aftncn", "aftnsep", "aftnsepc", "annotation", "atnauthor", "atnid", "background", "bkmkend",
    "bkmkstart", "colorschememapping", "datastore", "do", "docvar", "filetbl", "fldinst", "footer",
    "footerf", "footerl", "footerr", "footnote", "ftncn", "ftnsep", "ftnsepc", "generator",
    "header", "headerf", "headerl", "headerr", "info", "latentstyles", "levelnumbers", "leveltext",
    "listname", "listtext", "mmathPr", "nonshppict", "objdata", "pgdsctbl", "pntext", "pntxta",
    "pntxtb", "private", "revtbl", "rsidtbl", "shpinst", "sp", "stylesheet", "tc", "template",
    "themedata", "txe", "userprops", "xe", "xmlnstbl",
};

bool isSkippedDestination(QByteArrayView word)
{
    const std::string_view w(word.data(), static_cast<std::size_t>(word.size()));
    return std::binary_search(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), w);
}

int codePageOfCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return documentCodePage;
    }
}

const char *codePageName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

ListKind listKindOfNfc(int nfc)
{
    switch (nfc) {
    case 1: return ListKind::UpperRoman;
    case 2: return ListKind::LowerRoman;
    case 3: return ListKind::UpperAlpha;
    case 4: return ListKind::LowerAlpha;
    case 23: return ListKind::Bullet;
    case 255: return ListKind::None;
    default: return ListKind::Decimal;
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Control characters hold no visible text; a tab does.
bool isShown(char16_t c)
{
    return c == u'\t' || (c >= 0x20 && c != 0x7F);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Reader
{
public:
    explicit Reader(QByteArrayView in) : m_in(in) {}

    Document run()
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
                if (c == '\r' || c == '\n' || m_stack.empty())
                    continue; // line breaks in the file, and blanks before the document's group
                if (m_skip > 0) {
                    --m_skip;
                    continue;
                }
                textByte(static_cast<unsigned char>(c));
            }
        }
        flushBytes();
        if (!m_current.runs.isEmpty())
            finishParagraph();
        return std::move(m_doc);
    }

private:
    // ---- groups

    void openGroup()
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

    void closeGroup()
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
        if (m_stack.empty())
            m_finished = true; // the document's outermost group is closed: what follows is not RTF
    }

    void leaveGroup(const State &inner)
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

    // ---- control words and symbols

    void controlSequence()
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
        if (star && !(word == "pn" || word == "listtable" || word == "listoverridetable"
                      || word == "shppict" || word == "pict")) {
            m_state.dest = Dest::Skip;
            return;
        }
        controlWord(word, hasParam, param);
    }

    void controlSymbol(char c)
    {
        if (c == '*') {
            m_starPending = true;
            return;
        }
        m_starPending = false;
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
        case '\n': paragraphEnd(); break;
        default: break; // \- (optional hyphen), \: and \| show nothing
        }
    }

    void binary(int count)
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

    void controlWord(QByteArrayView word, bool hasParam, int param)
    {
        switch (m_state.dest) {
        case Dest::Skip: return;
        case Dest::FontTable: fontTableWord(word, param); return;
        case Dest::ColorTable: colorTableWord(word, param); return;
        case Dest::Picture: pictureWord(word, hasParam, param); return;
        case Dest::ListTable: listTableWord(word, param); return;
        case Dest::ListOverride: listOverrideWord(word, param); return;
        case Dest::Pn: pnWord(word, hasParam, param); return;
        case Dest::Text: break;
        }
        if (destinationWord(word))
            return;
        if (characterWord(word, hasParam, param))
            return;
        paragraphWord(word, hasParam, param);
    }

    bool destinationWord(QByteArrayView word)
    {
        if (isSkippedDestination(word)) {
            m_state.dest = Dest::Skip;
        } else if (word == "fonttbl") {
            m_state.dest = Dest::FontTable;
            m_font = FontEntry();
            m_fontNumber = -1;
        } else if (word == "colortbl") {
            m_state.dest = Dest::ColorTable;
            m_red = m_green = m_blue = -1;
        } else if (word == "pict") {
            m_state.dest = Dest::Picture;
            m_picture = Picture();
            m_nibble = -1;
            m_picW = m_picH = m_goalW = m_goalH = 0;
            m_scaleX = m_scaleY = 100;
            m_metafile = false;
        } else if (word == "listtable") {
            m_state.dest = Dest::ListTable;
        } else if (word == "listoverridetable") {
            m_state.dest = Dest::ListOverride;
        } else if (word == "pn") {
            m_state.dest = Dest::Pn;
            m_state.pnKind = ListKind::None;
        } else {
            return false;
        }
        return true;
    }

    bool characterWord(QByteArrayView word, bool hasParam, int param)
    {
        const bool on = !hasParam || param != 0;
        State &s = m_state;
        if (word == "plain") {
            s.font = -1;
            s.halfPoints = kDefaultHalfPoints;
            s.bold = s.italic = s.underline = false;
            s.color = s.highlight = 0;
        } else if (word == "f") {
            s.font = hasParam ? param : -1;
        } else if (word == "fs") {
            s.halfPoints = param > 0 ? std::min(param, 4000) : kDefaultHalfPoints;
        } else if (word == "b") {
            s.bold = on;
        } else if (word == "i") {
            s.italic = on;
        } else if (word == "ulnone") {
            s.underline = false;
        } else if (word.startsWith("ul") && word != "ulc") {
            s.underline = on;
        } else if (word == "cf") {
            s.color = param;
        } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
            s.highlight = param;
        } else if (word == "uc") {
            s.uc = std::clamp(param, 0, 16);
        } else if (word == "u") {
            if (hasParam)
                textChar(static_cast<char16_t>(param & 0xFFFF));
            m_skip = s.uc;
        } else if (word == "deff") {
            m_defaultFont = param;
        } else if (word == "ansicpg") {
            m_codePage = (param == 1252 || codePageName(param)) ? param : 1252;
        } else if (word == "mac") {
            m_codePage = 10000;
        } else if (word == "pc") {
            m_codePage = 437;
        } else if (word == "pca") {
            m_codePage = 850;
        } else {
            return false;
        }
        m_formatDirty = true;
        return true;
    }

    void paragraphWord(QByteArrayView word, bool hasParam, int param)
    {
        Paragraph &p = m_state.para;
        if (word == "par" || word == "row") {
            paragraphEnd();
        } else if (word == "pard") {
            p = Paragraph();
            m_state.tabKind = TabStop::Kind::Left;
            m_state.ls = 0;
            m_state.pnKind = ListKind::None;
        } else if (word == "tab" || word == "cell" || word == "nestcell") {
            textChar(u'\t');
        } else if (word == "line") {
            textChar(QChar::LineSeparator);
        } else if (word == "emdash") {
            textChar(0x2014);
        } else if (word == "endash") {
            textChar(0x2013);
        } else if (word == "emspace") {
            textChar(0x2003);
        } else if (word == "enspace") {
            textChar(0x2002);
        } else if (word == "bullet") {
            textChar(0x2022);
        } else if (word == "lquote") {
            textChar(0x2018);
        } else if (word == "rquote") {
            textChar(0x2019);
        } else if (word == "ldblquote") {
            textChar(0x201C);
        } else if (word == "rdblquote") {
            textChar(0x201D);
        } else if (word == "ql") {
            p.alignment = Alignment::Left;
        } else if (word == "qc") {
            p.alignment = Alignment::Center;
        } else if (word == "qr") {
            p.alignment = Alignment::Right;
        } else if (word == "qj" || word == "qd") {
            p.alignment = Alignment::Justify;
        } else if (word == "li" || word == "lin") {
            p.leftIndent = param;
        } else if (word == "ri" || word == "rin") {
            p.rightIndent = param;
        } else if (word == "fi") {
            p.firstLineIndent = param;
        } else if (word == "sb") {
            p.spaceBefore = param;
        } else if (word == "sa") {
            p.spaceAfter = param;
        } else if (word == "sl") {
            p.lineSpacing = param;
        } else if (word == "slmult") {
            p.lineMultiple = hasParam && param != 0;
        } else if (word == "tqc") {
            m_state.tabKind = TabStop::Kind::Center;
        } else if (word == "tqr") {
            m_state.tabKind = TabStop::Kind::Right;
        } else if (word == "tqdec") {
            m_state.tabKind = TabStop::Kind::Decimal;
        } else if (word == "tx") {
            if (p.tabs.size() < kMaxTabs)
                p.tabs.append(TabStop{param, m_state.tabKind});
            m_state.tabKind = TabStop::Kind::Left;
        } else if (word == "tb") {
            m_state.tabKind = TabStop::Kind::Left; // bar tabs draw a line, they hold no text
        } else if (word == "ls") {
            m_state.ls = param;
        } else if (word == "ilvl") {
            p.listLevel = std::clamp(param, 0, 8);
        }
    }

    // ---- tables and pictures

    void fontTableWord(QByteArrayView word, int param)
    {
        if (word == "f") {
            commitFont();
            m_fontNumber = param;
        } else if (word == "fcharset") {
            m_font.charset = param;
        } else if (word == "cpg") {
            m_font.codePage = param;
        } else if (word == "u") {
            textChar(static_cast<char16_t>(param & 0xFFFF));
            m_skip = m_state.uc;
        } else if (word == "uc") {
            m_state.uc = std::clamp(param, 0, 16);
        }
    }

    void commitFont()
    {
        flushBytes();
        if (m_fontNumber >= 0 || !m_font.name.isEmpty()) {
            m_font.name = m_font.name.trimmed();
            m_fonts.insert(m_fontNumber, m_font);
        }
        m_font = FontEntry();
        m_fontNumber = -1;
    }

    void colorTableWord(QByteArrayView word, int param)
    {
        const int component = std::clamp(param, 0, 255);
        if (word == "red")
            m_red = component;
        else if (word == "green")
            m_green = component;
        else if (word == "blue")
            m_blue = component;
    }

    void commitColor()
    {
        if (m_red < 0 && m_green < 0 && m_blue < 0) {
            m_colors.append(std::nullopt);
        } else {
            m_colors.append((quint32(std::max(m_red, 0)) << 16) | (quint32(std::max(m_green, 0)) << 8)
                            | quint32(std::max(m_blue, 0)));
        }
        m_red = m_green = m_blue = -1;
    }

    void pictureWord(QByteArrayView word, bool hasParam, int param)
    {
        if (word == "pngblip") {
            m_picture.type = "png";
        } else if (word == "jpegblip") {
            m_picture.type = "jpeg";
        } else if (word == "emfblip") {
            m_picture.type = "emf";
            m_metafile = true;
        } else if (word == "wmetafile") {
            m_picture.type = "wmf";
            m_metafile = true;
        } else if (word == "dibitmap") {
            m_picture.type = "dib";
        } else if (word == "wbitmap") {
            m_picture.type = "bmp";
        } else if (word == "picw") {
            m_picW = param;
        } else if (word == "pich") {
            m_picH = param;
        } else if (word == "picwgoal") {
            m_goalW = param;
        } else if (word == "pichgoal") {
            m_goalH = param;
        } else if (word == "picscalex" && hasParam) {
            m_scaleX = param;
        } else if (word == "picscaley" && hasParam) {
            m_scaleY = param;
        }
    }

    int shownSize(int goal, int natural, int scale) const
    {
        qint64 twips = 0;
        if (goal > 0)
            twips = goal;
        else if (natural > 0)
            twips = m_metafile ? qint64(natural) * 1440 / 2540 : qint64(natural) * 15; // 0.01 mm or pixels
        twips = twips * std::clamp(scale, 1, 10000) / 100;
        return static_cast<int>(std::min<qint64>(twips, 10'000'000));
    }

    void emitPicture()
    {
        m_picture.widthTwips = shownSize(m_goalW, m_picW, m_scaleX);
        m_picture.heightTwips = shownSize(m_goalH, m_picH, m_scaleY);
        Run run;
        run.format = currentFormat();
        run.picture = std::move(m_picture);
        m_current.runs.append(std::move(run));
        m_picture = Picture();
    }

    void listTableWord(QByteArrayView word, int param)
    {
        if (word == "list") {
            m_listLevels.clear();
        } else if (word == "listlevel") {
            if (m_listLevels.size() < 9)
                m_listLevels.append(0);
        } else if ((word == "levelnfc" || word == "levelnfcn") && !m_listLevels.isEmpty()) {
            m_listLevels.last() = param;
        } else if (word == "listid") {
            m_listNfc.insert(param, m_listLevels);
        }
    }

    void listOverrideWord(QByteArrayView word, int param)
    {
        if (word == "listoverride")
            m_overrideListId = 0;
        else if (word == "listid")
            m_overrideListId = param;
        else if (word == "ls")
            m_lsList.insert(param, m_overrideListId);
    }

    void pnWord(QByteArrayView word, bool hasParam, int param)
    {
        State &s = m_state;
        if (word == "pnlvlblt") {
            s.pnKind = ListKind::Bullet;
        } else if (word == "pnlvlbody") {
            if (s.pnKind == ListKind::None)
                s.pnKind = ListKind::Decimal;
        } else if (word == "pnlvl" && hasParam) {
            s.para.listLevel = std::clamp(param - 1, 0, 8);
            if (s.pnKind == ListKind::None)
                s.pnKind = ListKind::Decimal;
        } else if (word == "pndec") {
            s.pnKind = ListKind::Decimal;
        } else if (word == "pnucltr") {
            s.pnKind = ListKind::UpperAlpha;
        } else if (word == "pnlcltr") {
            s.pnKind = ListKind::LowerAlpha;
        } else if (word == "pnucrm") {
            s.pnKind = ListKind::UpperRoman;
        } else if (word == "pnlcrm") {
            s.pnKind = ListKind::LowerRoman;
        } else if (word == "pnlvlcont") {
            s.pnKind = ListKind::None;
        } else if (word == "pntxta" || word == "pntxtb") {
            s.dest = Dest::Skip;
        }
    }

    // ---- text

    int currentCodePage() const
    {
        const auto it = m_fonts.constFind(m_state.font < 0 ? m_defaultFont : m_state.font);
        if (it == m_fonts.constEnd())
            return m_codePage;
        if (it->codePage > 0 && (it->codePage == 1252 || codePageName(it->codePage)))
            return it->codePage;
        return codePageOfCharset(it->charset, m_codePage);
    }

    // A byte of text in the current font's code page; multi-byte code pages need the bytes together.
    void textByte(unsigned char byte, bool escaped = false)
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
        if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
            flushBytes();
        m_bytes.append(static_cast<char>(byte));
        m_bytesCodePage = codePage;
    }

    void pictureNibble(unsigned char c)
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

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        QString text;
        if (m_bytesCodePage == 1252 || !codePageName(m_bytesCodePage)) {
            text = CodePage::toUnicode(m_bytes);
        } else {
            auto &decoder = m_decoders[m_bytesCodePage];
            if (!decoder)
                decoder = std::make_unique<QStringDecoder>(codePageName(m_bytesCodePage),
                                                           QStringConverter::Flag::Stateless);
            text = decoder->isValid() ? decoder->decode(m_bytes) : CodePage::toUnicode(m_bytes);
        }
        m_bytes.clear();
        text.removeIf([](QChar c) { return !isShown(c.unicode()); });
        emitText(text);
    }

    void textChar(char16_t c)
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

    void emitText(QStringView text)
    {
        if (text.isEmpty())
            return;
        if (m_state.dest == Dest::FontTable) {
            m_font.name += text;
            return;
        }
        if (m_state.dest != Dest::Text)
            return;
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

    const CharFormat &currentFormat()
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

    std::optional<quint32> colorAt(int index) const
    {
        if (index <= 0 || index >= m_colors.size())
            return std::nullopt;
        return m_colors.at(index);
    }

    void paragraphEnd()
    {
        if (m_state.dest != Dest::Text)
            return;
        flushBytes();
        finishParagraph();
    }

    void finishParagraph()
    {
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

    QByteArrayView m_in;
    qsizetype m_pos = 0;
    bool m_finished = false;
    bool m_starPending = false;
    int m_skip = 0; // fallback characters still to skip after \uN
    std::vector<State> m_stack;
    int m_overflow = 0;
    State m_state;
    Document m_doc;
    Paragraph m_current;
    CharFormat m_format;
    bool m_formatDirty = true;

    int m_codePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    FontEntry m_font;
    int m_fontNumber = -1;
    QList<std::optional<quint32>> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;

    Picture m_picture;
    int m_nibble = -1;
    int m_picW = 0, m_picH = 0, m_goalW = 0, m_goalH = 0, m_scaleX = 100, m_scaleY = 100;
    bool m_metafile = false;

    QList<int> m_listLevels;
    QHash<int, QList<int>> m_listNfc; // list id -> number format per level
    QHash<int, int> m_lsList;         // \ls number -> list id
    int m_overrideListId = 0;

    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

Document readPlain(QByteArrayView bytes)
{
    Document doc;
    const QStringList lines = TextFile::splitLines(TextFile::decode(bytes.toByteArray()));
    for (QString line : lines) {
        line.removeIf([](QChar c) { return !isShown(c.unicode()); });
        Paragraph paragraph;
        if (!line.isEmpty())
            paragraph.runs.append(Run{line, CharFormat(), std::nullopt});
        doc.paragraphs.append(std::move(paragraph));
    }
    return doc;
}

} // namespace

bool isRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

Document read(QByteArrayView bytes)
{
    if (!isRtf(bytes))
        return readPlain(bytes);
    return Reader(bytes).run();
}

QString plainText(QByteArrayView bytes)
{
    return read(bytes).plainText();
}

} // namespace Rtf
