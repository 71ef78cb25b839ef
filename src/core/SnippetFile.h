#pragma once
// The snippet file SQL-CodeList.MEM: blocks written between separator lines of 50 asterisks,
// Windows-1252 with CR LF, read back with the caption-line rule (the line after a separator).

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

    // The file's lines as the writer lays them out (a code text with breaks stays one entry
    // holding its CR LFs; it becomes several lines of the file).
    static QStringList toLines(const QList<SnippetBlock> &blocks);
    // The file's bytes: each line followed by CR LF, Windows-1252, no byte-order mark.
    static QByteArray toBytes(const QList<SnippetBlock> &blocks);

    static QList<SnippetBlock> fromLines(const QStringList &lines);
    // Honours a UTF-8/UTF-16 byte-order mark, else Windows-1252; breaks at CR LF, CR or LF.
    static QList<SnippetBlock> fromBytes(const QByteArray &bytes);

    struct ReadResult
    {
        bool existed = false;
        QList<SnippetBlock> blocks;
        QString errorText; // set when the file exists but cannot be read
    };
    // A missing file is no error: it gives no blocks.
    static ReadResult read(const QString &path);

    // Replaces the whole file; on failure returns false with the user's message in *errorText
    // and leaves any old file whole.
    static bool write(const QString &path, const QList<SnippetBlock> &blocks, QString *errorText);
};
