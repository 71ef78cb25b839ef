/*
 * Presents the snippet blocks as a flat list model whose rows are all blocks except a trailer
 * block, which stays the last entry of m_blocks. rows() gives the count without it, and each
 * insert, removal and lookup is bounded by rows(). The trailer therefore keeps its place at the
 * end and goes back to the file with blocks().
 */
#include "SnippetModel.h"

#include <algorithm>

SnippetModel::SnippetModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SnippetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows();
}

int SnippetModel::rows() const
{
    const bool trailer = !m_blocks.isEmpty() && m_blocks.constLast().trailer;
    return static_cast<int>(m_blocks.size()) - (trailer ? 1 : 0);
}

QVariant SnippetModel::data(const QModelIndex &index, int role) const
{
    // checkIndex limits rows to rowCount, so the trailer never reaches data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SnippetBlock &b = m_blocks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return b.caption;
    case Qt::ToolTipRole:
        return b.code.join(u'\n');
    case CodeRole:
        return b.code;
    default:
        return {};
    }
}

QHash<int, QByteArray> SnippetModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(CodeRole, "code");
    return names;
}

SnippetBlock SnippetModel::block(int row) const
{
    return row >= 0 && row < rows() ? m_blocks.at(row) : SnippetBlock();
}

void SnippetModel::append(const SnippetBlock &block)
{
    insert(rows(), block);
}

void SnippetModel::appendBlocks(const QList<SnippetBlock> &blocks)
{
    QList<SnippetBlock> shown;
    for (const SnippetBlock &block : blocks) {
        if (!block.trailer) {
            shown.append(block);
        } else if (rows() < m_blocks.size()) {
            m_blocks.last().file.lines += block.file.lines;
        } else {
            m_blocks.append(block);
        }
    }
    if (shown.isEmpty())
        return;
    // New rows go in before the trailer, with one insert notification for the whole batch.
    const int first = rows();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(shown.size()) - 1);
    for (qsizetype i = 0; i < shown.size(); ++i)
        m_blocks.insert(first + i, shown.at(i));
    endInsertRows();
}

void SnippetModel::insert(int row, const SnippetBlock &block)
{
    row = std::clamp(row, 0, rows());
    beginInsertRows(QModelIndex(), row, row);
    m_blocks.insert(row, block);
    endInsertRows();
}

bool SnippetModel::remove(int row)
{
    if (row < 0 || row >= rows())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_blocks.removeAt(row);
    endRemoveRows();
    return true;
}

void SnippetModel::clear()
{
    if (rows() == 0)
        return;
    beginResetModel();
    // Only the first rows() entries are removed, so the trailer stays.
    m_blocks.remove(0, rows());
    endResetModel();
}
