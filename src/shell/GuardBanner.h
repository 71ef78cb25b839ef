#pragma once
// The transient banner of a refused start: a borderless, always-on-top window on a red-to-maroon
// gradient that rolls in, shows its messages one after another, rolls out and deletes itself.

#include <QStringList>
#include <QWidget>

class QLabel;
class QTimer;
class QVariantAnimation;

class GuardBanner : public QWidget
{
    Q_OBJECT

public:
    explicit GuardBanner(QWidget *parent = nullptr);
    ~GuardBanner() override;

    // Queues a message in the banner markup; the first one rolls in at once, the next ones
    // follow when the one before has rolled out. Messages are never stacked.
    void showMessage(const QString &markup);

    // How long one message stays: it may be dismissed after the minimum, and goes at the maximum.
    int minimumDuration() const { return m_minimumMs; }
    int maximumDuration() const { return m_maximumMs; }
    void setDurations(int minimumMs, int maximumMs);

    // The rich text of the message on show (empty between messages).
    QString currentText() const;
    // True while the roll-in or roll-out animation runs.
    bool isRolling() const;
    // How much of the banner has rolled in: 0 (nothing) to 1 (whole).
    double rolledFraction() const { return m_rolledFraction; }
    // The banner's size once fully rolled in.
    QSize fullSize() const { return m_fullSize; }

    static constexpr double Opacity = 230.0 / 255.0;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNext();
    void rollOut();
    void setRolledFraction(double fraction);
    void centreOnScreen();

    QLabel *m_label = nullptr;
    QVariantAnimation *m_roll = nullptr;
    QTimer *m_maximumTimer = nullptr;
    QStringList m_pending;
    QSize m_fullSize;
    double m_rolledFraction = 0.0;
    int m_minimumMs = 4000;
    int m_maximumMs = 10000;
    bool m_dismissable = false;
    bool m_rollingOut = false;
};
