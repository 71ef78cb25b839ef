#pragma once
// The window's status bar AdvOfficeStatusBar1: five panels (markup text, progress, version
// markup, clock, date), in the light panel look of the window.

#include <QDateTime>
#include <QStatusBar>

#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

class OfficeStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit OfficeStatusBar(QWidget *parent = nullptr);

    static constexpr int kPanelCount = 5;

    // Sets a markup panel's text (panels 0 and 2 render their small HTML subset).
    void setPanelText(int index, const QString &markup);
    QString panelText(int index) const;

    // The text a panel shows right now, without markup (clock and date panels included).
    QString panelPlainText(int index) const;

    // The clock panels 3 and 4 read; empty: the system clock. They follow it once a second.
    void setClock(std::function<QDateTime()> clock);
    void updateClock();
    QTimer *clockTimer() const { return m_clock; }

private:
    std::function<QDateTime()> m_now;

    QLabel *m_panels[kPanelCount] = {};
    QProgressBar *m_progress = nullptr;
    QTimer *m_clock = nullptr;
    QString m_markup[kPanelCount];
};
