/*
 * Fills the whole widget with the colour, then draws a raised one-pixel shade frame on its edge
 * and a sunken one a pixel inside it.
 */
#include "BevelPanel.h"

#include <QPainter>
#include <qdrawutil.h>

BevelPanel::BevelPanel(const QColor &fill, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
{
}

void BevelPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_fill);
    qDrawShadePanel(&p, rect(), palette(), false, 1);
    qDrawShadePanel(&p, rect().adjusted(1, 1, -1, -1), palette(), true, 1);
}
