#include "SnippetModel.h"

#include <algorithm>

SnippetModel::SnippetModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SnippetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_blocks.size());
}

QVariant SnippetModel::data(const QModelIndex &index, int role) const
{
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
    return row >= 0 && row < m_blocks.size() ? m_blocks.at(row) : SnippetBlock();
}

void SnippetModel::append(const SnippetBlock &block)
{
    insert(static_cast<int>(m_blocks.size()), block);
}

void SnippetModel::appendBlocks(const QList<SnippetBlock> &blocks)
{
    if (blocks.isEmpty())
        return;
    const int first = static_cast<int>(m_blocks.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(blocks.size()) - 1);
    m_blocks.append(blocks);
    endInsertRows();
}

void SnippetModel::insert(int row, const SnippetBlock &block)
{
    row = std::clamp(row, 0, static_cast<int>(m_blocks.size()));
    beginInsertRows(QModelIndex(), row, row);
    m_blocks.insert(row, block);
    endInsertRows();
}

bool SnippetModel::remove(int row)
{
    if (row < 0 || row >= m_blocks.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_blocks.removeAt(row);
    endRemoveRows();
    return true;
}

void SnippetModel::clear()
{
    if (m_blocks.isEmpty())
        return;
    beginResetModel();
    m_blocks.clear();
    endResetModel();
}
