// The banner of MeldungEinblenden: its text, picture, sound, fade-in and how long it stays.

#include "Banner.h"
#include "BannerClock.h"
#include "BannerPictures.h"
#include "SoundRecorder.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QtTest>

// How long a test waits at most for a banner to fade out and go: a bound on waiting on a busy
// machine, not a measurement (the banner's durations run on the test's own clock).
constexpr int kFadeOutWaitMs = 10000;

namespace {

// A clock the test moves by hand, so "before the minimum" never depends on machine speed.
class ManualClock : public BannerClock
{
public:
    // The clock starts at 1000, the same time showPostErrorBanner sets. Tests move time by
    // assigning to now directly, and the banner reads nowMs on each of its checks.
    qint64 now = 1000;
    qint64 nowMs() const override { return now; }
};

// urlFor returns this resource URL for every spelling of "Stop" in pictureLookup_data. A name it
// does not know gives an empty string instead.
const QString StopUrl = QStringLiteral(":/feedback/pictures/STOP.jpg");

// Returns the first top-level widget that is a Banner, or nullptr when none is shown. The sound
// hook needs this because it runs inside showBanner, before showBanner has returned a pointer.
Banner *findBanner()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *banner = qobject_cast<Banner *>(widget))
            return banner;
    }
    return nullptr;
}

} // namespace

class TestBanner : public QObject
{
    Q_OBJECT

private:
    // init creates the owner and cleanup deletes it, so each test's banner gets a fresh owner that
    // is already shown. ownerDeletedDuringFadeIn deletes it early and sets it to null, which turns
    // cleanup's delete into a no-op.
    QWidget *m_owner = nullptr;
    SoundRecorder m_sounds;
    ManualClock m_clock;

    // Short timings: a 40 ms fade in 4 steps and a check every 20 ms. With these, the 150 ms wait
    // in verifyStays spans several checks. The recorder and the manual clock stand in for real
    // sound and real time.
    BannerSettings settings()
    {
        BannerSettings quick;
        quick.sounds = &m_sounds;
        quick.clock = &m_clock;
        quick.fadeMs = 40;
        quick.fadeSteps = 4;
        quick.checkIntervalMs = 20;
        return quick;
    }

    // The post-error banner, appearing at clock time 1000.
    QPointer<Banner> showPostErrorBanner()
    {
        // The tests show that a banner appearing at 1000 with 4000 and 8000 may leave on input
        // from 5000 on, and leaves by itself at 9000. Later tests probe these boundaries.
        m_clock.now = 1000;
        return Banner::showBanner(m_owner, QStringLiteral("Fehlermeldung"), QStringLiteral("Datensatz existiert bereits!"),
                                  QStringLiteral("Stop"), QStringLiteral("ERROR"), 4000, 8000, settings());
    }

    // Gives the banner several checks at the current clock time, then expects it still shown.
    static void verifyStays(const QPointer<Banner> &banner)
    {
        // The banner must still be in phase Showing, not merely alive. A fade-out that has already
        // begun therefore counts as a failure.
        QTest::qWait(150);
        QVERIFY(banner);
        QCOMPARE(banner->phase(), Banner::Phase::Showing);
    }

private Q_SLOTS:
    void init()
    {
        m_owner = new QWidget;
        m_owner->resize(400, 300);
        m_owner->show();
        // The owner is shown and exposed before any banner appears, because the banner is parented
        // to it and centred on its screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_owner));
        m_sounds.clear();
        m_sounds.onPlay = nullptr;
        // Puts the cursor in the middle of the owner. The banner's start cursor is then a known
        // point, and later movement is measured from it.
        QCursor::setPos(m_owner->mapToGlobal(QPoint(200, 150)));
    }

    void cleanup()
    {
        delete m_owner;
        m_owner = nullptr;
    }

    void messageText()
    {
        // The picture name goes into src unchanged. clYellow and clWhite are literal strings in
        // the markup. The message is followed by a space and two breaks.
        QCOMPARE(Banner::messageText(QStringLiteral("Fehlermeldung"), QStringLiteral("Datensatz existiert bereits!"),
                                     QStringLiteral("Stop")),
                 QStringLiteral("<FONT face=\"Arial\" size=\"18\" color=\"clYellow\"><P align=\"center\"><IMG src=\"Stop"
                                "\"><br><br><b>Fehlermeldung<FONT size=\"14\" color=\"clWhite\"><br><br>"
                                "Datensatz existiert bereits! <br><br>"));
    }

    void pictureLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        // Lookup ignores case: all three spellings of the name match, and an unrelated name does
        // not.
        QTest::newRow("Stop") << "Stop" << true;
        QTest::newRow("STOP") << "STOP" << true;
        QTest::newRow("stop") << "stop" << true;
        QTest::newRow("unknown") << "Halt" << false;
    }

    void pictureLookup()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QCOMPARE(BannerPictures::programPictures().urlFor(name), found ? StopUrl : QString());

        // A minimum and maximum of 0 let the banner leave at once. QTRY_VERIFY then only waits for
        // it to go.
        const QPointer<Banner> banner = Banner::showBanner(m_owner, QStringLiteral("Fehlermeldung"), QStringLiteral("x"),
                                                           name, QStringLiteral("ERROR"), 0, 0, settings());
        QVERIFY(banner);
        // richText holds the resolved resource URL, not the name that was passed in, and only when
        // the lookup found it.
        QCOMPARE(banner->richText().contains(QStringLiteral("<img src=\"%1\">").arg(StopUrl)), found);
        QTRY_VERIFY(!banner);
    }

    void stopPicture()
    {
        // Only the side effect is needed. Without registered resources, QImage cannot load StopUrl
        // and the size check fails.
        BannerPictures::programPictures(); // registers the resources
        const QImage picture(StopUrl);
        QCOMPARE(picture.size(), QSize(47, 49));
        // Red sign, white lettering in the middle row.
        const QColor centre = picture.pixelColor(23, 24);
        const QColor edge = picture.pixelColor(23, 8);
        // Either of the two pixels may carry the red, so the check does not depend on where the
        // sign's border falls.
        QVERIFY(centre.red() > 180 || edge.red() > 180);
        int white = 0;
        // Counts light pixels along row 24 from x 5 to 41. At least four means lettering crosses
        // the middle row.
        for (int x = 5; x < 42; ++x)
            white += picture.pixelColor(x, 24).lightness() > 220 ? 1 : 0;
        QVERIFY2(white >= 4, qPrintable(QString::number(white)));
    }

    // The sound starts, upper-cased, as the fade-in starts; the call returns once faded in,
    // having processed pending events meanwhile.
    void fadeInWithSound()
    {
        qreal opacityAtSound = -1;
        bool visibleAtSound = false;
        // The hook runs inside showBanner as the sound starts. It sees the banner already visible
        // but still at opacity 0, before any fade step.
        m_sounds.onPlay = [&](const QString &) {
            if (Banner *banner = findBanner()) {
                opacityAtSound = banner->opacity();
                visibleAtSound = banner->isVisible();
            }
        };
        bool pendingEventRan = false;
        // This zero-delay timer fires only if showBanner processes events while it fades, which
        // the later check on pendingEventRan confirms.
        QTimer::singleShot(0, this, [&] { pendingEventRan = true; });

        m_clock.now = 1000;
        const QPointer<Banner> banner = Banner::showBanner(m_owner, QStringLiteral("Fehlermeldung"), QStringLiteral("x"),
                                                           QStringLiteral("Stop"), QStringLiteral("error"), 4000, 8000,
                                                           settings());
        QVERIFY(banner);
        // "error" was passed in lower case, but the recorder received "ERROR".
        QCOMPARE(m_sounds.played(), QStringList{QStringLiteral("ERROR")});
        QVERIFY(visibleAtSound);
        QCOMPARE(opacityAtSound, 0.0);
        QVERIFY(pendingEventRan);
        QCOMPARE(banner->phase(), Banner::Phase::Showing);
        // Banner::Opacity is on a 0 to 255 scale, so the 0 to 1 opacity is scaled and rounded
        // before the comparison.
        QCOMPARE(qRound(banner->opacity() * 255), Banner::Opacity);
        QCOMPARE(banner->parentWidget(), m_owner);

        // The post-error path plays its own sound right after and it follows the banner's.
        m_sounds.play(QStringLiteral("ABGEBROCHEN"));
        // The banner's sound was recorded first, so a sound played after showBanner returns comes
        // after it.
        QCOMPARE(m_sounds.played(), (QStringList{QStringLiteral("ERROR"), QStringLiteral("ABGEBROCHEN")}));

        const QRect screen = m_owner->screen()->availableGeometry();
        // The banner is centred on the available geometry of the owner's screen, allowing up to 2
        // px of rounding.
        QVERIFY((banner->frameGeometry().center() - screen.center()).manhattanLength() <= 2);
    }

    void staysForMinimumWhenClickedEarly()
    {
        const QPointer<Banner> banner = showPostErrorBanner();
        // At 1500 the click and key press come before the minimum at 5000. The banner stays
        // through 4999.
        m_clock.now = 1500;
        QTest::mouseClick(m_owner, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::keyClick(m_owner, Qt::Key_A);
        verifyStays(banner);
        m_clock.now = 4999;
        verifyStays(banner);
        // No new input comes at 5000, yet the banner leaves well before the maximum at 9000. The
        // early click was remembered and takes effect once the minimum is reached.
        m_clock.now = 5000;
        QTRY_VERIFY_WITH_TIMEOUT(!banner, kFadeOutWaitMs);
    }

    void leavesAfterMaximumWhenUserKeepsStill()
    {
        const QPointer<Banner> banner = showPostErrorBanner();
        // Without input, passing the minimum does not end the banner; only reaching 9000 does.
        m_clock.now = 6000;
        verifyStays(banner);
        m_clock.now = 8999;
        verifyStays(banner);
        m_clock.now = 9000;
        QTRY_VERIFY_WITH_TIMEOUT(!banner, kFadeOutWaitMs);
    }

    void userInputAfterMinimum_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("dismisses");
        // A middle click does not dismiss. A move of 19 px on both axes does not dismiss either,
        // although its straight-line length exceeds 20, while 20 px on one axis does.
        QTest::newRow("key press") << "key" << true;
        QTest::newRow("shortcut key") << "shortcut" << true;
        QTest::newRow("left button press") << "left press" << true;
        QTest::newRow("right button release") << "right release" << true;
        QTest::newRow("middle button") << "middle click" << false;
        QTest::newRow("mouse 20 px right") << "move 20 0" << true;
        QTest::newRow("mouse 25 px up") << "move 0 -25" << true;
        QTest::newRow("mouse 19 px diagonal") << "move 19 -19" << false;
    }

    void userInputAfterMinimum()
    {
        QFETCH(QString, input);
        QFETCH(bool, dismisses);

        const QPointer<Banner> banner = showPostErrorBanner();
        // 5500 lies past the minimum. verifyStays first shows that time alone does not end the
        // banner, so any dismissal afterwards comes from the input.
        m_clock.now = 5500;
        verifyStays(banner);

        const QPoint at(100, 100);
        if (input == QLatin1String("key")) {
            QTest::keyPress(m_owner, Qt::Key_Space);
        } else if (input == QLatin1String("shortcut")) {
            // The window's own shortcut takes the key before any KeyPress is sent.
            auto *run = new QAction(m_owner);
            run->setShortcut(Qt::Key_F9);
            m_owner->addAction(run);
            bool triggered = false;
            connect(run, &QAction::triggered, this, [&] { triggered = true; });
            // triggered proves the window's action consumed F9, yet the banner must still count it
            // as input.
            QTest::keyPress(m_owner, Qt::Key_F9);
            QVERIFY(triggered);
        } else if (input == QLatin1String("left press")) {
            QTest::mousePress(m_owner, Qt::LeftButton, {}, at);
        } else if (input == QLatin1String("right release")) {
            QTest::mouseRelease(m_owner, Qt::RightButton, {}, at);
        } else if (input == QLatin1String("middle click")) {
            QTest::mouseClick(m_owner, Qt::MiddleButton, {}, at);
        } else {
            const QStringList parts = input.split(QLatin1Char(' '));
            // The offset is added to startCursor, the position recorded when the banner appeared,
            // so the data gives the exact distance the banner measures.
            QCursor::setPos(banner->startCursor() + QPoint(parts.at(1).toInt(), parts.at(2).toInt()));
        }

        if (dismisses)
            QTRY_VERIFY_WITH_TIMEOUT(!banner, kFadeOutWaitMs);
        else
            verifyStays(banner);
    }

    // The owner may go away while the banner is fading in (the window closes); nothing dangles.
    void ownerDeletedDuringFadeIn()
    {
        // The owner is deleted 5 ms in, well inside a fade of 400 ms in 20 steps. By the time
        // showBanner returns, the banner has gone with it.
        QTimer::singleShot(5, qApp, [this] {
            delete m_owner;
            m_owner = nullptr;
        });
        BannerSettings slow = settings();
        slow.fadeMs = 400;
        slow.fadeSteps = 20;
        const QPointer<Banner> banner = Banner::showBanner(m_owner, QStringLiteral("Fehlermeldung"), QStringLiteral("x"),
                                                           QStringLiteral("Stop"), QStringLiteral("ERROR"), 10, 20, slow);
        QVERIFY(!banner);
        QVERIFY(!m_owner);
    }

    // Shows the real post-error banner for a look at it under Xvfb (set OXNET_BANNER_SCREENSHOT).
    void screenshot()
    {
        if (qEnvironmentVariableIsEmpty("OXNET_BANNER_SCREENSHOT"))
            QSKIP("set OXNET_BANNER_SCREENSHOT to look at the banner");
        // Default settings apart from the recorder mean the real clock and real durations, which
        // is why the timeout is doubled.
        BannerSettings real;
        real.sounds = &m_sounds;
        const QPointer<Banner> banner =
            Banner::showBanner(m_owner, QStringLiteral("Fehlermeldung"), QStringLiteral("Datensatz existiert bereits!"),
                               QStringLiteral("Stop"), QStringLiteral("ERROR"), 4000, 8000, real);
        QTRY_VERIFY_WITH_TIMEOUT(!banner, 2 * kFadeOutWaitMs);
    }
};

QTEST_MAIN(TestBanner)
#include "tst_banner.moc"
