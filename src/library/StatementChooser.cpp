#include "StatementChooser.h"

#include "StatementKeyModel.h"
#include "StatementTable.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>

StatementChooser::StatementChooser(StatementTable *table, QWidget *parent)
    : QLineEdit(parent)
    , m_table(table)
    , m_model(new StatementKeyModel(table, this))
    , m_list(new QTableView(this))
{
    setObjectName(QStringLiteral("wwDBLookupCombo_BefehlsAuswahl"));
    QAction *arrow = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(arrow, &QAction::triggered, this, [this] { isDroppedDown() ? closeUp() : dropDown(); });

    m_list->setObjectName(QStringLiteral("wwDBLookupCombo_BefehlsAuswahlList"));
    m_list->setWindowFlags(Qt::Popup);
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    // Fixed row heights keep a list of many thousand rows as cheap as one of a few.
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->installEventFilter(this);

    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onListRowChanged(current.row()); });
    connect(m_list, &QTableView::clicked, this, [this] { closeUp(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_searched.clear(); // rows came, went or moved
        followTable();
    });
    connect(m_table, &StatementTable::currentChanged, this, &StatementChooser::followTable);
    connect(this, &QLineEdit::textEdited, this, &StatementChooser::onTextEdited);
}

bool StatementChooser::isDroppedDown() const
{
    return m_list->isVisible();
}

void StatementChooser::dropDown()
{
    if (isDroppedDown())
        return;
    // Column widths are counted in characters of the list's own font; the time stamp column
    // counts digits, so a whole stamp fits.
    const QFontMetrics metrics = m_list->fontMetrics();
    m_list->setColumnWidth(StatementKeyModel::LabelColumn, 60 * metrics.averageCharWidth());
    m_list->setColumnWidth(StatementKeyModel::ChangedColumn, metrics.horizontalAdvance(QString(20, u'0')) + 8);
    const int rowHeight = m_list->fontMetrics().height() + 4;
    m_list->verticalHeader()->setDefaultSectionSize(rowHeight);
    const int height = kVisibleRows * rowHeight + m_list->horizontalHeader()->sizeHint().height()
        + m_list->horizontalScrollBar()->sizeHint().height() + 2 * m_list->frameWidth();
    m_list->setGeometry(QRect(mapToGlobal(QPoint(0, this->height())), QSize(qMax(kListWidth, width()), height)));
    followTable();
    m_list->show();
    m_list->setFocus(Qt::PopupFocusReason);
}

void StatementChooser::closeUp()
{
    m_list->hide();
}

void StatementChooser::setListColor(const QColor &color)
{
    // A style sheet, because the window's style paints a popup's base from its own palette.
    m_list->setStyleSheet(QStringLiteral("QTableView { background: %1; }").arg(color.name()));
}

void StatementChooser::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (event->key() == Qt::Key_F4 || altDown) {
        dropDown();
        return;
    }
    m_deleting = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    QLineEdit::keyPressEvent(event);
    m_deleting = false;
}

bool StatementChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_list)
        return QLineEdit::eventFilter(watched, event);
    if (event->type() == QEvent::Hide) {
        // Reported once the popup is gone, so the handler may move the focus freely.
        QTimer::singleShot(0, this, &StatementChooser::closedUp);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (key->modifiers() & Qt::AltModifier) {
            closeUp();
            return true;
        }
        return false; // the list moves, and the table with it
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_F4:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        closeUp();
        return true;
    default:
        // Everything else is typing: it goes to the text while the list stays open.
        QLineEdit::event(key);
        return true;
    }
}

void StatementChooser::onTextEdited(const QString &text)
{
    if (!m_table)
        return;
    if (text.isEmpty()) {
        m_searched.clear();
        return;
    }
    if (!isDroppedDown())
        dropDown();
    // Every label that begins with the longer text also begins with the shorter one, so typing
    // on never has to look at the rows before the last match again.
    const bool extends = !m_searched.isEmpty() && !m_deleting && text.startsWith(m_searched);
    if (extends && m_searchedRow < 0) {
        m_searched = text;
        return; // nothing matched the shorter text either
    }
    const StatementKeyModel::Match match = m_model->firstRowStartingWith(text, extends ? m_searchedRow : 0);
    m_searched = text;
    m_searchedRow = match.row;
    if (match.row < 0)
        return; // the list stays where it was, the text as typed
    if (m_list->currentIndex().row() == match.row)
        onListRowChanged(match.row); // e.g. back to the record shown before a new one was started
    else
        m_list->setCurrentIndex(m_model->index(match.row, StatementKeyModel::LabelColumn));
    // Completing in the middle of "ß" would hide the "s" just typed: the text stays as typed.
    if (m_deleting || match.endsInside || m_table->currentIndex() != match.row)
        return;
    // Show the whole label with the part not typed selected, so the next key replaces it.
    const QString label = m_table->keyAt(match.row).label;
    setText(label);
    setSelection(match.length, int(label.size()) - match.length);
    // What the next key extends is the label's own beginning now.
    m_searched = label.left(match.length);
}

void StatementChooser::onListRowChanged(int row)
{
    if (m_following || row < 0 || !m_table)
        return;
    if (row != m_table->currentIndex() || m_table->state() == StatementTable::State::Insert)
        m_table->moveTo(row);
    // A refused move (its post failed) puts the list back on the table's record.
    if (m_table->currentIndex() != row)
        followTable();
}

void StatementChooser::followTable()
{
    if (!m_table)
        return;
    const int row = m_table->currentIndex();
    m_following = true;
    if (row < 0) {
        m_list->selectionModel()->clearCurrentIndex();
        m_list->clearSelection();
    } else {
        const QModelIndex index = m_model->index(row, StatementKeyModel::LabelColumn);
        m_list->setCurrentIndex(index);
        m_list->scrollTo(index);
    }
    m_following = false;
}
