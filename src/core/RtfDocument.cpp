/*
 * Renders the Rtf model as text: the visible text of a paragraph or a whole document, as used for
 * search, and a description of one line per paragraph and one per run. describe writes each
 * paragraph's layout line before the lines of its runs. Non-printable characters are escaped so
 * that the output compares the same byte for byte.
 */
#include "RtfDocument.h"

#include <QHash>

namespace Rtf {

// Picture runs contribute nothing, and a Unicode line separator inside a paragraph becomes '\n'.
QString Paragraph::text() const
{
    QString out;
    for (const Run &run : runs) {
        if (!run.picture)
            out += run.text;
    }
    out.replace(QChar::LineSeparator, u'\n');
    return out;
}

// Every paragraph adds a trailing '\n': an empty document gives "" and one empty paragraph gives
// "\n".
QString Document::plainText() const
{
    QString out;
    for (const Paragraph &paragraph : paragraphs) {
        out += paragraph.text();
        out += u'\n';
    }
    return out;
}

namespace {

// Example: 0x00FF00 gives "#00ff00", padded to six hex digits. No colour gives "-".
QString colour(const std::optional<quint32> &rgb)
{
    return rgb ? QStringLiteral("#%1").arg(*rgb, 6, 16, QChar(u'0')) : QStringLiteral("-");
}

} // namespace

// The alignment and list names are indexed by enum value, so their order must follow Alignment and
// ListKind. Example line: "P center li=0 ri=0 fi=-360 sb=0 sa=0 sl=240x" for a spacing of one line
// multiple.
QString describe(const Document &document)
{
    static const char *const alignments[] = {"left", "center", "right", "justify"};
    static const char *const lists[] = {"", "bullet", "decimal", "lower-alpha", "upper-alpha",
                                        "lower-roman", "upper-roman"};
    QString out;
    for (const Paragraph &p : document.paragraphs) {
        out += QStringLiteral("P %1 li=%2 ri=%3 fi=%4 sb=%5 sa=%6 sl=%7%8")
                   .arg(QLatin1String(alignments[int(p.alignment)]))
                   .arg(p.leftIndent).arg(p.rightIndent).arg(p.firstLineIndent)
                   .arg(p.spaceBefore).arg(p.spaceAfter).arg(p.lineSpacing)
                   .arg(p.lineMultiple ? QStringLiteral("x") : QString());
        for (const TabStop &tab : p.tabs)
            out += QStringLiteral(" tab=%1/%2").arg(tab.position).arg(int(tab.kind));
        if (p.list != ListKind::None)
            out += QStringLiteral(" list=%1/%2").arg(QLatin1String(lists[int(p.list)])).arg(p.listLevel);
        out += u'\n';
        for (const Run &r : p.runs) {
            const CharFormat &f = r.format;
            out += QStringLiteral("  [%1 %2%3%4%5 fg=%6 bg=%7] ")
                       .arg(f.font).arg(f.halfPoints)
                       .arg(f.bold ? QStringLiteral(" b") : QString())
                       .arg(f.italic ? QStringLiteral(" i") : QString())
                       .arg(f.underline ? QStringLiteral(" u") : QString())
                       .arg(colour(f.color), colour(f.highlight));
            // A picture is summed up by type, size, byte count and a hash of its bytes with a
            // fixed seed of 0, so the same image gives the same line each time.
            if (r.picture) {
                out += QStringLiteral("picture %1 %2x%3 %4 bytes #%5")
                           .arg(QString::fromLatin1(r.picture->type))
                           .arg(r.picture->widthTwips).arg(r.picture->heightTwips)
                           .arg(r.picture->data.size())
                           .arg(qHash(r.picture->data, 0));
            } else {
                QString shown;
                for (const QChar c : r.text) {
                    // Control characters and anything from 0x7F up are written as four hex digits
                    // in angle brackets. Example: a tab is "<0009>" and é is "<00e9>".
                    if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
                        shown += QStringLiteral("<%1>").arg(c.unicode(), 4, 16, QChar(u'0'));
                    else
                        shown += c;
                }
                out += u'"' + shown + u'"';
            }
            out += u'\n';
        }
    }
    return out;
}

} // namespace Rtf
