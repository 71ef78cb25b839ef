#pragma once
// One entry of the snippet list and of the snippet file: a caption line and its code lines.
// A block read from the file remembers the file's lines, so that an unchanged block (and what
// another program left after the closing separator) is written back byte for byte.

#include <QString>
#include <QStringList>

#include <utility>

struct SnippetBlock
{
    // Where a block read from the snippet file came from.
    struct FileLines
    {
        // The file's lines after the block's separator up to the next one (caption and code).
        QStringList lines;
        // False for a first block the file opened without a separator: its first line stood
        // where a caption would, and the caption is empty.
        bool afterSeparator = true;
        // The caption and code read from those lines: the lines stand for the block only while
        // the block still has them.
        QString caption;
        QStringList code;
    };

    SnippetBlock() = default;
    SnippetBlock(QString caption_, QStringList code_)
        : caption(std::move(caption_))
        , code(std::move(code_))
    {
    }

    QString caption;
    QStringList code;
    FileLines file;
    bool fromFile = false;
    // Not a row of the list: the lines the file held after its closing separator (or a file with
    // no separator at all), kept in `file.lines` so the next write puts them back.
    bool trailer = false;

    // Blocks are the same when they show the same caption and code.
    friend bool operator==(const SnippetBlock &a, const SnippetBlock &b)
    {
        return a.caption == b.caption && a.code == b.code && a.trailer == b.trailer;
    }

    // True when the block can be written as the lines it was read from.
    bool unchangedSinceRead() const { return fromFile && caption == file.caption && code == file.code; }
};
