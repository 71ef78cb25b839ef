#pragma once
// The main window's geometry between runs: where a stored window rectangle lands on today's
// screens, how the splitter panel's bars turn into pixels and back, and when the snippet list's
// width is worth storing. No widgets: screens come in as rectangles.

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace WindowPlacement {

// The window placement as the store holds it (section FrmlSQL).
struct Stored
{
    bool hasRight = false; // a rectangle applies only when "Right" was stored
    QRect rect;            // left, top, right = left + width, bottom = top + height
    bool maximized = false;
};

// Where the window goes: its normal rectangle, and the screen it is maximised on (-1: not).
struct Placement
{
    QRect rect;
    int maximizedOn = -1;

    friend bool operator==(const Placement &, const Placement &) = default;
};

// Moves `rect` back inside `desktop`: by its overshoot past the right or bottom edge, then to
// the left or top edge when it reaches past those. The size never changes.
QRect keepOnDesktop(const QRect &rect, const QRect &desktop);

// Index of the screen nearest to `point` (one that holds it, else the closest edge); -1 for none.
int nearestScreen(const QPoint &point, const QList<QRect> &screens);

// The placement for a stored value; nothing when no "Right" was stored. A maximised window is
// not moved for the desktop's edges; it goes to the screen nearest to the stored centre.
std::optional<Placement> place(const Stored &stored, const QRect &desktop, const QList<QRect> &screens);

// Stored values of a window: its normal rectangle, maximised or not.
Stored fromWindow(const QRect &normalRect, bool maximized);

} // namespace WindowPlacement

namespace SplitBars {

// The splitter panel's three bars: 1 between the columns, 2 across the left and 3 across the
// right column.
constexpr int kCount = 3;
constexpr int kThickness = 3;
inline const QList<int> kDesignPercents{79, 62, 50};
inline const QList<int> kDesignPaneOrder{0, 1, 2, 3};
inline const QList<int> kDesignPaneVisible{1, 1, 1, 1};

// A bar at `percent` of `extent` pixels stands at this pixel (its left or upper edge).
int position(int percent, int extent);
// The whole percentage a bar at `pixel` of `extent` stands at, 0 to 100.
int percentAt(int pixel, int extent);

// Bar percentages read from text such as "79 62 50"; nothing unless three of 0..100.
std::optional<QList<int>> parsePercents(const QString &text);
QString formatList(const QList<int> &values);

} // namespace SplitBars

// The snippet list's width behind its splitter bar: applied when a value was stored, written
// only when one was read or the user pressed the bar during the run.
class ListWidthMemory
{
public:
    static constexpr int kDesignWidth = 205;

    // `stored` is -1 when the store has no value.
    void loaded(int stored);
    // The width to give the list at start.
    int startWidth() const { return m_stored >= 0 ? m_stored : kDesignWidth; }
    void pressed(int width);
    void released(int width);
    std::optional<int> valueToWrite() const;

private:
    int m_stored = -1;
    bool m_pressed = false;
    int m_released = -1;
};
