#pragma once
// The window's status bar AdvOfficeStatusBar1: five panels (markup text, progress, version
// markup, clock, date), in the light panel look of the window.

#include <QStatusBar>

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

private:
    void updateClock();

    QLabel *m_panels[kPanelCount] = {};
    QProgressBar *m_progress = nullptr;
    QTimer *m_clock = nullptr;
    QString m_markup[kPanelCount];
};
