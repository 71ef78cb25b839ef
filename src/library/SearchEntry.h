#pragma once
// The full-text search entry Edit_Suchbegriff: a line edit that reports released keys and
// double-clicks, which the window turns into searches.

#include <QLineEdit>

class SearchEntry : public QLineEdit
{
    Q_OBJECT

public:
    explicit SearchEntry(QWidget *parent = nullptr);

Q_SIGNALS:
    void keyReleased(int key);
    void doubleClicked();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
