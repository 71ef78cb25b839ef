#pragma once
// The RTF reader's inner working: its group state and the parser that walks the bytes once.
// RtfReader.cpp holds the walk over groups, control words and text; RtfParserWords.cpp what
// each control word and destination means.

#include "RtfDocument.h"

#include <QByteArrayView>
#include <QHash>
#include <QStringDecoder>

#include <memory>
#include <unordered_map>
#include <vector>

namespace Rtf::detail {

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

// True for a destination whose text no reader shows.
bool isSkippedDestination(QByteArrayView word);
// The code page a font's \fcharset stands for; others fall back to the document's.
int codePageOfCharset(int charset, int documentCodePage);
// The decoder name of a code page other than 1252; nullptr when we cannot decode it.
const char *codePageName(int codePage);
// The list kind of a list level's number format (\levelnfc).
ListKind listKindOfNfc(int nfc);

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Control characters hold no visible text; a tab does.
inline bool isShown(char16_t c)
{
    return c == u'\t' || (c >= 0x20 && c != 0x7F);
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

class Parser
{
public:
    // A lenient parser reads the way a description's visible text needs: text after the
    // document's closing brace goes on, and raw 8-bit text that is valid UTF-8 is read so.
    // It gathers only the text (plainText()); the document it returns is empty.
    explicit Parser(QByteArrayView in, bool lenient = false) : m_in(in), m_lenient(lenient) {}

    Document run();
    // A lenient parser's text, each paragraph ended by '\n'.
    const QString &plainText() const { return m_plain; }
    // True when the text ended inside a paragraph (no paragraph mark after its last text).
    bool endedInParagraph() const { return m_endedInParagraph; }

private:
    // ---- groups
    void openGroup();
    void closeGroup();
    void leaveGroup(const State &inner);

    // ---- control words and symbols
    void controlSequence();
    void controlSymbol(char c);
    void binary(int count);
    void controlWord(QByteArrayView word, bool hasParam, int param);
    bool destinationWord(QByteArrayView word);
    bool characterWord(QByteArrayView word, bool hasParam, int param);
    void paragraphWord(QByteArrayView word, bool hasParam, int param);

    // ---- tables and pictures
    void fontTableWord(QByteArrayView word, int param);
    void commitFont();
    void colorTableWord(QByteArrayView word, int param);
    void commitColor();
    void pictureWord(QByteArrayView word, bool hasParam, int param);
    int shownSize(int goal, int natural, int scale) const;
    void emitPicture();
    void listTableWord(QByteArrayView word, int param);
    void listOverrideWord(QByteArrayView word, int param);
    void pnWord(QByteArrayView word, bool hasParam, int param);

    // ---- text
    int currentCodePage() const;

    // A byte of text in the current font's code page; multi-byte code pages need the bytes together.
    void textByte(unsigned char byte, bool escaped = false);
    void pictureNibble(unsigned char c);
    void flushBytes();
    void textChar(char16_t c);
    void emitText(QStringView text);
    const CharFormat &currentFormat();

    std::optional<quint32> colorAt(int index) const;
    void paragraphEnd();
    void finishParagraph();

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

    bool m_lenient = false;
    bool m_afterEnd = false; // lenient: the document's group has closed, text goes on
    bool m_endedInParagraph = false;
    QString m_plain;
    bool m_plainOpen = false; // text or a picture since the last paragraph end

    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    bool m_bytesRaw = false; // the gathered bytes stood in the file as they are, not as \'xx
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

} // namespace Rtf::detail
