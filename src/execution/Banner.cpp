/*
 * Shows a frameless, always-on-top, non-focusing window that fades in, holds, then fades out and
 * deletes itself. showBanner builds the markup, constructs the banner sized to its document at
 * opacity 0, centres and shows it, records the start time and the cursor, plays the sound and then
 * blocks in runFadeIn's nested event loop. After the fade-in, the check timer calls checkState.
 * The banner fades out after the maximum duration, or after the minimum duration once the user has
 * acted. An action is a key, a left or right click anywhere in the application (seen through an
 * application-wide event filter) or a cursor move of at least MouseTolerance. m_phase gates
 * checkState, and times come from the settings' clock or from a steady clock the banner owns.
 */
#include "Banner.h"

#include "BannerClock.h"
#include "BannerMarkup.h"
#include "BannerPictures.h"
#include "SoundPlayer.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

// The document is laid out between MinContentWidth and MaxContentWidth, with Margin on every side.
constexpr int Margin = 22;
constexpr int CornerRadius = 14;
constexpr int BorderWidth = 2;
constexpr int MinContentWidth = 300;
constexpr int MaxContentWidth = 560;

QPainterPath outline(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, CornerRadius, CornerRadius);
    return path;
}

} // namespace

// The caption is bold, in the outer font (size 18, yellow) under the centred picture; the message
// follows two breaks later at size 14 in white.
QString Banner::messageText(const QString &caption, const QString &message, const QString &pictureName)
{
    return QStringLiteral("<FONT face=\"Arial\" size=\"18\" color=\"clYellow\"><P align=\"center\"><IMG src=\"")
        + pictureName + QStringLiteral("\"><br><br><b>") + caption
        + QStringLiteral("<FONT size=\"14\" color=\"clWhite\"><br><br>") + message + QStringLiteral(" <br><br>");
}

QPointer<Banner> Banner::showBanner(QWidget *owner, const QString &caption, const QString &message,
                                    const QString &pictureName, const QString &soundName, int minMs, int maxMs,
                                    const BannerSettings &settings)
{
    // A QPointer, so both this code and the caller see when the banner is deleted during the
    // fade-in.
    QPointer<Banner> banner =
        new Banner(owner, messageText(caption, message, pictureName), minMs, maxMs, settings);
    banner->placeOnScreen();
    banner->show();
    // Taken before the fade-in, so the fade-in time counts toward the minimum and maximum
    // durations.
    banner->m_shownAt = banner->elapsedMs();
    banner->m_startCursor = QCursor::pos();
    if (settings.sounds)
        settings.sounds->play(soundName.toUpper());
    banner->runFadeIn();
    return banner;
}

// For example, minMs 2000 with maxMs 500 gives m_minMs = m_maxMs = 2000; a negative minMs becomes
// 0.
Banner::Banner(QWidget *owner, const QString &markup, int minMs, int maxMs, const BannerSettings &settings)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_settings(settings)
    , m_markup(markup)
    , m_minMs(qMax(0, minMs))
    , m_maxMs(qMax(qMax(0, minMs), maxMs)) // "at least the minimum" wins over a smaller maximum
{
    setObjectName(QStringLiteral("Banner"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Only a clock created here is deleted by the destructor; a clock from the settings stays with
    // its owner.
    if (!m_settings.clock)
        m_ownClock = new SteadyBannerClock;
    m_clock = m_settings.clock ? m_settings.clock : m_ownClock;
    // At least one step, because fadeSteps divides the fade interval and the opacity steps.
    m_settings.fadeSteps = qMax(1, m_settings.fadeSteps);
    m_settings.checkIntervalMs = qMax(1, m_settings.checkIntervalMs);

    const BannerPictures &pictures = m_settings.pictures ? *m_settings.pictures : BannerPictures::programPictures();
    // IMG names in the markup are resolved through the chosen picture set.
    m_richText = BannerMarkup::toRichText(m_markup, pictures.resolver());
    // The document gets the pictures up front, so painting never waits for a load.
    for (const QString &url : pictures.pictures())
        m_document.addResource(QTextDocument::ImageResource, QUrl(url), QImage(url));
    m_document.setDocumentMargin(0);
    m_document.setHtml(m_richText);
    layoutDocument();
    setOpacity(0);

    m_checkTimer = new QTimer(this);
    m_checkTimer->setInterval(m_settings.checkIntervalMs);
    connect(m_checkTimer, &QTimer::timeout, this, &Banner::checkState);
    m_fadeOutTimer = new QTimer(this);
    // For example, with the defaults: 300 / 15 = a 20 ms step.
    m_fadeOutTimer->setInterval(qMax(1, m_settings.fadeMs / m_settings.fadeSteps));

    // Keys and clicks anywhere in the program count, not only on the banner.
    qApp->installEventFilter(this);
}

Banner::~Banner()
{
    // The banner may be destroyed after the application object is already gone.
    if (qApp)
        qApp->removeEventFilter(this);
    delete m_ownClock;
}

void Banner::layoutDocument()
{
    // The layout is measured at the widest width first, then narrowed to the ideal width clamped
    // to the bounds. An ideal width of 180.2 gives 181, then 300, so the window is 344 wide.
    m_document.setTextWidth(MaxContentWidth);
    const int contentWidth = qBound(MinContentWidth, int(std::ceil(m_document.idealWidth())), MaxContentWidth);
    m_document.setTextWidth(contentWidth);
    setFixedSize(contentWidth + 2 * Margin, int(std::ceil(m_document.size().height())) + 2 * Margin);
}

void Banner::placeOnScreen()
{
    // The owner's screen, else the primary screen; with neither, the banner keeps its position.
    QScreen *screen = parentWidget() ? parentWidget()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Banner::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    // m_opacity keeps the value even where setWindowOpacity has no visible effect.
    setWindowOpacity(opacity);
}

void Banner::runFadeIn()
{
    // 230 / 255, about 0.902.
    const qreal target = Opacity / 255.0;
    if (m_settings.fadeMs > 0) {
        QPointer<Banner> self(this);
        // The nested loop blocks showBanner while events keep being processed. Each step raises
        // the opacity to target × done / fadeSteps.
        QEventLoop loop;
        QTimer step;
        step.setInterval(qMax(1, m_settings.fadeMs / m_settings.fadeSteps));
        int done = 0;
        connect(&step, &QTimer::timeout, &loop, [&] {
            ++done;
            setOpacity(target * done / m_settings.fadeSteps);
            if (done >= m_settings.fadeSteps)
                loop.quit();
        });
        // Whatever runs meanwhile may delete the owner and with it the banner.
        connect(this, &QObject::destroyed, &loop, [&] {
            // The step timer and the loop are locals captured by reference; stopping both here
            // lets exec return before the stack frame's objects are used again.
            step.stop();
            loop.quit();
        });
        step.start();
        loop.exec();
        // If the banner was deleted, none of its members may be touched.
        if (!self)
            return;
    }
    // With fadeMs ≤ 0 the banner jumps straight to the target opacity.
    setOpacity(target);
    m_phase = Phase::Showing;
    // Durations are checked only from here on; before this, checkState would not act anyway.
    m_checkTimer->start();
    Q_EMIT fadedIn();
}

qint64 Banner::elapsedMs() const
{
    return m_clock->nowMs();
}

bool Banner::userMovedMouse() const
{
    const QPoint now = QCursor::pos();
    // A move of 20 pixels or more on either axis counts.
    return qAbs(now.x() - m_startCursor.x()) >= MouseTolerance || qAbs(now.y() - m_startCursor.y()) >= MouseTolerance;
}

void Banner::checkState()
{
    if (m_phase != Phase::Showing)
        return;
    const qint64 shownFor = elapsedMs() - m_shownAt;
    // Latched: the flag stays set even if the cursor returns to where it started.
    if (!m_userActed && userMovedMouse())
        m_userActed = true;
    // With min 1000, max 5000 and a move at 300 ms, the fade-out starts on the first tick at or
    // after 1000 ms; with no action, at or after 5000 ms.
    if (shownFor >= m_maxMs || (shownFor >= m_minMs && m_userActed))
        startFadeOut();
}

void Banner::startFadeOut()
{
    // The phase changes first, so checkState ignores any later ticks. checkState calls
    // startFadeOut only while the phase is Showing, so the step lambda is connected once.
    m_phase = Phase::FadingOut;
    m_checkTimer->stop();
    Q_EMIT fadeOutStarted();
    // The opacity steps down from the fade-in target, for example 0.902 / 15 ≈ 0.06 per tick.
    const qreal stepSize = (Opacity / 255.0) / m_settings.fadeSteps;
    connect(m_fadeOutTimer, &QTimer::timeout, this, [this, stepSize] {
        const qreal next = m_opacity - stepSize;
        // The threshold absorbs floating-point residue, so the last step goes to exactly 0.
        if (next > 0.001) {
            setOpacity(next);
            return;
        }
        m_fadeOutTimer->stop();
        setOpacity(0);
        hide();
        // After the deletion, the QPointer from showBanner turns null.
        deleteLater();
    });
    m_fadeOutTimer->start();
}

bool Banner::eventFilter(QObject *watched, QEvent *event)
{
    // Activity is only noted; the event is never consumed and reaches its receiver unchanged.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride: // a key that triggers a shortcut never arrives as KeyPress
        m_userActed = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease: {
        // Other buttons, such as the middle button, do not count.
        const auto button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton)
            m_userActed = true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The area is inset by half the border width, so the 2-pixel pen stroke lies fully inside the
    // widget.
    const QRectF area = QRectF(rect()).adjusted(BorderWidth / 2.0, BorderWidth / 2.0, -BorderWidth / 2.0,
                                                -BorderWidth / 2.0);
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, gradientTop());
    gradient.setColorAt(1, gradientBottom());
    // The corners outside the mask show the border colour rather than the desktop's black.
    painter.fillRect(rect(), borderColour());
    painter.setPen(QPen(borderColour(), BorderWidth));
    painter.setBrush(gradient);
    painter.drawPath(outline(area));
    // Same offset as the 2 × Margin that layoutDocument added to the size.
    painter.translate(Margin, Margin);
    m_document.drawContents(&painter);
}

void Banner::resizeEvent(QResizeEvent *event)
{
    // The mask follows the full rounded outline and is rebuilt on every resize, including the one
    // caused by setFixedSize.
    QWidget::resizeEvent(event);
    // Rounded corners without relying on a compositor for transparency.
    setMask(QRegion(outline(QRectF(rect())).toFillPolygon().toPolygon()));
}
