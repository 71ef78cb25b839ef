// The refused start's banner: window kind, place, look, roll-in and self-destruction.
#include "GuardBanner.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QtTest>

class TestGuardBanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsRefusalTextOnGradient();
    void messagesFollowOneAnotherThenBannerDeletesItself();
};

void TestGuardBanner::showsRefusalTextOnGradient()
{
    // The QPointer turns null once the banner is destroyed, so the test can look at it afterwards
    // without touching freed memory.
    QPointer<GuardBanner> banner = new GuardBanner;
    banner->showMessage(QStringLiteral("<FONT FACE=\"ARIAL BOLD\" SIZE=\"16\" COLOR=\"clYellow\"><b> Programm läuft bereits! "));

    QVERIFY(banner->isVisible());
    const Qt::WindowFlags flags = banner->windowFlags();
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    // Opacity is a real from 0 to 1; scaling by 255 and rounding compares it on a byte scale, so
    // an opacity near 0.902 gives 230.05, which rounds to 230 and passes despite floating error.
    QCOMPARE(qRound(banner->windowOpacity() * 255), 230);

    // It rolls in: first partly shown, then whole.
    QVERIFY(banner->isRolling());
    // Checked straight after showMessage, while only part of the full size is shown; QTRY_VERIFY
    // then processes events until the roll-in ends, failing after its default wait.
    QVERIFY(banner->height() < banner->fullSize().height());
    QTRY_VERIFY(!banner->isRolling());
    QCOMPARE(banner->size(), banner->fullSize());

    // Centred on the screen, as no program window exists to centre on.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of slack on each axis, because halving an odd difference between screen and banner
    // sizes can round either way.
    QVERIFY(qAbs(banner->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(banner->geometry().center().y() - screen.center().y()) <= 1);

    auto *label = banner->findChild<QLabel *>(QStringLiteral("GuardBannerText"));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::RichText);
    QVERIFY(label->text().contains(QStringLiteral("Programm läuft bereits!")));
    // The markup asks for the colour clYellow, but the label's text must hold #ffff00, so the name
    // is turned into a colour QLabel understands before the text reaches it.
    QVERIFY(label->text().contains(QLatin1String("#ffff00")));
    // The whole text fits inside the banner.
    QVERIFY(label->width() >= label->sizeHint().width());
    QVERIFY(banner->rect().contains(label->geometry()));

    // Red at the top edge, maroon at the bottom, yellow text in between.
    const QImage shot = banner->grab().toImage();
    const QColor top = shot.pixelColor(2, 1);
    // The bottom sample is row height − 1, the last valid row of the grabbed image.
    const QColor bottom = shot.pixelColor(2, shot.height() - 1);
    QVERIFY2(top.red() > 240 && top.green() < 10 && top.blue() < 10, qPrintable(top.name()));
    QVERIFY2(bottom.red() < 140 && bottom.red() > 120 && bottom.green() < 10, qPrintable(bottom.name()));
    bool yellowFound = false;
    // Both loop conditions test yellowFound, so the scan stops at the first bright yellow pixel.
    for (int y = 0; y < shot.height() && !yellowFound; ++y)
        for (int x = 0; x < shot.width() && !yellowFound; ++x) {
            const QColor c = shot.pixelColor(x, y);
            yellowFound = c.red() > 230 && c.green() > 230 && c.blue() < 60;
        }
    QVERIFY(yellowFound);
    // Deleted through data() because a QPointer does not own its object; had the banner already
    // gone, data() would be null and the delete would do nothing.
    delete banner.data();
}

void TestGuardBanner::messagesFollowOneAnotherThenBannerDeletesItself()
{
    QPointer<GuardBanner> banner = new GuardBanner;
    // Small durations let both messages and the self-deletion finish within the default QTRY wait.
    banner->setDurations(0, 50);
    banner->showMessage(QStringLiteral("erste"));
    banner->showMessage(QStringLiteral("zweite"));
    // The second showMessage does not replace the first at once: the first text stays current
    // until its turn ends.
    QVERIFY(banner->currentText().contains(QLatin1String("erste")));
    QTRY_VERIFY(banner && banner->currentText().contains(QLatin1String("zweite")));
    // After the last message the banner deletes itself, which nulls the QPointer; the test never
    // deletes it.
    QTRY_VERIFY(banner.isNull());
}

QTEST_MAIN(TestGuardBanner)
#include "tst_guardbanner.moc"
