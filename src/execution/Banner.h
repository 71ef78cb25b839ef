#pragma once
// The transient banner that MeldungEinblenden shows: a rounded red window with a picture, a
// caption and a message, centred on the screen. It fades in while its caller waits, stays at
// least the minimum duration, leaves on the user's first key, click or mouse move after that,
// at the latest after the maximum duration, and deletes itself once faded out.

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>

class BannerClock;
class BannerPictures;
class SoundPlayer;
class QTimer;

// What a banner needs from its surroundings; every member may stay at its default.
struct BannerSettings
{
    SoundPlayer *sounds = nullptr;           // nobody to play to: no sound
    const BannerPictures *pictures = nullptr; // null: the program's pictures
    const BannerClock *clock = nullptr;       // null: a steady clock of the banner's own
    int fadeMs = 300;                         // length of the fade in and of the fade out
    int fadeSteps = 15;
    int checkIntervalMs = 100;                // how often activity and durations are checked
};

class Banner : public QWidget
{
    Q_OBJECT

public:
    enum class Phase { FadingIn, Showing, FadingOut };

    static constexpr int Opacity = 230; // of 255
    static constexpr int MouseTolerance = 20; // pixels in x or y
    static QColor borderColour() { return QColor(128, 0, 0); }
    static QColor gradientTop() { return QColor(255, 0, 0); }
    static QColor gradientBottom() { return QColor(128, 0, 0); }

    // The banner's markup, built from its pieces exactly as the banner component expects it.
    static QString messageText(const QString &caption, const QString &message, const QString &pictureName);

    // Shows one banner owned by `owner` and returns once it has faded in (events are processed
    // meanwhile). The sound `soundName`, in upper case, starts as the fade-in starts. The answer
    // turns null when the banner has gone.
    static QPointer<Banner> showBanner(QWidget *owner, const QString &caption, const QString &message,
                                       const QString &pictureName, const QString &soundName, int minMs,
                                       int maxMs, const BannerSettings &settings = {});

    ~Banner() override;

    Phase phase() const { return m_phase; }
    // The banner's opacity now, 0 … 1 (kept here too: not every window system supports it).
    qreal opacity() const { return m_opacity; }
    QString markup() const { return m_markup; }
    QString richText() const { return m_richText; }
    // Where the mouse was when the banner appeared (global coordinates).
    QPoint startCursor() const { return m_startCursor; }
    int minimumMs() const { return m_minMs; }
    int maximumMs() const { return m_maxMs; }

Q_SIGNALS:
    void fadedIn();
    void fadeOutStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Banner(QWidget *owner, const QString &markup, int minMs, int maxMs, const BannerSettings &settings);

    void layoutDocument();
    void placeOnScreen();
    void setOpacity(qreal opacity);
    void runFadeIn();
    void checkState();
    void startFadeOut();
    bool userMovedMouse() const;
    qint64 elapsedMs() const;

    BannerSettings m_settings;
    const BannerClock *m_clock = nullptr;
    BannerClock *m_ownClock = nullptr;
    QString m_markup;
    QString m_richText;
    QTextDocument m_document;
    int m_minMs = 0;
    int m_maxMs = 0;
    qint64 m_shownAt = 0;
    QPoint m_startCursor;
    bool m_userActed = false;
    Phase m_phase = Phase::FadingIn;
    qreal m_opacity = 0;
    QTimer *m_checkTimer = nullptr;
    QTimer *m_fadeOutTimer = nullptr;
};
