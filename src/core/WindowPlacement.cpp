/*
 * Works out where a stored main window lands on today's screens, turns the splitter bars'
 * percentages into pixels and back, and decides whether the snippet list's width gets written.
 * place is the entry for the window: a normal window is pushed back inside the whole desktop by
 * keepOnDesktop, a maximised one is tied to the screen that nearestScreen finds for its stored
 * centre. SplitBars is pure arithmetic on numbers. ListWidthMemory keeps state that loaded,
 * pressed and released fill in and valueToWrite reads at the end.
 */
#include "WindowPlacement.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>

namespace WindowPlacement {

QRect keepOnDesktop(const QRect &rect, const QRect &desktop)
{
    QRect r = rect;
    // QRect::right() is one less than left + width; the edges here are the exclusive ones.
    const int overRight = (r.x() + r.width()) - (desktop.x() + desktop.width());
    if (overRight > 0)
        r.moveLeft(r.x() - overRight);
    const int overBottom = (r.y() + r.height()) - (desktop.y() + desktop.height());
    if (overBottom > 0)
        r.moveTop(r.y() - overBottom);
    if (r.x() < desktop.x())
        r.moveLeft(desktop.x());
    if (r.y() < desktop.y())
        r.moveTop(desktop.y());
    return r;
}

int nearestScreen(const QPoint &point, const QList<QRect> &screens)
{
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect &s = screens.at(i);
        // dx and dy are the gaps to the screen's edges, 0 inside on that axis. Example: point x
        // 2000 against right() 1919 gives dx 81. Squaring in qint64 keeps large gaps from
        // overflowing, and the strict < below gives a tie to the lower index.
        const qint64 dx = point.x() < s.left() ? s.left() - point.x() : point.x() > s.right() ? point.x() - s.right() : 0;
        const qint64 dy = point.y() < s.top() ? s.top() - point.y() : point.y() > s.bottom() ? point.y() - s.bottom() : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

std::optional<Placement> place(const Stored &stored, const QRect &desktop, const QList<QRect> &screens)
{
    if (!stored.hasRight)
        return std::nullopt;
    Placement placement;
    if (!stored.maximized) {
        placement.rect = keepOnDesktop(stored.rect, desktop);
        return placement;
    }
    // With no screens this is -1 and the stored rectangle is kept as it is.
    placement.maximizedOn = nearestScreen(stored.rect.center(), screens);
    placement.rect = stored.rect;
    // The window must stand on its screen to be maximised there; one already on it stays put.
    if (placement.maximizedOn >= 0 && !screens.at(placement.maximizedOn).contains(stored.rect.center()))
        placement.rect = keepOnDesktop(stored.rect, screens.at(placement.maximizedOn));
    return placement;
}

Stored fromWindow(const QRect &normalRect, bool maximized)
{
    return Stored{true, normalRect, maximized};
}

} // namespace WindowPlacement

namespace SplitBars {

int position(int percent, int extent)
{
    // Example: 79% of 1000 pixels gives 790. A fraction rounds to the nearest pixel, with halves
    // going away from zero.
    return int(std::lround(double(extent) * percent / 100.0));
}

int percentAt(int pixel, int extent)
{
    if (extent <= 0)
        return 0;
    // An extent of 0 or less gives 0. A pixel past the extent clamps to 100. Example: 333 of 1000
    // gives 33.
    return qBound(0, int(std::lround(100.0 * pixel / extent)), 100);
}

std::optional<QList<int>> parsePercents(const QString &text)
{
    // Runs of spaces are skipped, so "79  62 50" parses. Exactly kCount whole numbers are needed.
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != kCount)
        return std::nullopt;
    QList<int> percents;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 100)
            return std::nullopt;
        percents << value;
    }
    return percents;
}

QString formatList(const QList<int> &values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(u' ');
}

} // namespace SplitBars

void ListWidthMemory::loaded(int stored)
{
    // Any negative value is normalised to -1, meaning "nothing stored".
    m_stored = stored >= 0 ? stored : -1;
}

void ListWidthMemory::pressed(int width)
{
    m_pressed = true;
    // The press width also counts as the release width, so a press that never sees a release still
    // writes it.
    m_released = width;
}

void ListWidthMemory::released(int width)
{
    // A release without an earlier press is ignored.
    if (m_pressed)
        m_released = width;
}

std::optional<int> ListWidthMemory::valueToWrite() const
{
    // A press during the run wins over the loaded value. With neither, nothing is written.
    if (m_pressed)
        return m_released;
    if (m_stored >= 0)
        return m_stored;
    return std::nullopt;
}
