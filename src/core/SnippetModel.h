#pragma once
// The snippet list's blocks in order, as a list model: the display text is the caption,
// the code lines come with CodeRole. The snippet list widget shows it; the snippet file fills it.
// What the file held after its blocks (a trailer block) is kept last and is no row.

#include "SnippetBlock.h"

#include <QAbstractListModel>
#include <QList>

class SnippetModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { CodeRole = Qt::UserRole + 1 };

    explicit SnippetModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every block for the snippet file, the trailer included.
    const QList<SnippetBlock> &blocks() const { return m_blocks; }
    SnippetBlock block(int row) const;

    void append(const SnippetBlock &block);
    void appendBlocks(const QList<SnippetBlock> &blocks);
    // A row outside 0..count is clamped to the nearest end.
    void insert(int row, const SnippetBlock &block);
    bool remove(int row);
    // Removes every row; the file's trailer stays.
    void clear();

private:
    int rows() const;

    QList<SnippetBlock> m_blocks;
};
