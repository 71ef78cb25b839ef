/*
 * Builds the alias drop-down: a combo box whose popup is a header-less tree view over a
 * three-column item model, and whose closed face shows the alias column. fill() rebuilds the model
 * row by row and styles each cell from lookOf() by its column position. selectByText() and
 * aliasAt() read the model back. A row the user activates is passed on as aliasChosen() with that
 * row's alias text.
 */
#include "AliasChooser.h"

#include <QHeaderView>
#include <QPalette>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>

namespace {

struct ColumnLook
{
    int width;
    QColor cell;
    QColor text;
    bool bold;
    Qt::Alignment alignment;
};

// Picks width, colours, weight and alignment by column number; any column other than index or
// alias, the value column included, gets the default look with width 270.
ColumnLook lookOf(int column)
{
    switch (column) {
    case AliasChooser::IndexColumn:
        return {25, QColor(255, 0, 0), QColor(Qt::white), true, Qt::AlignCenter};
    case AliasChooser::AliasColumn:
        // The alias cells take the tooltip palette's base colour as it is when the look is asked
        // for.
        return {200, QToolTip::palette().color(QPalette::ToolTipBase), QColor(0, 0, 255), true,
                Qt::AlignLeft | Qt::AlignVCenter};
    default:
        return {270, QColor(0, 255, 255), QColor(0, 0, 128), false, Qt::AlignLeft | Qt::AlignVCenter};
    }
}

} // namespace

AliasChooser::AliasChooser(QWidget *parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(this))
    , m_view(new QTreeView(this))
{
    setObjectName(QStringLiteral("ColumnComboBoxAliase"));
    m_view->setRootIsDecorated(false);
    m_view->setHeaderHidden(true);
    // The index column is narrower than the style's smallest section.
    m_view->header()->setMinimumSectionSize(8);
    m_view->header()->setStretchLastSection(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSortingEnabled(false);
    // The plain delegate paints the cell colours that the combo box's own menu delegate ignores.
    m_view->setItemDelegate(new QStyledItemDelegate(m_view));
    m_view->setMinimumWidth(400);
    setView(m_view);
    setModel(m_model);
    setModelColumn(AliasColumn);
    setMaxVisibleItems(12);
    defineColumns();

    // QComboBox emits activated only for a user's choice, so the index changes made by fill() and
    // selectByText() never reach aliasChosen().
    connect(this, &QComboBox::activated, this, [this](int row) {
        Q_EMIT aliasChosen(aliasAt(row));
    });
}

void AliasChooser::defineColumns()
{
    // The model's clear() in fill() also drops all columns, so the count and widths are set again
    // after every clear.
    m_model->setColumnCount(3);
    for (int column = IndexColumn; column <= ValueColumn; ++column)
        m_view->setColumnWidth(column, lookOf(column).width);
}

void AliasChooser::fill(const QList<AliasEntry> &entries)
{
    m_model->clear();
    defineColumns();
    QFont bold = font();
    bold.setBold(true);
    QFont regular = font();
    regular.setBold(false);
    for (const AliasEntry &entry : entries) {
        QList<QStandardItem *> row;
        for (const QString &text : {entry.index, entry.alias, entry.value}) {
            // row.size() counts the cells already made for this entry, so the three texts get the
            // looks of columns 0, 1 and 2 in turn; for example, entry.value is styled while row
            // holds two items.
            const ColumnLook look = lookOf(int(row.size()));
            auto *item = new QStandardItem(text);
            item->setEditable(false);
            item->setBackground(look.cell);
            item->setForeground(look.text);
            item->setFont(look.bold ? bold : regular);
            item->setTextAlignment(look.alignment);
            row.append(item);
        }
        m_model->appendRow(row);
    }
    // The combo box selects the first row of a filled model by itself; the catalogue shows none.
    setCurrentIndex(-1);
}

void AliasChooser::selectByText(const QString &text)
{
    // The scan runs from the last row upwards and stops at the first hit, so the last matching row
    // wins; with equal texts in rows 2 and 5, row 5 is selected.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        for (int column = IndexColumn; column <= ValueColumn; ++column) {
            const QStandardItem *item = m_model->item(row, column);
            if (item && item->text() == text) {
                setCurrentIndex(row);
                return;
            }
        }
    }
    setCurrentIndex(-1);
}

QString AliasChooser::aliasAt(int row) const
{
    const QStandardItem *item = m_model->item(row, AliasColumn);
    // A row with no item, such as -1 when nothing is selected or a row past the end, gives an
    // empty string.
    return item ? item->text() : QString();
}

QString AliasChooser::selectedAlias() const
{
    return aliasAt(currentIndex());
}
