/*
 * Gives the window's horizontal splitter its object names, its 10-pixel bar and a custom handle.
 * ListSplitterHandle paints the bar and, on a left-button press or release, emits the splitter's
 * barPressed or barReleased signal with the list's current width. A connected slot can use these
 * signals to store the width only after the user moved the bar. setListWidth hands the rest of the
 * current total to the second widget, so the sum of both sizes is kept.
 */
#include "ListSplitter.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

ListSplitter::ListSplitter(QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("AdvSplitter1"));
    // The bar is wider than a default handle, which leaves room for the gradient and the dotted
    // grip.
    setHandleWidth(10);
    // Neither the list nor the editor can be dragged down to zero width.
    setChildrenCollapsible(false);
}

int ListSplitter::listWidth() const
{
    const QList<int> s = sizes();
    // Before any widget is added there are no sizes, so 0 is returned instead of reading an empty
    // list.
    return s.isEmpty() ? 0 : s.first();
}

void ListSplitter::setListWidth(int width)
{
    QList<int> s = sizes();
    // With fewer than two widgets there is no second size to balance, so the call does nothing.
    if (s.size() < 2)
        return;
    const int total = s.at(0) + s.at(1);
    // Before the first layout the sizes are still zero: the rest goes to the editor then.
    s[0] = width;
    // For example, sizes 250 and 550 with width 300 become 300 and 500. The qMax keeps the editor
    // at 1 pixel or more when the width eats up the whole total.
    s[1] = qMax(1, total - width);
    setSizes(s);
}

QSplitterHandle *ListSplitter::createHandle()
{
    // QSplitter calls this for every handle it makes, so each bar of this splitter is a
    // ListSplitterHandle.
    return new ListSplitterHandle(orientation(), this);
}

ListSplitterHandle::ListSplitterHandle(Qt::Orientation orientation, ListSplitter *parent)
    : QSplitterHandle(orientation, parent)
    , m_splitter(parent)
{
    setObjectName(QStringLiteral("AdvSplitter1Bar"));
}

// The fill runs left to right across the bar. The right end turns darker while the mouse is over
// the bar.
void ListSplitterHandle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient fill(rect().topLeft(), rect().topRight());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, m_hot ? QColor(Qt::gray) : QColor(0xC0, 0xC0, 0xC0));
    p.fillRect(rect(), fill);
    // The dotted grip in the middle of the bar.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x60, 0x60, 0x60));
    // Nine 2×2 dots, 4 pixels apart, are centred on the bar: offsets −16 to +16 from the middle.
    const int x = width() / 2 - 1;
    const int middle = height() / 2;
    for (int i = -4; i <= 4; ++i)
        p.drawRect(x, middle + i * 4, 2, 2);
}

void ListSplitterHandle::enterEvent(QEnterEvent *event)
{
    m_hot = true;
    update();
    QSplitterHandle::enterEvent(event);
}

void ListSplitterHandle::leaveEvent(QEvent *event)
{
    m_hot = false;
    update();
    QSplitterHandle::leaveEvent(event);
}

void ListSplitterHandle::mousePressEvent(QMouseEvent *event)
{
    // The base class runs first and starts the drag, so the reported width is the one at the
    // moment of pressing.
    QSplitterHandle::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT m_splitter->barPressed(m_splitter->listWidth());
}

void ListSplitterHandle::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class finishes the move first, so barReleased reports the width the drag ended at.
    QSplitterHandle::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT m_splitter->barReleased(m_splitter->listWidth());
}
