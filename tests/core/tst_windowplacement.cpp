// Where a stored window lands on today's screens, the bars' pixels and percentages, when the
// list width is stored, and the three geometry stores read back what they wrote.

#include "GeometryStores.h"
#include "WindowPlacement.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using WindowPlacement::Placement;
using WindowPlacement::Stored;

// Registering these types is what lets them serve as addColumn types and be read back with QFETCH.
Q_DECLARE_METATYPE(Stored)
Q_DECLARE_METATYPE(std::optional<Placement>)

namespace {

const QRect kLeftScreen(0, 0, 1920, 1080);
// The right screen starts where the left one ends, at x 1920. It is 44 pixels lower than the left
// screen.
const QRect kRightScreen(1920, 0, 1280, 1024);
// The desktop is the bounding box of both screens: 1920 + 1280 = 3200 wide, and as high as the
// taller screen.
const QRect kDesktop(0, 0, 3200, 1080);

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    // Stored holds hasRight, the rect and the maximised flag. Placement holds the rect and the
    // index of the screen it is maximised on, with -1 for a normal window; no result at all leaves
    // the designed geometry in place.
    void placement_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<std::optional<Placement>>("expected");
        const auto normal = [](QRect r) { return std::optional<Placement>(Placement{r, -1}); };
        const auto maximized = [](QRect r, int screen) { return std::optional<Placement>(Placement{r, screen}); };

        QTest::newRow("no Right stored: design stays") << Stored{false, {}, true} << std::optional<Placement>();
        QTest::newRow("inside: unchanged") << Stored{true, {100, 50, 800, 600}, false}
                                           << normal({100, 50, 800, 600});
        // The right edge is 2450 + 800 = 3250, which is 50 past the desktop's 3200. The window
        // moves left by 50, to x 2400.
        QTest::newRow("50 past the right edge: 50 to the left")
            << Stored{true, {2450, 100, 800, 600}, false} << normal({2400, 100, 800, 600});
        // The bottom is 700 + 600 = 1300, which is 220 below 1080, so y becomes 480.
        QTest::newRow("past the bottom edge: moved up")
            << Stored{true, {100, 700, 800, 600}, false} << normal({100, 480, 800, 600});
        QTest::newRow("past the left and top edges: to the edges")
            << Stored{true, {-30, -9, 800, 600}, false} << normal({0, 0, 800, 600});
        // Shifting left alone would give x = 3200 - 4000 = -800. The left and top edges take
        // precedence, so x and y end at 0 and the window overhangs to the right and bottom.
        QTest::newRow("larger than the desktop: left and top edge win")
            << Stored{true, {10, 10, 4000, 1200}, false} << normal({0, 0, 4000, 1200});
        // The centre (3000, 400) lies on the right screen, index 1. A maximised window whose
        // centre is on a screen keeps its rect unchanged.
        QTest::newRow("maximised: not moved back, on the screen holding the centre")
            << Stored{true, {2600, 100, 800, 600}, true} << maximized({2600, 100, 800, 600}, 1);
        // The centre (5200, 250) is on no screen, and the nearest is index 1. The rect moves left
        // until its right edge is at 3200, which gives x 2800.
        QTest::newRow("maximised off every screen: nearest screen, moved onto it")
            << Stored{true, {5000, 100, 400, 300}, true} << maximized({2800, 100, 400, 300}, 1);
        // The centre (300, 400) lies on the left screen. The rect stays put even though it starts
        // at x -100.
        QTest::newRow("maximised on the left screen")
            << Stored{true, {-100, 100, 800, 600}, true} << maximized({-100, 100, 800, 600}, 0);
    }

    void placement()
    {
        QFETCH(Stored, stored);
        QFETCH(std::optional<Placement>, expected);
        const auto placed = WindowPlacement::place(stored, kDesktop, {kLeftScreen, kRightScreen});
        // Placements are compared only when a result is expected. A missing result must match a
        // missing expectation.
        QCOMPARE(placed.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(placed->rect, expected->rect);
            QCOMPARE(placed->maximizedOn, expected->maximizedOn);
        }
    }

    // The result is the index of the screen that holds the point, or else of the nearest screen.
    // An empty screen list gives -1.
    void nearestScreen_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("screen");
        QTest::newRow("on the left") << QPoint(10, 10) << 0;
        // The left screen's last column is 1919, so x 1920 already belongs to the right screen.
        QTest::newRow("on the right") << QPoint(1920, 500) << 1;
        // The point is 37 below the right screen's bottom row, 1023, but 581 right of the left
        // screen's last column. The right screen is nearer.
        QTest::newRow("below the right, nearer to it") << QPoint(2500, 1060) << 1;
        QTest::newRow("in the left screen's lower right corner")
            << QPoint(1900, 1070) << 0;
        QTest::newRow("far left") << QPoint(-5000, 500) << 0;
    }

    void nearestScreen()
    {
        QFETCH(QPoint, point);
        QFETCH(int, screen);
        QCOMPARE(WindowPlacement::nearestScreen(point, {kLeftScreen, kRightScreen}), screen);
        QCOMPARE(WindowPlacement::nearestScreen(point, {}), -1);
    }

    // A bar's pixel position is percent × extent / 100, rounded, and percentAt converts the pixel
    // back. Each row must survive the round trip.
    void barsInPixelsAndBack_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("pixel");
        QTest::newRow("bar 1 of a 1000-wide panel") << 79 << 1000 << 790;
        QTest::newRow("bar 2 of a 500-high panel") << 62 << 500 << 310;
        QTest::newRow("bar 3 of a 500-high panel") << 50 << 500 << 250;
        // 62 × 543 / 100 = 336.66 rounds to 337. Going back, 337 / 543 = 62.06 % rounds to 62.
        QTest::newRow("rounds to the nearest pixel") << 62 << 543 << 337;
    }

    void barsInPixelsAndBack()
    {
        QFETCH(int, percent);
        QFETCH(int, extent);
        QFETCH(int, pixel);
        QCOMPARE(SplitBars::position(percent, extent), pixel);
        QCOMPARE(SplitBars::percentAt(pixel, extent), percent);
    }

    // Dragging stores whole percents only. The value is clamped to 0 through 100, and an extent of
    // 0 gives 0 rather than a division by zero.
    void dragRoundsToWholePercent_data()
    {
        QTest::addColumn<int>("pixel");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("percent");
        QTest::newRow("40.4 % holds 40") << 202 << 500 << 40;
        QTest::newRow("40.6 % holds 41") << 203 << 500 << 41;
        QTest::newRow("before the start") << -20 << 500 << 0;
        QTest::newRow("past the end") << 900 << 500 << 100;
        QTest::newRow("no room") << 10 << 0 << 0;
    }

    void dragRoundsToWholePercent()
    {
        QFETCH(int, pixel);
        QFETCH(int, extent);
        QFETCH(int, percent);
        QCOMPARE(SplitBars::percentAt(pixel, extent), percent);
    }

    // parsePercents accepts exactly three blank-separated integers, none above 100, and
    // surrounding or repeated blanks are allowed. Anything else gives no value.
    void percentsFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("percents"); // empty: refused
        QTest::newRow("three") << QStringLiteral("79 62 50") << QList<int>{79, 62, 50};
        QTest::newRow("extra blanks") << QStringLiteral("  1  2 3 ") << QList<int>{1, 2, 3};
        QTest::newRow("two") << QStringLiteral("79 62") << QList<int>{};
        QTest::newRow("four") << QStringLiteral("1 2 3 4") << QList<int>{};
        QTest::newRow("over 100") << QStringLiteral("79 101 50") << QList<int>{};
        QTest::newRow("not a number") << QStringLiteral("79 x 50") << QList<int>{};
        QTest::newRow("empty") << QString() << QList<int>{};
    }

    void percentsFromText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, percents);
        const auto parsed = SplitBars::parsePercents(text);
        QCOMPARE(parsed.has_value(), !percents.isEmpty());
        if (parsed)
            QCOMPARE(*parsed, percents);
    }

    // A stored width of -1 means none was read, and the starting width then falls back to 205. A
    // value is written only when one was read or the bar was pressed, and then it is the width at
    // the last release.
    void listWidthWrittenOnlyWhenReadOrPressed_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QList<int>>("pressReleases"); // width at press, then at release, pairwise
        QTest::addColumn<int>("startWidth");
        QTest::addColumn<int>("written"); // -1: nothing written
        QTest::newRow("nothing stored, never pressed") << -1 << QList<int>{} << 205 << -1;
        QTest::newRow("stored, never pressed: the value read") << 260 << QList<int>{} << 260 << 260;
        QTest::newRow("nothing stored, dragged to 300") << -1 << QList<int>{205, 300} << 205 << 300;
        // There are two press/release pairs: 260→300, then 300→150. The last release, 150, is what
        // gets written.
        QTest::newRow("last release counts") << 260 << QList<int>{260, 300, 300, 150} << 260 << 150;
    }

    void listWidthWrittenOnlyWhenReadOrPressed()
    {
        QFETCH(int, stored);
        QFETCH(QList<int>, pressReleases);
        QFETCH(int, startWidth);
        QFETCH(int, written);
        ListWidthMemory memory;
        memory.loaded(stored);
        QCOMPARE(memory.startWidth(), startWidth);
        // The list is consumed in press/release pairs, so a trailing odd entry would be skipped.
        for (int i = 0; i + 1 < pressReleases.size(); i += 2) {
            memory.pressed(pressReleases.at(i));
            memory.released(pressReleases.at(i + 1));
        }
        QCOMPARE(memory.valueToWrite().value_or(-1), written);
    }

    // A fresh store reports no placement, a list width of -1 and bars 79 62 50. After writing,
    // each value reads back as written.
    void storesReadBackWhatTheyWrote()
    {
        QTemporaryDir dir;
        const GeometryStores stores(dir.path() + QStringLiteral("/cfg"));
        QVERIFY(!stores.readPlacement().hasRight);
        QCOMPARE(stores.readListWidth(), -1);
        QCOMPARE(stores.readSplitPanel().bars, (QList<int>{79, 62, 50}));

        stores.writePlacement(Stored{true, {10, 20, 1208, 707}, true});
        stores.writeListWidth(300);
        GeometryStores::SplitPanel bars;
        bars.bars = {70, 40, 55};
        bars.barsOld = {79, 62, 50};
        stores.writeSplitPanel(bars);

        const Stored placement = stores.readPlacement();
        QVERIFY(placement.hasRight);
        QCOMPARE(placement.rect, QRect(10, 20, 1208, 707));
        QVERIFY(placement.maximized);
        QCOMPARE(stores.readListWidth(), 300);
        QCOMPARE(stores.readSplitPanel().bars, (QList<int>{70, 40, 55}));
        QCOMPARE(stores.readSplitPanel().barsOld, (QList<int>{79, 62, 50}));

        // The names and values as they stand in the files.
        QSettings form(stores.placementFile(), QSettings::IniFormat);
        // Right is stored as left + width = 10 + 1208 = 1218, not QRect::right(), which would be
        // 1217. Bottom likewise is 20 + 707 = 727.
        QCOMPARE(form.value(QStringLiteral("FrmlSQL/Right")).toInt(), 10 + 1208);
        QCOMPARE(form.value(QStringLiteral("FrmlSQL/Bottom")).toInt(), 20 + 707);
        QVERIFY(stores.placementFile().endsWith(QStringLiteral("/FORM.INI")));
        QSettings list(stores.listWidthFile(), QSettings::IniFormat);
        QCOMPARE(list.value(QStringLiteral("SQLScripte/AdvSplitter1")).toInt(), 300);
        QSettings panel(stores.splitPanelFile(), QSettings::IniFormat);
        QCOMPARE(panel.value(QStringLiteral("Common/SplitPanelBars")).toString(), QStringLiteral("70 40 55"));
        QCOMPARE(panel.value(QStringLiteral("Common/SplitPanelBarsOld")).toString(), QStringLiteral("79 62 50"));
        // Besides the two bar lists, the panel file holds these two fixed pane entries, which the
        // test never sets.
        QCOMPARE(panel.value(QStringLiteral("Common/SplitPanelPaneO")).toString(), QStringLiteral("0 1 2 3"));
        QCOMPARE(panel.value(QStringLiteral("Common/SplitPanelPaneV")).toString(), QStringLiteral("1 1 1 1"));
    }

    // A placement that lacks a Right value counts as absent even when Left, Top and Bottom are
    // present.
    void placementWithoutRightIsNotApplied()
    {
        QTemporaryDir dir;
        const GeometryStores stores(dir.path());
        {
            // The inner scope destroys this QSettings, which writes its values to the file before
            // readPlacement reads it.
            QSettings form(stores.placementFile(), QSettings::IniFormat);
            form.setValue(QStringLiteral("FrmlSQL/Left"), 5);
            form.setValue(QStringLiteral("FrmlSQL/Top"), 5);
            form.setValue(QStringLiteral("FrmlSQL/Bottom"), 500);
        }
        QVERIFY(!stores.readPlacement().hasRight);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
