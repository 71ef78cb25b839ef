/*
 * A QListView over the snippet blocks of a SnippetModel, painted by its own SnippetDelegate. A
 * drag starts from the mouse handlers once a left press on a row has moved the start-drag
 * distance, and it carries only a DragOrigin stamp. Drops are accepted unconditionally and
 * reported through dropped with their source, and Delete removes the selected block from the
 * model. The static helpers convert between editor lines and blocks.
 */
#include "SnippetList.h"

#include "DragOrigin.h"
#include "SnippetDelegate.h"
#include "SnippetModel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// Characters 0..32 (blanks, tabs, line breaks, other controls) off both ends.
QString trimControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Example: "\t  foo \r\n" gives "foo"; a string made only of such characters gives an empty
    // result.
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

} // namespace

SnippetList::SnippetList(QWidget *parent)
    : QListView(parent)
    , m_delegate(new SnippetDelegate(this))
{
    setObjectName(QStringLiteral("AdvCodeList1"));
    setItemDelegate(m_delegate);
    // Uniform sizes take every row's height from one sizeHint, which the delegate's fixed height
    // makes correct.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A drop is not tied to a position, so no indicator is drawn.
    setDropIndicatorShown(false);
    setDefaultDropAction(Qt::CopyAction);
}

void SnippetList::setBlocks(SnippetModel *blocks)
{
    m_blocks = blocks;
    setModel(blocks);
}

void SnippetList::setStyler(const QsciLexer *styler)
{
    m_delegate->setStyler(styler);
    // The delegate paints from the styler, so a repaint is needed to show the change.
    viewport()->update();
}

int SnippetList::rowHeight() const
{
    return m_delegate->rowHeight();
}

void SnippetList::setRowHeight(int height)
{
    if (height <= 0 || height == m_delegate->rowHeight())
        return;
    m_delegate->setRowHeight(height);
    // Uniform rows cache the first row's size; a fresh layout takes the new one.
    setUniformItemSizes(false);
    setUniformItemSizes(true);
    // A fresh layout makes the scroll range follow the new height.
    doItemsLayout();
    viewport()->update();
}

int SnippetList::selectedIndex() const
{
    // There is no selection model until a model is set.
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Single selection leaves at most one selected row.
    return rows.isEmpty() ? -1 : rows.first().row();
}

QMimeData *SnippetList::dragMimeData() const
{
    auto *mime = new QMimeData;
    // stamp takes a non-const pointer, hence the const_cast.
    DragOrigin::stamp(mime, const_cast<SnippetList *>(this));
    return mime;
}

SnippetBlock SnippetList::blockFromLines(const QStringList &lines)
{
    SnippetBlock block;
    const QString first = lines.value(0);
    const qsizetype slashes = first.indexOf(QLatin1String("//"));
    // An empty list gives an empty first line with no "//", so it also takes the else branch.
    if (!lines.isEmpty() && slashes >= 0) {
        // Only the first "//" is removed and the text before it stays, so "x // Join" gives "x
        // Join".
        block.caption = QString(first).remove(slashes, 2);
        block.code = lines.mid(1);
    } else {
        block.caption = QStringLiteral("unbenannt");
        block.code = lines;
    }
    return block;
}

QString SnippetList::insertionText(const SnippetBlock &block)
{
    QString code;
    for (const QString &line : block.code)
        code += line + QLatin1String("\r\n");
    return QLatin1String("// ") + trimControls(block.caption) + QLatin1String("\r\n") + trimControls(code);
}

void SnippetList::startDrag(Qt::DropActions)
{
    // Nothing selected means nothing to drag; only copy is offered, whatever supportedActions
    // holds.
    if (selectedIndex() < 0)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(dragMimeData());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// The list takes whatever is dragged over it; the drop decides what to do with it.
void SnippetList::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void SnippetList::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void SnippetList::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    // DragOrigin::source can give null; the receiver decides what the drop does.
    Q_EMIT dropped(DragOrigin::source(event));
}

void SnippetList::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Delete, keypad allowed, removes a block; the key is accepted even with no model
    // or selection, so the base view never sees it.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const int row = selectedIndex();
        if (m_blocks && row >= 0)
            m_blocks->remove(row);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void SnippetList::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first, so the press selects the row before a drag reads the selection.
    QListView::mousePressEvent(event);
    m_pressPoint = event->position().toPoint();
    // Only a left press on a row can start a drag.
    m_pressedOnRow = event->button() == Qt::LeftButton && indexAt(m_pressPoint).isValid();
}

// Any row drags out once the pressed mouse has moved far enough, whatever the model allows.
void SnippetList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedOnRow && event->buttons().testFlag(Qt::LeftButton)
        && (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared so that one press starts at most one drag.
        m_pressedOnRow = false;
        startDrag(Qt::CopyAction);
        return;
    }
    QListView::mouseMoveEvent(event);
}
