#include "SnippetFile.h"

#include "TextFile.h"
#include "TextRoutines.h"

#include <QFileInfo>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Removes every character with a code up to the blank (0..32) from both ends.
QString stripControlAndBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= 32)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 32)
        --end;
    return text.sliced(start, end - start);
}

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
    QStringList lines;
    for (const SnippetBlock &block : blocks) {
        lines.append(sep);
        lines.append(block.caption);
        // An empty or blank code still takes one (empty) line.
        lines.append(stripControlAndBlanks(block.code.join(kCrLf)));
    }
    lines.append(sep);
    return lines;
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
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const QString &line = lines.at(j);
        if (line == sep) {
            // Every separator but a leading one closes the block gathered before it.
            if (j > 0) {
                blocks.append({caption, code});
                code.clear();
            }
            captionIndex = j + 1;
            if (captionIndex < lines.size())
                caption = lines.at(captionIndex);
        } else if (j != captionIndex) {
            code.append(line);
        }
    }
    // Lines after the last separator never make a block.
    return blocks;
}

QList<SnippetBlock> SnippetFile::fromBytes(const QByteArray &bytes)
{
    return fromLines(TextFile::splitLines(TextFile::decode(bytes)));
}

SnippetFile::ReadResult SnippetFile::read(const QString &path)
{
    ReadResult result;
    result.existed = QFileInfo::exists(path);
    if (!result.existed)
        return result;
    QByteArray bytes;
    QString reason;
    if (!TextFile::readBytes(path, &bytes, &reason)) {
        result.errorText = QStringLiteral("Datei %1 kann nicht geöffnet werden. %2")
                               .arg(QFileInfo(path).absoluteFilePath(), reason);
        return result;
    }
    result.blocks = fromBytes(bytes);
    return result;
}

bool SnippetFile::write(const QString &path, const QList<SnippetBlock> &blocks, QString *errorText)
{
    QString reason;
    if (TextFile::writeBytes(path, toBytes(blocks), &reason))
        return true;
    if (errorText) {
        *errorText = QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2")
                         .arg(QFileInfo(path).absoluteFilePath(), reason);
    }
    return false;
}
