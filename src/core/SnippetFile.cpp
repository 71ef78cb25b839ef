#include "SnippetFile.h"

#include "TextFile.h"
#include "TextRoutines.h"

#include <QFileInfo>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString SnippetFile::fileName()
{
    return QStringLiteral("SQL-CodeList.MEM");
}

QString SnippetFile::separator()
{
    return REPLICATE(QStringLiteral("*"), 50);
}

QStringList SnippetFile::toLines(const QList<SnippetBlock> &blocks)
{
    const QString sep = separator();
    // A line that would read as a separator gets a trailing blank: it stays a line of its block.
    const auto kept = [&sep](const QString &line) { return line == sep ? line + u' ' : line; };
    QStringList lines;
    QStringList trailer;
    bool trailerAfterSeparator = true;
    bool anyBlock = false;
    // A block whose caption is the separator and that has no code is the reader's reading of two
    // separators in a row: written the same way, its caption line is the next block's separator.
    bool openedByCaption = false;
    for (const SnippetBlock &block : blocks) {
        if (block.trailer) {
            trailer += block.file.lines;
            trailerAfterSeparator = trailerAfterSeparator && block.file.afterSeparator;
            continue;
        }
        anyBlock = true;
        // An unchanged block goes back as the file held it; a block the file opened without a
        // separator can only stand first.
        if (block.unchangedSinceRead() && (block.file.afterSeparator || lines.isEmpty())) {
            if (block.file.afterSeparator && !openedByCaption)
                lines.append(sep);
            lines += block.file.lines;
            openedByCaption = false;
            continue;
        }
        const QString joined = block.code.join(kCrLf);
        const QStringView code = trimmedOfControls(joined);
        if (!openedByCaption)
            lines.append(sep);
        openedByCaption = block.caption == sep && code.isEmpty();
        if (openedByCaption) {
            lines.append(sep);
            continue;
        }
        lines.append(kept(block.caption));
        // An empty or blank code still takes one (empty) line.
        const QStringList codeLines = TextFile::splitLines(code);
        if (codeLines.isEmpty())
            lines.append(QString());
        for (const QString &line : codeLines)
            lines.append(kept(line));
    }
    // Text of another program in a file without any separator stays as it was while the list has
    // no block; otherwise it follows the closing separator.
    if (!anyBlock && !trailer.isEmpty() && !trailerAfterSeparator)
        return trailer;
    if (!openedByCaption)
        lines.append(sep);
    return lines + trailer;
}

QByteArray SnippetFile::toBytes(const QList<SnippetBlock> &blocks)
{
    return TextFile::encodeLines(toLines(blocks));
}

QList<SnippetBlock> SnippetFile::fromLines(const QStringList &lines)
{
    const QString sep = separator();
    QList<SnippetBlock> blocks;
    QString caption;
    QStringList code;
    qsizetype captionIndex = 0;
    qsizetype blockStart = 0; // the first line of the block being gathered
    bool afterSeparator = false;
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const QString &line = lines.at(j);
        if (line == sep) {
            // Every separator but a leading one closes the block gathered before it.
            if (j > 0) {
                SnippetBlock block(caption, code);
                block.fromFile = true;
                block.file = {lines.mid(blockStart, j - blockStart), afterSeparator, caption, code};
                blocks.append(block);
                code.clear();
            }
            blockStart = j + 1;
            afterSeparator = true;
            captionIndex = j + 1;
            if (captionIndex < lines.size())
                caption = lines.at(captionIndex);
        } else if (j != captionIndex) {
            code.append(line);
        }
    }
    // Lines after the last separator (or a file without one) make no block, but are kept.
    if (blockStart < lines.size()) {
        SnippetBlock trailer;
        trailer.trailer = true;
        trailer.fromFile = true;
        trailer.file.lines = lines.mid(blockStart);
        trailer.file.afterSeparator = afterSeparator;
        blocks.append(trailer);
    }
    return blocks;
}

QList<SnippetBlock> SnippetFile::fromBytes(const QByteArray &bytes)
{
    return fromLines(TextFile::splitLines(TextFile::decode(bytes)));
}

Result<QList<SnippetBlock>> SnippetFile::read(const QString &path)
{
    if (!QFileInfo::exists(path))
        return QList<SnippetBlock>();
    const Result<QByteArray> bytes = TextFile::readBytes(path);
    if (!bytes) {
        return errorResult(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2")
                               .arg(QFileInfo(path).absoluteFilePath(), bytes.error()));
    }
    return fromBytes(*bytes);
}

Status SnippetFile::write(const QString &path, const QList<SnippetBlock> &blocks)
{
    const Status written = TextFile::writeBytes(path, toBytes(blocks));
    if (!written) {
        return errorResult(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2")
                               .arg(QFileInfo(path).absoluteFilePath(), written.error()));
    }
    return {};
}
