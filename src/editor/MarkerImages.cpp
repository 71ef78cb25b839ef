/*
 * Paints the gutter pictures at run time with QPainter onto 16 x 16 transparent pixmaps: two
 * shaded balls, a flag, an arrow and a bookmark ribbon. Each call builds new pixmaps.
 */
#include "MarkerImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap blank()
{
    // Every picture starts from this transparent square, so only the painted shape shows over the
    // gutter.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap ball(const QColor &colour)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient centre sits up and to the left of the ball's middle, so each ball is lit from
    // the upper left: light at the centre, full colour at the rim.
    QRadialGradient g(QPointF(6, 6), 8);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.setPen(colour.darker(160));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return pm;
}

QPixmap flag()
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.drawLine(QPointF(4, 2), QPointF(4, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x60, 0xD0));
    // The flag's triangle starts one pixel right of the pole, so the pole line stays visible.
    p.drawPolygon(QPolygonF({QPointF(5, 2), QPointF(14, 5), QPointF(5, 9)}));
    return pm;
}

QPixmap arrow()
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x80, 0x50, 0x00));
    p.setBrush(QColor(0xFF, 0xC8, 0x20));
    p.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(8.5, 5.5), QPointF(8.5, 1.5), QPointF(14.5, 8),
                             QPointF(8.5, 14.5), QPointF(8.5, 10.5), QPointF(1.5, 10.5)}));
    return pm;
}

} // namespace

namespace MarkerImages {

QList<QPixmap> ImageList1()
{
    // The order fixes the indexes: 0 red ball, 1 green ball, 2 flag, 3 arrow (the picture the
    // marker command uses).
    return {ball(QColor(0xD0, 0x20, 0x20)), ball(QColor(0x20, 0xA0, 0x20)), flag(), arrow()};
}

QPixmap bookmark()
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A ribbon outline: down both sides, then up to a notch at (8, 10.5) and back down, giving the
    // forked lower edge.
    path.moveTo(4, 1.5);
    path.lineTo(12, 1.5);
    path.lineTo(12, 14.5);
    path.lineTo(8, 10.5);
    path.lineTo(4, 14.5);
    path.closeSubpath();
    p.setPen(QColor(0x00, 0x2D, 0x96));
    p.setBrush(QColor(0x3C, 0x7C, 0xE0));
    p.drawPath(path);
    return pm;
}

} // namespace MarkerImages
