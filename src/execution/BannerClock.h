#pragma once
// The time source a banner measures its minimum and maximum durations against. The program uses
// a steady clock; tests pass one they move by hand.

#include <QElapsedTimer>

class BannerClock
{
public:
    virtual ~BannerClock() = default;
    // Milliseconds since some fixed, unspecified start; never goes backwards.
    virtual qint64 nowMs() const = 0;
};

// Monotonic wall time, unaffected by changes to the system clock.
class SteadyBannerClock : public BannerClock
{
public:
    SteadyBannerClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};
