#pragma once
// The snippet file SQL-CodeList.MEM: blocks written between separator lines of 50 asterisks,
// Windows-1252 with CR LF, read back with the caption-line rule (the line after a separator).
// A file read and written again keeps its bytes: unchanged blocks go back as the file held them,
// and lines of another program outside any block come back as a trailer (no row of the list).

#include "Result.h"
#include "SnippetBlock.h"

#include <QList>
#include <QString>
#include <QStringList>

class SnippetFile
{
public:
    // "SQL-CodeList.MEM", opened by this bare name in the working directory.
    static QString fileName();
    // The separator line: REPLICATE("*", 50).
    static QString separator();

    // The file's lines as the writer lays them out, one entry per line of the file.
    static QStringList toLines(const QList<SnippetBlock> &blocks);
    // The file's bytes: each line followed by CR LF, Windows-1252, no byte-order mark.
    static QByteArray toBytes(const QList<SnippetBlock> &blocks);

    // The blocks in file order; lines after the last separator (or of a file without one) come
    // last as one block marked `trailer`.
    static QList<SnippetBlock> fromLines(const QStringList &lines);
    // Honours a UTF-8/UTF-16 byte-order mark, else Windows-1252; breaks at CR LF, CR or LF.
    static QList<SnippetBlock> fromBytes(const QByteArray &bytes);

    // The file's blocks; a missing file is no error and gives none. The error is the user's message.
    static Result<QList<SnippetBlock>> read(const QString &path);

    // Replaces the whole file; on failure the error is the user's message and any old file stays whole.
    static Status write(const QString &path, const QList<SnippetBlock> &blocks);
};
