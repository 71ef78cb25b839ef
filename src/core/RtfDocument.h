#pragma once
// The small document model a description is read into: paragraphs of formatted runs, nothing a
// GUI type is needed for. Lengths are in twips (1/20 point), as Rich Text Format counts them.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Rtf {

struct CharFormat
{
    QString font;                  // family name; empty when the text names no known font
    int halfPoints = 24;           // font size in half points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<quint32> color;     // 0xRRGGBB; none = the reader's automatic colour
    std::optional<quint32> highlight; // 0xRRGGBB background; none = no highlight

    bool operator==(const CharFormat &) const = default;
};

struct Picture
{
    QByteArray data;      // the image file's bytes (PNG, JPEG, ...) as stored
    QByteArray type;      // "png", "jpeg", "emf", "wmf", "dib", "bmp" or empty when unknown
    int widthTwips = 0;   // shown size
    int heightTwips = 0;

    bool operator==(const Picture &) const = default;
};

// Text with one format, or a picture (then text is empty).
struct Run
{
    QString text;
    CharFormat format;
    std::optional<Picture> picture;

    bool operator==(const Run &) const = default;
};

enum class Alignment { Left, Center, Right, Justify };
enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct TabStop
{
    enum class Kind { Left, Center, Right, Decimal };
    int position = 0; // twips from the left margin
    Kind kind = Kind::Left;

    bool operator==(const TabStop &) const = default;
};

struct Paragraph
{
    Alignment alignment = Alignment::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstLineIndent = 0; // relative to leftIndent, negative for a hanging indent
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;       // 0 automatic; > 0 at least, < 0 exactly |n| twips; 240ths of a line when lineMultiple
    bool lineMultiple = false;
    QList<TabStop> tabs;
    ListKind list = ListKind::None;
    int listLevel = 0;         // 0 for the outermost level
    QList<Run> runs;

    bool operator==(const Paragraph &) const = default;
    // The paragraph's visible text; a line break inside it is '\n', pictures add nothing.
    QString text() const;
};

struct Document
{
    QList<Paragraph> paragraphs;

    bool operator==(const Document &) const = default;
    // The visible text, each paragraph ended by '\n': what a search matches descriptions on.
    QString plainText() const;
};

} // namespace Rtf

namespace Rtf {

// The model spelt out one line per paragraph and run, for tests and rtfconv --model.
QString describe(const Document &document);

} // namespace Rtf
