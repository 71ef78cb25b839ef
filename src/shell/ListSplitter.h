#pragma once
// The splitter bar AdvSplitter1 between the snippet list and the editor: a 10-pixel bar, white
// to silver (white to grey under the mouse) with a dotted grip, that reports when the user
// presses and releases it, so the list's width is stored only when the user touched it.

#include <QSplitter>
#include <QSplitterHandle>

class ListSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit ListSplitter(QWidget *parent = nullptr);

    // Width of the first widget (the list).
    int listWidth() const;
    void setListWidth(int width);

Q_SIGNALS:
    void barPressed(int listWidth);
    void barReleased(int listWidth);

protected:
    QSplitterHandle *createHandle() override;
};

class ListSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    ListSplitterHandle(Qt::Orientation orientation, ListSplitter *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ListSplitter *m_splitter;
    bool m_hot = false;
};
