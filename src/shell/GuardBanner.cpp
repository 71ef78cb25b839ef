#include "GuardBanner.h"

#include "BannerMarkup.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int RollMs = 400;
constexpr int MarginX = 36;
constexpr int MarginY = 22;
constexpr int MinimumWidth = 360;
const QColor GradientTop(255, 0, 0);
const QColor GradientBottom(128, 0, 0);

} // namespace

GuardBanner::GuardBanner(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_label(new QLabel(this))
    , m_roll(new QVariantAnimation(this))
    , m_maximumTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("GuardBanner"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose); // the banner destroys itself once its messages are shown
    setWindowOpacity(Opacity);

    m_label->setObjectName(QStringLiteral("GuardBannerText"));
    m_label->setTextFormat(Qt::RichText);
    m_label->setAlignment(Qt::AlignCenter);

    m_roll->setDuration(RollMs);
    connect(m_roll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setRolledFraction(value.toDouble()); });
    connect(m_roll, &QVariantAnimation::finished, this, [this] {
        if (!m_rollingOut) {
            QTimer::singleShot(m_minimumMs, this, [this] { m_dismissable = true; });
            m_maximumTimer->start(m_maximumMs);
            return;
        }
        m_rollingOut = false;
        hide();
        m_label->clear();
        if (m_pending.isEmpty())
            close();
        else
            showNext();
    });

    m_maximumTimer->setSingleShot(true);
    connect(m_maximumTimer, &QTimer::timeout, this, &GuardBanner::rollOut);
    qApp->installEventFilter(this);
}

GuardBanner::~GuardBanner() = default;

void GuardBanner::setDurations(int minimumMs, int maximumMs)
{
    m_minimumMs = qMax(0, minimumMs);
    m_maximumMs = qMax(m_minimumMs, maximumMs);
}

void GuardBanner::showMessage(const QString &markup)
{
    m_pending.append(markup);
    if (!isVisible())
        showNext();
}

QString GuardBanner::currentText() const
{
    return m_label->text();
}

bool GuardBanner::isRolling() const
{
    return m_roll->state() == QAbstractAnimation::Running;
}

void GuardBanner::showNext()
{
    const auto pictures = BannerMarkup::resolverFor({{QStringLiteral("STOP"), QStringLiteral(":/feedback/pictures/STOP.jpg")}});
    m_label->setText(BannerMarkup::toRichText(m_pending.takeFirst(), pictures));
    m_dismissable = false;
    // The text keeps its place at full size; rolling only changes how much of the window shows.
    const QSize text = m_label->sizeHint();
    m_fullSize = QSize(qMax(MinimumWidth, text.width() + 2 * MarginX), text.height() + 2 * MarginY);
    m_label->setGeometry(QRect(QPoint((m_fullSize.width() - text.width()) / 2, MarginY), text));
    setRolledFraction(0.0);
    centreOnScreen();
    show();
    m_roll->stop();
    m_roll->setStartValue(0.0);
    m_roll->setEndValue(1.0);
    m_roll->start();
}

void GuardBanner::rollOut()
{
    if (m_rollingOut || !isVisible())
        return;
    m_maximumTimer->stop();
    m_rollingOut = true;
    m_roll->stop();
    m_roll->setStartValue(1.0);
    m_roll->setEndValue(0.0);
    m_roll->start();
}

// Rolling is the window growing down from its top edge, like a blind, over the fixed content.
void GuardBanner::setRolledFraction(double fraction)
{
    m_rolledFraction = qBound(0.0, fraction, 1.0);
    const int visibleHeight = qMax(1, qRound(m_fullSize.height() * m_rolledFraction));
    resize(m_fullSize.width(), visibleHeight);
}

void GuardBanner::centreOnScreen()
{
    // No window of the program exists yet to centre on, so the screen is the reference.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(0, 0), m_fullSize);
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void GuardBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient spans the full height, so the colours do not shift while the banner rolls.
    QLinearGradient gradient(0, 0, 0, m_fullSize.height());
    gradient.setColorAt(0.0, GradientTop);
    gradient.setColorAt(1.0, GradientBottom);
    painter.fillRect(rect(), gradient);
}

// Once the minimum time is over, a key or a mouse click anywhere in the program dismisses it.
bool GuardBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (m_dismissable && !m_rollingOut) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            rollOut();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
