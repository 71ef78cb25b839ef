#include "RtfWriter.h"

#include "CodePage.h"

#include <QHash>

#include <algorithm>

namespace Rtf {

namespace {

class Writer
{
public:
    explicit Writer(const Document &document) : m_doc(document) {}

    QByteArray run()
    {
        // The tables must be complete before the header is written, and writeRun looks up font and
        // colour numbers that only collectTables fills.
        collectTables();
        m_out.reserve(expectedSize());
        m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
        for (qsizetype i = 0; i < m_fonts.size(); ++i) {
            // A font's number is its position in m_fonts, the same number m_fontIndex holds, so
            // the \f of writeRun matches this table.
            m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            escapeText(QString(m_fonts.at(i)).remove(u';'), true); // a semicolon ends the entry
            m_out += ";}";
        }
        if (m_symbolFont >= 0)
            m_out += "{\\f" + QByteArray::number(m_symbolFont) + "\\fnil\\fcharset2 Symbol;}";
        m_out += "}\r\n";
        if (!m_colors.isEmpty()) {
            // The empty first entry is colour 0, the reader's automatic colour, which is why
            // collectTables numbers colours from 1.
            m_out += "{\\colortbl ;";
            for (quint32 rgb : std::as_const(m_colors)) {
                // A colour is held as 0xRRGGBB: 0x336699 gives \red51\green102\blue153.
                m_out += "\\red" + QByteArray::number((rgb >> 16) & 0xFF) + "\\green"
                       + QByteArray::number((rgb >> 8) & 0xFF) + "\\blue" + QByteArray::number(rgb & 0xFF)
                       + ';';
            }
            m_out += "}\r\n";
        }
        QList<int> itemNumbers; // per list level, the number of the next numbered item
        for (const Paragraph &paragraph : m_doc.paragraphs) {
            paragraphStart(paragraph, itemNumbers);
            for (const Run &run : paragraph.runs)
                writeRun(run);
            // Every paragraph ends with \par, the last included; the CR LF only breaks the output
            // into lines, and RTF readers ignore it.
            m_out += "\\par\r\n";
        }
        m_out += "}\r\n";
        return m_out;
    }

private:
    // Text plus a generous allowance for control words: one allocation for most descriptions.
    qsizetype expectedSize() const
    {
        // The estimate only sizes the reservation, and m_out grows past it when escapes outrun the
        // allowance. A picture counts twice its data because each byte becomes two hex digits.
        qsizetype size = 1024;
        for (const Paragraph &paragraph : m_doc.paragraphs) {
            size += 64;
            for (const Run &run : paragraph.runs)
                size += 48 + run.text.size() + (run.picture ? 2 * run.picture->data.size() + 256 : 0);
        }
        return size;
    }

    void collectTables()
    {
        for (const Paragraph &paragraph : m_doc.paragraphs) {
            // This only records that a bullet occurs; the real number is set once the named fonts
            // are counted.
            if (paragraph.list == ListKind::Bullet)
                m_symbolFont = 0;
            for (const Run &run : paragraph.runs) {
                const CharFormat &f = run.format;
                // Fonts are numbered in order of first appearance, and a repeated name keeps its
                // first number.
                if (!f.font.isEmpty() && !m_fontIndex.contains(f.font)) {
                    m_fontIndex.insert(f.font, int(m_fonts.size()));
                    m_fonts.append(f.font);
                }
                // Text and highlight colours share one table, so a colour used for both gets a
                // single entry.
                for (const auto &colour : {f.color, f.highlight}) {
                    if (colour && !m_colorIndex.contains(*colour)) {
                        m_colorIndex.insert(*colour, int(m_colors.size()) + 1);
                        m_colors.append(*colour);
                    }
                }
            }
        }
        // A run without a font name refers to a number the table leaves out: the reader's default.
        m_unnamedFont = int(m_fonts.size());
        // With two named fonts, the unnamed number is 2 and the symbol font becomes 3.
        if (m_symbolFont >= 0)
            m_symbolFont = m_unnamedFont + 1;
    }

    void paragraphStart(const Paragraph &p, QList<int> &itemNumbers)
    {
        // \pard resets all paragraph properties, so each paragraph states its own alignment,
        // indents, tabs and list settings and inherits nothing from the one before.
        m_out += "\\pard";
        switch (p.alignment) {
        case Alignment::Left: break;
        case Alignment::Center: m_out += "\\qc"; break;
        case Alignment::Right: m_out += "\\qr"; break;
        case Alignment::Justify: m_out += "\\qj"; break;
        }
        // Zero values are left out, since they equal what \pard already reset.
        number("\\li", p.leftIndent);
        number("\\ri", p.rightIndent);
        number("\\fi", p.firstLineIndent);
        number("\\sb", p.spaceBefore);
        number("\\sa", p.spaceAfter);
        // \slmult1 makes the \sl value a multiple of single spacing. A zero spacing without the
        // multiple flag writes nothing.
        if (p.lineSpacing != 0 || p.lineMultiple) {
            m_out += "\\sl" + QByteArray::number(p.lineSpacing);
            m_out += p.lineMultiple ? "\\slmult1" : "\\slmult0";
        }
        for (const TabStop &tab : p.tabs) {
            // The kind word must stand before the \tx that places the stop; a left stop needs no
            // kind word.
            switch (tab.kind) {
            case TabStop::Kind::Left: break;
            case TabStop::Kind::Center: m_out += "\\tqc"; break;
            case TabStop::Kind::Right: m_out += "\\tqr"; break;
            case TabStop::Kind::Decimal: m_out += "\\tqdec"; break;
            }
            m_out += "\\tx" + QByteArray::number(tab.position);
        }
        if (p.list == ListKind::None) {
            // Any paragraph outside a list restarts numbering for the next list.
            itemNumbers.clear();
        } else {
            // Resizing to level+1 drops the counters of deeper levels, so after a return to a
            // shallower level a deeper item starts at 1 again. Example: items at levels 0,1,1,0,1
            // are numbered 1,1,2,2,1.
            const int level = std::clamp(p.listLevel, 0, 8);
            itemNumbers.resize(level + 1, 0);
            const int item = ++itemNumbers[level];
            listMarker(p, level, item);
        }
    }

    // The marker text a reader without lists shows, then the numbering that readers with lists use.
    void listMarker(const Paragraph &p, int level, int item)
    {
        m_out += "\\ilvl" + QByteArray::number(level);
        if (p.list == ListKind::Bullet) {
            const QByteArray font = "\\f" + QByteArray::number(m_symbolFont);
            // The \pntext group is the fallback for readers without lists, and \* lets readers
            // that don't know \pn skip that group. Both forms show the same byte in the symbol
            // font.
            m_out += "{\\pntext" + font + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(m_symbolFont)
                   + "\\pnindent0{\\pntxtb\\'b7}}";
            return;
        }
        QByteArray kind;
        QByteArray label;
        switch (p.list) {
        case ListKind::LowerAlpha:
            kind = "\\pnlcltr";
            label = alphaLabel(item).toLower();
            break;
        case ListKind::UpperAlpha:
            kind = "\\pnucltr";
            label = alphaLabel(item);
            break;
        case ListKind::LowerRoman:
            kind = "\\pnlcrm";
            label = romanLabel(item).toLower();
            break;
        case ListKind::UpperRoman:
            kind = "\\pnucrm";
            label = romanLabel(item);
            break;
        default:
            kind = "\\pndec";
            label = QByteArray::number(item);
            break;
        }
        // The visible label comes from the item counter, while \pnstart1 and the kind let
        // list-aware readers count on their own; \pntxta puts the same '.' after the number.
        // Example: item 3 of LowerRoman writes {\pntext iii.\tab}.
        m_out += "{\\pntext " + label + ".\\tab}{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1" + kind + "{\\pntxta .}}";
    }

    static QByteArray alphaLabel(int n)
    {
        QByteArray out;
        // This counts in bijective base 26: 1 is A and 26 is Z. For 27, (26 % 26) gives A and n
        // becomes 1, which gives another A, so the label is AA. Zero or less gives an empty label.
        for (; n > 0; n = (n - 1) / 26)
            out.prepend(char('A' + (n - 1) % 26));
        return out;
    }

    static QByteArray romanLabel(int n)
    {
        if (n >= 4000)
            return QByteArray::number(n); // beyond what Roman numerals spell
        static const std::pair<int, const char *> digits[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                              {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                              {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                              {1, "I"}};
        QByteArray out;
        // The loop is greedy over the values, subtractive pairs included: 1994 takes M, CM, XC and
        // IV to give MCMXCIV.
        for (const auto &[value, text] : digits) {
            for (; n >= value; n -= value)
                out += text;
        }
        return out;
    }

    void number(const char *word, int value)
    {
        // Negative values are written too, e.g. a hanging indent as \fi-360.
        if (value != 0)
            m_out += word + QByteArray::number(value);
    }

    void writeRun(const Run &run)
    {
        const CharFormat &f = run.format;
        // Each run is its own group, so its bold, colour and size end at the closing brace.
        m_out += "{\\f" + QByteArray::number(f.font.isEmpty() ? m_unnamedFont : m_fontIndex.value(f.font));
        // \fs counts half points, so 24 means 12 pt.
        m_out += "\\fs" + QByteArray::number(f.halfPoints);
        if (f.bold)
            m_out += "\\b";
        if (f.italic)
            m_out += "\\i";
        if (f.underline)
            m_out += "\\ul";
        if (f.color)
            m_out += "\\cf" + QByteArray::number(m_colorIndex.value(*f.color));
        if (f.highlight)
            m_out += "\\highlight" + QByteArray::number(m_colorIndex.value(*f.highlight));
        // The space ends the last control word, so text that starts with a letter or digit is not
        // read as part of it; readers drop the space.
        m_out += ' ';
        if (run.picture)
            writePicture(*run.picture);
        else
            escapeText(run.text);
        m_out += '}';
    }

    void writePicture(const Picture &picture)
    {
        m_out += "{\\pict";
        static const QHash<QByteArray, QByteArray> blips = {
            {"png", "\\pngblip"},       {"jpeg", "\\jpegblip"},   {"emf", "\\emfblip"},
            {"wmf", "\\wmetafile8"},    {"dib", "\\dibitmap0"},   {"bmp", "\\wbitmap0"},
        };
        // An unknown type gives an empty string, which leaves the picture without a format word.
        m_out += blips.value(picture.type);
        // Bitmaps count their natural size in pixels; the shown size is in twips.
        m_out += "\\picw" + QByteArray::number(picture.widthTwips / 15) + "\\pich"
               + QByteArray::number(picture.heightTwips / 15);
        // The goal sizes carry the twips unchanged, while \picw above divides them by 15: 1440
        // twips give \picw96.
        m_out += "\\picwgoal" + QByteArray::number(picture.widthTwips) + "\\pichgoal"
               + QByteArray::number(picture.heightTwips) + "\r\n";
        const QByteArray hex = picture.data.toHex();
        // The hex is split into lines of 128 digits (64 data bytes), each ended by CR LF, and the
        // last line takes what is left.
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            m_out += QByteArrayView(hex).sliced(i, std::min<qsizetype>(128, hex.size() - i));
            m_out += "\r\n";
        }
        m_out += '}';
    }

    // In a table, control words mean nothing: tabs and line breaks go as character numbers there.
    void escapeText(const QString &text, bool inTable = false)
    {
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            // Backslash and braces are RTF syntax and must be escaped to stay text.
            if (c == u'\\' || c == u'{' || c == u'}') {
                m_out += '\\';
                m_out += char(c);
            } else if (c >= 0x20 && c < 0x7F) {
                m_out += char(c);
            } else if (inTable && (c == u'\t' || c == QChar::LineSeparator)) {
                m_out += "\\u" + QByteArray::number(int(c)) + '?';
            } else if (c == u'\t') {
                m_out += "\\tab ";
            } else if (c == QChar::LineSeparator) {
                m_out += "\\line ";
            } else if (c < 0x20 || c == 0x7F) {
                // control characters hold no visible text
            } else if (const int byte = windows1252Byte(c); byte >= 0) {
                // A character the code page holds is written as \' plus two lowercase hex digits
                // of its byte, e.g. byte 0xE9 gives \'e9.
                static const char digits[] = "0123456789abcdef";
                m_out += "\\'";
                m_out += digits[byte >> 4];
                m_out += digits[byte & 15];
            } else {
                m_out += "\\u" + QByteArray::number(static_cast<qint16>(c)) + '?';
            }
        }
    }

    // The Windows-1252 byte of a character from 0x80 up, or -1 when the code page lacks it.
    static int windows1252Byte(char16_t c)
    {
        // Built once from the code page itself: 0xA0 to 0xFF are Latin-1, 0x80 to 0x9F its own.
        static const QHash<char16_t, int> upper = [] {
            QHash<char16_t, int> table;
            for (int b = 0x80; b <= 0xFF; ++b) {
                const char byte = char(b);
                const QString back = CodePage::toUnicode(QByteArrayView(&byte, 1));
                if (back.size() == 1 && CodePage::fromUnicode(back) == QByteArrayView(&byte, 1))
                    table.insert(back.at(0).unicode(), b);
            }
            return table;
        }();
        return upper.value(c, -1);
    }

    // Only a reference is held, so the document must outlive the Writer; write uses the Writer
    // within one expression.
    const Document &m_doc;
    QByteArray m_out;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<quint32> m_colors;
    QHash<quint32, int> m_colorIndex;
    int m_unnamedFont = 0;
    // The value -1 means no paragraph is a bullet item, so no symbol font entry is written.
    int m_symbolFont = -1;
};

} // namespace

QByteArray write(const Document &document)
{
    // A fresh Writer is built per call, because its tables belong to one document.
    return Writer(document).run();
}

} // namespace Rtf
