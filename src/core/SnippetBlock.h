#pragma once
// One entry of the snippet list and of the snippet file: a caption line and its code lines.

#include <QString>
#include <QStringList>

struct SnippetBlock
{
    QString caption;
    QStringList code;

    friend bool operator==(const SnippetBlock &, const SnippetBlock &) = default;
};
