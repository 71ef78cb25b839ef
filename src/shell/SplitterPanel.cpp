/*
 * Lays out four panes and three bars by hand, with no layout manager. relayout computes every
 * geometry from each bar's position. A position is the bar's dragged pixel while one is held, else
 * SplitBars::position of the bar's percentage and the panel's extent, clamped into the panel. A
 * SplitterPanelBar records where it was grabbed, and turns mouse moves into dragBar calls on its
 * panel. dragBar stores both the percentage reached and the exact pixel, until a resize or
 * setBarPercents drops the pixels again.
 */
#include "SplitterPanel.h"

#include "WindowPlacement.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

SplitterPanel::SplitterPanel(QWidget *parent)
    : QWidget(parent)
    , m_percents(SplitBars::kDesignPercents)
    , m_oldPercents(SplitBars::kDesignPercents)
    , m_draggedPixel(SplitBars::kCount, -1)
{
    setObjectName(QStringLiteral("LMDSplitterPanel1"));
    // Each pane gets a margin-free, spacing-free vertical layout, so a widget given to
    // setPaneWidget fills the whole pane.
    for (int i = 0; i < kPaneCount; ++i) {
        m_panes[i] = new QWidget(this);
        m_panes[i]->setObjectName(QStringLiteral("LMDSplitterPanel1Pane%1").arg(i + 1));
        auto *layout = new QVBoxLayout(m_panes[i]);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Bar 1 is a vertical strip dividing the width; bars 2 and 3 are horizontal strips across the
    // left and right columns.
    m_bars[0] = new SplitterPanelBar(this, 1, Qt::Vertical);
    m_bars[1] = new SplitterPanelBar(this, 2, Qt::Horizontal);
    m_bars[2] = new SplitterPanelBar(this, 3, Qt::Horizontal);
    relayout();
}

QWidget *SplitterPanel::pane(int number) const
{
    // Panes are numbered from 1; 0 or any number above kPaneCount gives null.
    return number >= 1 && number <= kPaneCount ? m_panes[number - 1] : nullptr;
}

void SplitterPanel::setPaneWidget(int number, QWidget *widget)
{
    if (QWidget *p = pane(number))
        p->layout()->addWidget(widget);
}

int SplitterPanel::barPercent(int bar) const
{
    // QList::value returns 0 for an index out of range, so an unknown bar reads as 0 %.
    return m_percents.value(bar - 1);
}

QList<int> SplitterPanel::barPercents() const
{
    return m_percents;
}

void SplitterPanel::setBarPercents(const QList<int> &percents, const QList<int> &oldPercents)
{
    // A list of the wrong length is ignored, and the current value stays. Each of the two lists is
    // checked on its own.
    if (percents.size() == SplitBars::kCount)
        m_percents = percents;
    if (oldPercents.size() == SplitBars::kCount)
        m_oldPercents = oldPercents;
    // Drag pixels are cleared, so the new percentages take effect at once instead of being hidden
    // by an earlier drag.
    m_draggedPixel.fill(-1);
    relayout();
}

SplitterPanelBar *SplitterPanel::bar(int number) const
{
    return number >= 1 && number <= SplitBars::kCount ? m_bars[number - 1] : nullptr;
}

// Bar 1 divides the width; bars 2 and 3 the height.
int SplitterPanel::extentFor(int bar) const
{
    return bar == 1 ? width() : height();
}

int SplitterPanel::barPosition(int bar) const
{
    const int extent = extentFor(bar);
    const int dragged = m_draggedPixel.value(bar - 1, -1);
    // The dragged pixel wins while one is stored; -1 means "none".
    const int pixel = dragged >= 0 ? dragged : SplitBars::position(barPercent(bar), extent);
    // The upper limit keeps the whole bar inside the panel; if the panel is thinner than a bar,
    // both limits are 0.
    return qBound(0, pixel, qMax(0, extent - SplitBars::kThickness));
}

void SplitterPanel::dragBar(int bar, int pixel)
{
    if (bar < 1 || bar > SplitBars::kCount)
        return;
    const int extent = extentFor(bar);
    // The pixel is clamped before the percentage is taken, so a drag past the edge stores the
    // percentage of the last allowed pixel.
    pixel = qBound(0, pixel, qMax(0, extent - SplitBars::kThickness));
    m_percents[bar - 1] = SplitBars::percentAt(pixel, extent);
    // The exact pixel is kept, so the bar follows the mouse smoothly instead of jumping to the
    // whole-percentage position.
    m_draggedPixel[bar - 1] = pixel;
    relayout();
    Q_EMIT splitChanged(bar);
}

void SplitterPanel::resizeEvent(QResizeEvent *event)
{
    // Each bar goes back to its percentage of the new size.
    m_draggedPixel.fill(-1);
    // Done before the base class handles the event, so the panes already have their new geometry
    // by then.
    relayout();
    QWidget::resizeEvent(event);
}

void SplitterPanel::relayout()
{
    const int t = SplitBars::kThickness;
    const int w = width();
    const int h = height();
    const int x = barPosition(1);
    const int yLeft = barPosition(2);
    const int yRight = barPosition(3);
    // For example, with width 400, height 300, bar 1 at x = 100, bar 2 at y = 150 and a thickness
    // of 3, the right column starts at 103 and is 297 wide. Pane 4 then starts at y = 153 and is
    // 147 high.
    const int rightLeft = x + t;
    const int rightWidth = qMax(0, w - rightLeft);

    m_bars[0]->setGeometry(x, 0, t, h);
    m_bars[1]->setGeometry(0, yLeft, x, t);
    m_bars[2]->setGeometry(rightLeft, yRight, rightWidth, t);
    m_panes[0]->setGeometry(0, 0, x, yLeft);
    // The qMax guards keep heights and widths from going negative when a bar sits near the far
    // edge.
    m_panes[3]->setGeometry(0, yLeft + t, x, qMax(0, h - yLeft - t));
    m_panes[1]->setGeometry(rightLeft, 0, rightWidth, yRight);
    m_panes[2]->setGeometry(rightLeft, yRight + t, rightWidth, qMax(0, h - yRight - t));
}

SplitterPanelBar::SplitterPanelBar(SplitterPanel *panel, int number, Qt::Orientation orientation)
    : QWidget(panel)
    , m_panel(panel)
    , m_number(number)
    , m_orientation(orientation)
{
    setObjectName(QStringLiteral("LMDSplitterPanel1Bar%1").arg(number));
    // A vertical bar is dragged sideways, so it shows the horizontal-split cursor; horizontal bars
    // show the vertical one.
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void SplitterPanelBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
}

void SplitterPanelBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // The grab point inside the bar is measured along the axis the bar moves on.
    m_grabOffset = m_orientation == Qt::Vertical ? at.x() : at.y();
    // The panel's percentages are saved as they were before this drag, which oldBarPercents then
    // reports.
    m_panel->m_oldPercents = m_panel->m_percents;
}

void SplitterPanelBar::mouseMoveEvent(QMouseEvent *event)
{
    // Without a recorded grab, moves are ignored; this covers hovering and drags begun with
    // another button.
    if (m_grabOffset < 0)
        return;
    const QPoint inPanel = mapToParent(event->position().toPoint());
    // The move is mapped into panel coordinates, and the grab offset is subtracted, so the bar
    // keeps the same point under the mouse. For example, grabbed 1 pixel in with the mouse at
    // panel x 201, the bar's edge goes to 200.
    m_panel->dragBar(m_number, (m_orientation == Qt::Vertical ? inPanel.x() : inPanel.y()) - m_grabOffset);
}

void SplitterPanelBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_grabOffset >= 0 && event->button() == Qt::LeftButton) {
        // The release position is applied as a last move, so the bar ends exactly where the button
        // was let go.
        mouseMoveEvent(event);
        m_grabOffset = -1;
    }
}
