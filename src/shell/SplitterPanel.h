#pragma once
// The splitter panel LMDSplitterPanel1: four panes and three draggable bars, each bar held as a
// whole percentage of the panel's width or height. Bar 1 divides the left column (panes 1 and 4)
// from the right one (panes 2 and 3); bar 2 crosses the left, bar 3 the right column.

#include <QList>
#include <QWidget>

class SplitterPanelBar;

class SplitterPanel : public QWidget
{
    Q_OBJECT

public:
    explicit SplitterPanel(QWidget *parent = nullptr);

    static constexpr int kPaneCount = 4;

    // Pane 1 upper left, 2 upper right, 3 lower right, 4 lower left; `widget` fills the pane.
    QWidget *pane(int number) const;
    void setPaneWidget(int number, QWidget *widget);

    // Bars are counted from 1, as the panes are.
    int barPercent(int bar) const;
    QList<int> barPercents() const;
    // The percentages before the last drag began.
    QList<int> oldBarPercents() const { return m_oldPercents; }
    void setBarPercents(const QList<int> &percents, const QList<int> &oldPercents);
    // The bar's left or upper edge in the panel's pixels.
    int barPosition(int bar) const;
    SplitterPanelBar *bar(int number) const;

    // Drags bar `bar` so its edge stands at `pixel` (panel coordinates): the panes follow and the
    // bar holds the whole percentage it reached.
    void dragBar(int bar, int pixel);

Q_SIGNALS:
    // After a bar was dragged (LMDSplitterPanel1SplitChange).
    void splitChanged(int bar);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class SplitterPanelBar;
    int extentFor(int bar) const;
    void relayout();

    QWidget *m_panes[kPaneCount] = {};
    SplitterPanelBar *m_bars[3] = {};
    QList<int> m_percents;
    QList<int> m_oldPercents;
    // A dragged bar stays at its pixel until the next resize puts it back on its percentage.
    QList<int> m_draggedPixel;
};

// One 3-pixel bar of the panel; pressing and moving it drags it.
class SplitterPanelBar : public QWidget
{
    Q_OBJECT

public:
    SplitterPanelBar(SplitterPanel *panel, int number, Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SplitterPanel *m_panel;
    int m_number;
    Qt::Orientation m_orientation;
    int m_grabOffset = -1; // where in the bar it was grabbed; -1 while not pressed
};
