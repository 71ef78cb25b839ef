#pragma once
// A panel filled with one colour inside a raised outer and a lowered inner bevel (Panel1).

#include <QColor>
#include <QWidget>

class BevelPanel : public QWidget
{
    Q_OBJECT

public:
    BevelPanel(const QColor &fill, QWidget *parent = nullptr);

    // The room inside both bevels.
    static constexpr int kBevelWidth = 2;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};
