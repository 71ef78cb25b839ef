/*
 * Gives each RTF control word its meaning, depending on the destination the current group is in.
 * controlWord sends a word to the table, picture, list or numbering handler while such a
 * destination is active; otherwise it tries destination, character and paragraph words in that
 * order. Handlers mostly write into m_state, which the group walk in RtfReader.cpp saves on '{'
 * and restores on '}', so a setting lasts until its group closes. Font, color and picture data
 * gather in parser fields and are committed on a ';' or when their group is left. Lookup helpers
 * map charsets, code pages and list number formats.
 */
#include "RtfParser.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace Rtf::detail {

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

// Binary search over kSkippedDestinations with exact, case-sensitive matching, so "mmathPr" must
// keep its capital and the table must stay sorted in string_view byte order or names are missed.
bool isSkippedDestination(QByteArrayView word)
{
    const std::string_view w(word.data(), static_cast<std::size_t>(word.size()));
    return std::binary_search(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), w);
}

// Maps a font's \fcharset number to a code page; for example 204 gives 1251, and any unlisted
// charset, 0 included, gives documentCodePage, which is how currentCodePage falls back to the
// \ansicpg page.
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

// Returns the name the QStringDecoder in flushBytes is built from. 1252 is absent because every
// caller tests for it separately; for any unlisted page the nullptr makes callers fall back
// (\ansicpg to 1252, flushBytes to CodePage::toUnicode).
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

// Maps a \levelnfc value: 1 to 4 give the Roman and letter kinds, 23 Bullet, 255 None, and every
// other value, 0 included, Decimal.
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

// Inside a table, picture, list or numbering destination only that destination's handler sees the
// word, so \f inside \fonttbl starts a font entry instead of switching the current font; in Skip
// every word is dropped. In text each handler returns whether it knew the word, and paragraphWord
// takes the rest, ignoring words it does not know.
void Parser::controlWord(QByteArrayView word, bool hasParam, int param)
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

// Sets the destination in the current group's state, so it ends when closeGroup restores the outer
// state. Table and picture destinations also reset their accumulators here, so values left from an
// earlier entry do not reach the new one. The skip list is checked first.
bool Parser::destinationWord(QByteArrayView word)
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
        // Reset so a \pn group naming no kind hands None to leaveGroup.
        m_state.pnKind = ListKind::None;
    } else {
        return false;
    }
    return true;
}

// A word without a number, or with a nonzero one, turns a toggle on: \b and \b1 set bold, \b0
// clears it. Every word recognised here marks the cached format dirty so currentFormat rebuilds it
// before the next run.
bool Parser::characterWord(QByteArrayView word, bool hasParam, int param)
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
        // \fs is in half points; 0, a negative or a missing number restores the default, and
        // values above 4000 are capped.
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
        // Keeps only a page the parser can decode: \ansicpg1251 is kept, an unlisted page becomes
        // 1252.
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

// Properties go into m_state.para, which finishParagraph copies when the paragraph ends, so a
// property set anywhere before \par applies to the whole paragraph.
void Parser::paragraphWord(QByteArrayView word, bool hasParam, int param)
{
    Paragraph &p = m_state.para;
    // \row also ends a paragraph, so a table row becomes one paragraph with its cells separated by
    // tabs.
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
        // A break inside the paragraph; the lenient plainText later turns it into '\n'.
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
        // Only \slmult with a nonzero number sets lineMultiple; a bare \slmult clears it.
        p.lineMultiple = hasParam && param != 0;
    } else if (word == "tqc") {
        m_state.tabKind = TabStop::Kind::Center;
    } else if (word == "tqr") {
        m_state.tabKind = TabStop::Kind::Right;
    } else if (word == "tqdec") {
        m_state.tabKind = TabStop::Kind::Decimal;
    } else if (word == "tx") {
        // A tab kind applies to the next \tx only: \tqr\tx720 adds a right tab at 720 and the kind
        // returns to Left. Stops beyond kMaxTabs are dropped but still reset the kind.
        if (p.tabs.size() < kMaxTabs)
            p.tabs.append(TabStop{param, m_state.tabKind});
        m_state.tabKind = TabStop::Kind::Left;
    } else if (word == "tb") {
        m_state.tabKind = TabStop::Kind::Left; // bar tabs draw a line, they hold no text
    } else if (word == "ls") {
        m_state.ls = param;
    } else if (word == "ilvl") {
        // Clamped to 0..8, the nine levels listTableWord keeps per list.
        p.listLevel = std::clamp(param, 0, 8);
    }
}

void Parser::fontTableWord(QByteArrayView word, int param)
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

// Pending bytes are flushed first so the name's last characters are in m_font.name. An entry is
// stored when it has a number or a name, under its number (-1 without one), replacing an entry of
// the same number; clearing afterwards makes the commit on leaving the group after a ';' add
// nothing.
void Parser::commitFont()
{
    flushBytes();
    if (m_fontNumber >= 0 || !m_font.name.isEmpty()) {
        m_font.name = m_font.name.trimmed();
        m_fonts.insert(m_fontNumber, m_font);
    }
    m_font = FontEntry();
    m_fontNumber = -1;
}

void Parser::colorTableWord(QByteArrayView word, int param)
{
    // Components are clamped to 0..255 and held until the unescaped ';' that makes textByte call
    // commitColor.
    const int component = std::clamp(param, 0, 255);
    if (word == "red")
        m_red = component;
    else if (word == "green")
        m_green = component;
    else if (word == "blue")
        m_blue = component;
}

// An entry with no component, like the leading ';' in {\colortbl;\red255...}, is stored as nullopt
// so indices stay aligned with \cf numbers; missing components count as 0. Example:
// \red255\blue128; gives 0xFF0080.
void Parser::commitColor()
{
    if (m_red < 0 && m_green < 0 && m_blue < 0) {
        m_colors.append(std::nullopt);
    } else {
        m_colors.append((quint32(std::max(m_red, 0)) << 16) | (quint32(std::max(m_green, 0)) << 8)
                        | quint32(std::max(m_blue, 0)));
    }
    m_red = m_green = m_blue = -1;
}

// Only emf and wmf set m_metafile, which changes how \picw and \pich are read; sizes become twips
// only in emitPicture.
void Parser::pictureWord(QByteArrayView word, bool hasParam, int param)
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

// Takes the goal size if positive, else the natural size converted, then scales by percent.
// Example: a bitmap with \picw200 and no goal gives 200 * 15 = 3000 twips, \picscalex50 halves it
// to 1500; a metafile's \picw2540 gives 1440. Scale is clamped to 1..10000, the result capped at
// ten million.
int Parser::shownSize(int goal, int natural, int scale) const
{
    qint64 twips = 0;
    if (goal > 0)
        twips = goal;
    else if (natural > 0)
        twips = m_metafile ? qint64(natural) * 1440 / 2540 : qint64(natural) * 15; // 0.01 mm or pixels
    twips = twips * std::clamp(scale, 1, 10000) / 100;
    return static_cast<int>(std::min<qint64>(twips, 10'000'000));
}

void Parser::emitPicture()
{
    if (m_lenient) { // a picture shows no text
        m_picture = Picture();
        // A trailing picture thus counts in run() as text still inside a paragraph.
        m_plainOpen = true;
        return;
    }
    // The picture becomes its own run in the current format; emitText never appends text to a
    // picture run.
    m_picture.widthTwips = shownSize(m_goalW, m_picW, m_scaleX);
    m_picture.heightTwips = shownSize(m_goalH, m_picH, m_scaleY);
    Run run;
    run.format = currentFormat();
    run.picture = std::move(m_picture);
    m_current.runs.append(std::move(run));
    m_picture = Picture();
}

// Gathers each list's number format per level, at most nine: \list clears the levels, each
// \listlevel adds one set to 0 (Decimal), \levelnfc sets the last one, and \listid stores the
// levels gathered so far under that id.
void Parser::listTableWord(QByteArrayView word, int param)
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

// Links \ls numbers to list ids: \listoverride resets the id to 0, \listid sets it, \ls records
// the pair. finishParagraph follows \ls to the id and on to m_listNfc.
void Parser::listOverrideWord(QByteArrayView word, int param)
{
    if (word == "listoverride")
        m_overrideListId = 0;
    else if (word == "listid")
        m_overrideListId = param;
    else if (word == "ls")
        m_lsList.insert(param, m_overrideListId);
}

// Reads an old-style \pn group into the group's state; leaveGroup copies pnKind and listLevel to
// the enclosing paragraph's state when the group closes. \pnlvlbody and \pnlvl set Decimal only if
// no kind is set yet, so \pnlcltr before them keeps lower letters. \pnlvl counts from 1: \pnlvl3
// gives level 2.
void Parser::pnWord(QByteArrayView word, bool hasParam, int param)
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
        // Inside \pn, controlWord never consults the skip list, so these text groups are switched
        // to Skip here.
        s.dest = Dest::Skip;
    }
}

} // namespace Rtf::detail
