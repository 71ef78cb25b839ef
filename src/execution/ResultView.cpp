/*
 * Shows the bound query's result in a grid over ResultModel, with a navigation strip on the right
 * and two record labels below. The query comes from a DataSource; bind swaps the model's query and
 * rewires the query's row and fetch signals. The query's current row and the grid's current index
 * follow each other both ways, and m_syncing stops each side from echoing the other. refreshState
 * recomputes the button states and the labels from the query after every change. Column widths are
 * fitted once per model reset, and an event filter on the grid turns Ctrl+Delete and Insert into
 * record deletion and insertion.
 */
#include "ResultView.h"

#include "AdsQuery.h"
#include "DataSource.h"
#include "ResultModel.h"
#include "UserPrompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One width for the strip and each of its buttons.
constexpr int StripWidth = 42;
constexpr int LabelStripHeight = 23;

// Paints the cells in the colours the model answers; a coloured cell looks the same whether it is
// current, selected or not.
class CellColorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Uncoloured cells get the normal selection look; coloured cells drop the selected and
        // focus states so the model's colours are not overpainted by the highlight.
        if (!index.data(Qt::ForegroundRole).isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

QToolButton *navButton(const QString &name, Qt::ArrowType arrow, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    b->setFixedWidth(StripWidth);
    // No focus, so a click on a button leaves the keyboard focus in the grid.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *recordLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(p);
    l->setAutoFillBackground(false);
    l->setAttribute(Qt::WA_TranslucentBackground);
    // Plain text, so label contents are never read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

ResultView::ResultView(QWidget *parent)
    : QWidget(parent)
    , m_model(new ResultModel(this))
{
    createGrid();
    QWidget *strip = createNavigationStrip();
    QWidget *labels = createLabelStrip();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(DBGrid1, 1);
    top->addWidget(strip);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(top, 1);
    outer->addWidget(labels);

    // First and Last act on click; Preview and Next act on press and, with auto-repeat, on every
    // repeat. Each one does nothing while no query is shown.
    connect(NavKarteiFirst, &QToolButton::clicked, this, [this] { if (m_shown) m_shown->first(); });
    connect(NavKarteiPreview, &QToolButton::pressed, this, [this] { if (m_shown) m_shown->prior(); });
    connect(NavKarteiNext, &QToolButton::pressed, this, [this] { if (m_shown) m_shown->next(); });
    connect(NavKarteiLast, &QToolButton::clicked, this, [this] { if (m_shown) m_shown->last(); });
    // The selection model exists only after createGrid has set the model, so createGrid must run
    // before this connect.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, &ResultView::onGridRowChanged);
    connect(DBGrid1, &QTableView::doubleClicked, this, &ResultView::gridDoubleClicked);
    // Each reset allows one new fit, then the grid is put back on the query's current row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_columnsFitted = false;
        fitColumns();
        if (m_shown)
            followQueryRow(m_shown->currentRow());
        refreshState();
    });

    refreshState();
}

void ResultView::createGrid()
{
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setItemDelegate(new CellColorDelegate(this));
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBGrid1->setSortingEnabled(false);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing, besides a double click and the edit key.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    QPalette gridPalette = DBGrid1->palette();
    gridPalette.setColor(QPalette::Base, Qt::white);
    gridPalette.setColor(QPalette::Text, Qt::black);
    DBGrid1->setPalette(gridPalette);
    QFont cellFont(QStringLiteral("MS Sans Serif"));
    cellFont.setPixelSize(15);
    cellFont.setBold(true);
    DBGrid1->setFont(cellFont);
    // One left-aligned title line in the button-face colour; a click on it does nothing.
    QHeaderView *titles = DBGrid1->horizontalHeader();
    QFont titleFont(QStringLiteral("MS Sans Serif"));
    titleFont.setPixelSize(11);
    titleFont.setBold(false);
    titles->setFont(titleFont);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setSortIndicatorShown(false);
    QPalette titlePalette = titles->palette();
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Button));
    titles->setPalette(titlePalette);
    // The title row is limited to one line of its font plus 6 pixels.
    titles->setMaximumHeight(QFontMetrics(titleFont).height() + 6);
    // No fixed columns: rows have no indicator column of their own.
    DBGrid1->verticalHeader()->hide();
    // Fixed row height: cell font height plus 4.
    DBGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(cellFont).height() + 4);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The filter handles Ctrl+Delete and Insert on the grid.
    DBGrid1->installEventFilter(this);
}

// The 42-pixel strip of navigation buttons at the grid's right.
QWidget *ResultView::createNavigationStrip()
{
    auto *strip = new QWidget(this);
    strip->setFixedWidth(StripWidth);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    NavKarteiFirst = navButton(QStringLiteral("NavKarteiFirst"), Qt::UpArrow, strip);
    // The heights are 66, 70 and 70 pixels; Last expands over the rest of the strip.
    NavKarteiFirst->setFixedHeight(66);
    NavKarteiPreview = navButton(QStringLiteral("NavKarteiPreview"), Qt::LeftArrow, strip);
    NavKarteiPreview->setFixedHeight(70);
    NavKarteiNext = navButton(QStringLiteral("NavKarteiNext"), Qt::RightArrow, strip);
    NavKarteiNext->setFixedHeight(70);
    NavKarteiLast = navButton(QStringLiteral("NavKarteiLast"), Qt::DownArrow, strip);
    NavKarteiLast->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    for (QToolButton *b : {NavKarteiPreview, NavKarteiNext}) {
        // Acts on press, again after 200 ms, then every 100 ms while held.
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(200);
        b->setAutoRepeatInterval(100);
    }
    stripLayout->addWidget(NavKarteiFirst);
    stripLayout->addWidget(NavKarteiPreview);
    stripLayout->addWidget(NavKarteiNext);
    stripLayout->addWidget(NavKarteiLast, 1);
    return strip;
}

// The record labels below the grid.
QWidget *ResultView::createLabelStrip()
{
    auto *labels = new QWidget(this);
    labels->setFixedHeight(LabelStripHeight);
    auto *labelLayout = new QHBoxLayout(labels);
    labelLayout->setContentsMargins(4, 0, 4, 0);
    LMDDBInformationLabel1 = recordLabel(QStringLiteral("LMDDBInformationLabel1"), labels);
    LMDDBInformationLabel2 = recordLabel(QStringLiteral("LMDDBInformationLabel2"), labels);
    labelLayout->addWidget(LMDDBInformationLabel1, 1);
    labelLayout->addWidget(LMDDBInformationLabel2, 1);
    return labels;
}

void ResultView::setDataSource(DataSource *source)
{
    // Every connection from the old source to this view is removed.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &DataSource::dataSetChanged, this, &ResultView::bind);
    // The current query of the new source is bound at once; a null source unbinds.
    bind(m_source ? m_source->dataSet() : nullptr);
}

void ResultView::setRunQuery(AdsQuery *qry)
{
    m_model->setKindSource(qry);
}

void ResultView::setPrompts(UserPrompts *prompts)
{
    m_prompts = prompts;
    m_model->setPrompts(prompts);
}

AdsQuery *ResultView::shownQuery() const
{
    return m_shown;
}

void ResultView::bind(AdsQuery *query)
{
    // Every connection from the previous query to this view is removed, so its signals no longer
    // move the grid.
    if (m_shown)
        disconnect(m_shown, nullptr, this, nullptr);
    m_shown = query;
    m_model->setQuery(query);
    if (query) {
        connect(query, &AdsQuery::currentRowChanged, this, &ResultView::followQueryRow);
        connect(query, &AdsQuery::rowsFetched, this, &ResultView::refreshState);
        connect(query, &AdsQuery::fetchFinished, this, &ResultView::refreshState);
        // A query without a current row is moved to its first record.
        if (query->currentRow() < 0)
            query->first();
    }
    // A new query has already been fitted by the model's reset; fitting again would measure
    // every visible cell a second time on the way to the first rows.
    fitColumns();
    // -1 without a query, so followQueryRow only refreshes the labels and buttons.
    followQueryRow(query ? query->currentRow() : -1);
    refreshState();
}

void ResultView::fitColumns()
{
    // With no columns the flag stays clear, so a later reset that brings columns still fits.
    if (m_columnsFitted || m_model->columnCount() == 0)
        return;
    m_columnsFitted = true;
    // Fitting looks at the rows on screen only, so it costs the same for any size of result.
    DBGrid1->resizeColumnsToContents();
    QHeaderView *titles = DBGrid1->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        titles->resizeSection(c, qBound(40, titles->sectionSize(c), 320));
}

void ResultView::followQueryRow(int row)
{
    // The guard ends the echo: setCurrentIndex fires currentChanged, and onGridRowChanged returns
    // early without calling moveTo.
    if (m_syncing)
        return;
    m_syncing = true;
    // A row the model does not hold yet leaves the grid where it is.
    if (row >= 0 && row < m_model->rowCount()) {
        // The current column is kept; with no current index, column 0 is used.
        const int column = qMax(0, DBGrid1->currentIndex().column());
        const QModelIndex target = m_model->index(row, column);
        if (DBGrid1->currentIndex() != target)
            DBGrid1->setCurrentIndex(target);
        DBGrid1->scrollTo(target);
    }
    m_syncing = false;
    refreshState();
}

void ResultView::onGridRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Leaving a row with unwritten input writes it (the new row, or a refused edit again).
    if (previous.isValid() && previous.row() != current.row() && m_model->hasPendingEdit(previous.row()))
        m_model->submit();
    if (m_syncing || !m_shown || !current.isValid())
        return;
    // Grid rows at or past the query's record count do not move the query.
    if (current.row() < m_shown->recordCount()) {
        m_syncing = true;
        m_shown->moveTo(current.row());
        m_syncing = false;
    }
    refreshState();
}

void ResultView::refreshState()
{
    // Without an active query that has a result set, all four buttons are disabled and both labels
    // read "n/a".
    const bool open = m_shown && m_shown->isActive() && m_shown->hasResultSet();
    const bool hasRows = open && m_shown->recordCount() > 0;
    // First and Preview are disabled at Bof, Next and Last at Eof.
    NavKarteiFirst->setEnabled(hasRows && !m_shown->isBof());
    NavKarteiPreview->setEnabled(hasRows && !m_shown->isBof());
    NavKarteiNext->setEnabled(hasRows && !m_shown->isEof());
    NavKarteiLast->setEnabled(hasRows && !m_shown->isEof());
    // For example, an open empty result shows 0 of 0; a stopped fill of 250 rows shows "250
    // (abgebrochen, unvollständig)".
    const QString number = open ? QString::number(hasRows ? m_shown->recordNumber() : 0) : QStringLiteral("n/a");
    QString count = open ? QString::number(m_shown->recordCount()) : QStringLiteral("n/a");
    // A stopped fill must not pass for the whole result.
    if (open && !m_shown->isComplete())
        count += incompleteSuffix();
    LMDDBInformationLabel1->setText(QStringLiteral("Datensatz\t\t") + number);
    LMDDBInformationLabel2->setText(QStringLiteral("von insgesamt\t\t") + count);
}

QString ResultView::incompleteSuffix()
{
    return QStringLiteral(" (abgebrochen, unvollständig)");
}

bool ResultView::deleteCurrentRecord()
{
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid() || !m_model->isEditable())
        return false;
    // Without prompts nothing is deleted; a declined confirmation also returns false.
    if (!m_prompts || !m_prompts->confirm(QStringLiteral("Bestätigung"), QStringLiteral("Datensatz löschen?")))
        return false;
    return m_model->removeRows(current.row(), 1);
}

bool ResultView::insertRecord()
{
    // The new row is appended; then it becomes current at column 0 and is scrolled into view.
    if (!m_model->insertRows(m_model->rowCount(), 1))
        return false;
    const QModelIndex target = m_model->index(m_model->rowCount() - 1, 0);
    DBGrid1->setCurrentIndex(target);
    DBGrid1->scrollTo(target);
    return true;
}

bool ResultView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Delete acts with any extra modifiers, Insert only with none. Both keys are consumed
        // even when the action fails.
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
            deleteCurrentRecord();
            return true;
        }
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            insertRecord();
            return true;
        }
    }
    // Every other event goes through the base filter unchanged.
    return QWidget::eventFilter(watched, event);
}
