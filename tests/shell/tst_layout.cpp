// The main window's layout in the full window: the upper panel's controls where they were
// designed, captions that fit, the four panes and their bars, the status bar and its clock, the
// tab order, and the geometry that survives a restart.

#include "FrmlMain.h"

#include "AliasChooser.h"
#include "DBAdvMemo.h"
#include "DataSource.h"
#include "FormFixture.h"
#include "GeometryStores.h"
#include "ListSplitter.h"
#include "MessagePanel.h"
#include "OfficeStatusBar.h"
#include "ResultView.h"
#include "SnippetList.h"
#include "SplitterPanel.h"

#include <QApplication>
#include <QScreen>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QSettings>
#include <QSplitterHandle>
#include <QTableView>
#include <QtTest>

namespace {

struct Window : FormFixture
{
    Window()
    {
        // QVERIFY in a constructor only returns from the constructor: the failure is recorded, but
        // the test that built the fixture carries on.
        QVERIFY(isValid());
        // A single statement labelled Alpha under the alias VERKAUF, so each window opens on a
        // library that is not empty.
        QVERIFY(suite().addStatements({{QStringLiteral("Alpha"), QStringLiteral("VERKAUF"), "select 1"}}));
    }
};

QWidget *child(TForm1 &form, const QString &name)
{
    // findChild searches all descendants, not just direct children, and returns null when no
    // widget has that object name.
    return form.findChild<QWidget *>(name);
}

// A mouse drag of `widget` by `delta`, pressed at its centre. The widget moves while it is
// dragged, so every point is taken from the screen.
void drag(QWidget *widget, const QPoint &delta)
{
    const QPoint start = widget->mapToGlobal(widget->rect().center());
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->mapFromGlobal(start));
    // The half-way move gives the widget a motion event before the final position, as a real drag
    // would.
    QTest::mouseMove(widget, widget->mapFromGlobal(start + delta / 2));
    QTest::mouseMove(widget, widget->mapFromGlobal(start + delta));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->mapFromGlobal(start + delta));
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a control's object name and its designed geometry as x, y, width and height,
    // relative to Panel1.
    void upperPanelAsDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        const struct
        {
            const char *name;
            QRect rect;
        } rows[] = {
            {"spbNew", {6, 4, 23, 22}},          {"spbOpen", {30, 4, 23, 22}},
            {"spbSave", {54, 4, 23, 22}},        {"spbCut", {82, 4, 23, 22}},
            {"spbCopy", {106, 4, 23, 22}},       {"spbPaste", {130, 4, 23, 22}},
            {"spbUndo", {160, 4, 23, 22}},       {"spbRedo", {184, 4, 23, 22}},
            {"SpeedButton1", {214, 4, 23, 22}},  {"SpeedButton2", {238, 4, 23, 22}},
            {"SpeedButton3", {268, 4, 23, 22}},  {"SpeedButton5", {297, 3, 23, 22}},
            {"BtnMarker", {326, 3, 23, 22}},     {"Label1", {368, 8, 48, 13}},
            {"wwKeyCombo1", {429, 5, 220, 21}},  {"LMDLabel2", {8, 39, 57, 19}},
            {"wwDBLookupCombo_BefehlsAuswahl", {97, 37, 552, 24}},
            {"LMDLabel4", {8, 75, 70, 19}},      {"ColumnComboBoxAliase", {97, 73, 552, 22}},
            {"LMDLabel1", {8, 110, 87, 19}},     {"EditBezeichnung", {97, 104, 592, 27}},
            {"LMDLabel3", {662, 11, 246, 44}},   {"Edit_Suchbegriff", {662, 58, 279, 21}},
            {"AdvGlowButton1", {695, 85, 246, 53}}, {"BtnSQLausfuehren", {950, 11, 255, 128}},
        };
        // The object name doubles as the row's tag, so a failure names the control.
        for (const auto &row : rows)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.rect;
    }

    void upperPanelAsDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        Window f;
        TForm1 &form = f.create();
        QVERIFY(f.show());
        QWidget *control = child(form, name);
        QVERIFY(control);
        // Every control must be a direct child of Panel1; otherwise its geometry would be measured
        // from another parent and the designed rectangle would not apply.
        QCOMPARE(control->parentWidget(), form.Panel1);
        QCOMPARE(control->geometry(), geometry);
    }

    void bandsAndPanes()
    {
        Window f;
        TForm1 &form = f.create();
        QVERIFY(f.show());
        QCOMPARE(form.windowTitle(), QStringLiteral("ORVEX! - SQL - EDITOR "));
        // The bands stack as follows: Panel1 is 145 high at the top, the status bar is 19 high at
        // y 707 − 19 = 688, and the splitter panel gets 707 − 145 − 19 = 543 between them.
        QCOMPARE(form.size(), QSize(1208, 707));
        QCOMPARE(form.Panel1->geometry(), QRect(0, 0, 1208, 145));
        QCOMPARE(form.AdvOfficeStatusBar1->geometry(), QRect(0, 707 - 19, 1208, 19));
        SplitterPanel &panel = *form.LMDSplitterPanel1;
        QCOMPARE(panel.size(), QSize(1208, 707 - 145 - 19));

        // Bars at 79 %, 62 % and 50 %, each 3 pixels, the panes around them.
        QCOMPARE(panel.barPercents(), (QList<int>{79, 62, 50}));
        // Worked numbers: x = qRound(1208 × 0.79) = qRound(954.32) = 954, yLeft = qRound(543 ×
        // 0.62) = qRound(336.66) = 337, and yRight = qRound(271.5) = 272, so the right column
        // starts at 957 and is 251 wide.
        const int x = qRound(1208 * 0.79);
        const int yLeft = qRound(543 * 0.62);
        const int yRight = qRound(543 * 0.50);
        // Bar 1 is the vertical one, spanning the full height; bar 2 splits the left column and
        // bar 3 the right. Each percentage places a bar's left or top edge.
        QCOMPARE(panel.bar(1)->geometry(), QRect(x, 0, 3, 543));
        QCOMPARE(panel.bar(2)->geometry(), QRect(0, yLeft, x, 3));
        QCOMPARE(panel.bar(3)->geometry(), QRect(x + 3, yRight, 1208 - x - 3, 3));
        // Panes are numbered clockwise from the top left: 1 top-left, 2 top-right, 3 bottom-right,
        // 4 bottom-left.
        QCOMPARE(panel.pane(1)->geometry(), QRect(0, 0, x, yLeft));
        QCOMPARE(panel.pane(2)->geometry(), QRect(x + 3, 0, 1208 - x - 3, yRight));
        QCOMPARE(panel.pane(3)->geometry(), QRect(x + 3, yRight + 3, 1208 - x - 3, 543 - yRight - 3));
        QCOMPARE(panel.pane(4)->geometry(), QRect(0, yLeft + 3, x, 543 - yLeft - 3));

        // Pane 1: navigator strip along the bottom; list, bar, slider and editor above it.
        QWidget *navigatorStrip = child(form, QStringLiteral("AdvPanel1"));
        QVERIFY(panel.pane(1)->isAncestorOf(navigatorStrip));
        QCOMPARE(navigatorStrip->height(), 35);
        QCOMPARE(navigatorStrip->width(), x);
        // The strip's top is at 337 − 35 = 302 inside pane 1, so it fills the pane's bottom 35
        // pixels.
        QCOMPARE(navigatorStrip->mapTo(panel.pane(1), QPoint(0, 0)).y(), yLeft - 35);
        // The left-to-right chain in pane 1 is: list 205, splitter handle 10, slider at 215 and 30
        // wide, editor at 245 and 954 − 245 = 709 wide.
        QCOMPARE(form.AdvCodeList1->width(), 205);
        QCOMPARE(form.AdvSplitter1->handle(1)->width(), 10);
        QCOMPARE(form.Slider1->width(), 30);
        QCOMPARE(form.Slider1->mapTo(panel.pane(1), QPoint(0, 0)).x(), 215);
        QCOMPARE(form.DBAdvMemo1->mapTo(panel.pane(1), QPoint(0, 0)).x(), 245);
        QCOMPARE(form.DBAdvMemo1->width(), x - 245);

        QVERIFY(panel.pane(3)->isAncestorOf(form.MessageMemo));
        QCOMPARE(form.MessageMemo->size(), panel.pane(3)->size());
        // This only requires that the first item of pane 2's layout is a widget inside pane 2;
        // isAncestorOf returns false for a null widget, so an empty or spacer item fails here.
        QVERIFY(panel.pane(2)->isAncestorOf(panel.pane(2)->layout()->itemAt(0)->widget()));

        // Pane 4: the label strip along the bottom, the button strip at the right, the grid.
        QWidget *labelStrip = child(form, QStringLiteral("LMDPanelFill2"));
        QWidget *buttonStrip = child(form, QStringLiteral("LMDPanelFill1"));
        QVERIFY(panel.pane(4)->isAncestorOf(labelStrip));
        QCOMPARE(labelStrip->height(), 23);
        QCOMPARE(labelStrip->width(), x);
        QCOMPARE(buttonStrip->width(), 42);
        QCOMPARE(buttonStrip->mapTo(panel.pane(4), QPoint(0, 0)).x(), x - 42);
        // bottom() + 1 is the grid's exclusive lower edge. Pane 4 is 543 − 337 − 3 = 203 high, so
        // the grid must end at 203 − 23 = 180, where the label strip begins.
        QCOMPARE(form.ResultPane->DBGrid1->geometry().bottom() + 1, panel.pane(4)->height() - 23);
    }

    void wideningWidensOnlyTheExecuteButton()
    {
        Window f;
        TForm1 &form = f.create();
        QVERIFY(f.show());
        // The geometries are saved before the resize, keyed by widget, so each one can be compared
        // after it.
        QHash<QWidget *, QRect> before;
        for (QWidget *w : form.Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            before.insert(w, w->geometry());
        form.resize(form.width() + 100, form.height());
        // QTRY because a resize reaches the child layout through events, not at once.
        QTRY_COMPARE(form.Panel1->width(), 1308);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QRect expected = it.value();
            // Only the execute button stretches. It starts at x 950 with width 255 and ends 3
            // pixels short of 1208; after the resize it is 355 wide, and every other control keeps
            // its exact rectangle.
            if (it.key() == static_cast<QWidget *>(form.BtnSQLausfuehren))
                expected.setWidth(expected.width() + 100);
            QCOMPARE(it.key()->geometry(), expected);
        }
    }

    void captionsFitTheirDesignedWidth_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"Label1", "LMDLabel2", "LMDLabel4", "LMDLabel1", "LMDLabel3"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void captionsFitTheirDesignedWidth()
    {
        QFETCH(QString, name);
        Window f;
        TForm1 &form = f.create();
        auto *label = form.findChild<QLabel *>(name);
        QVERIFY(label);
        const QFontMetrics metrics(label->font());
        // Captions may hold explicit line breaks; each line is measured separately.
        const QStringList lines = label->text().split(u'\n');
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("%1: %2 px for %3 px").arg(line).arg(metrics.horizontalAdvance(line))
                                    .arg(label->contentsRect().width())));
        // The total height of all lines may exceed the contents height by at most one leading.
        QVERIFY(metrics.height() * lines.size() <= label->contentsRect().height() + metrics.leading());
    }

    void designedFacesAreTheRealOnes_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("file");
        QTest::newRow("window") << QStringLiteral("MS Sans Serif") << QStringLiteral("ms_sans_serif.ttf");
        QTest::newRow("status bar") << QStringLiteral("Tahoma") << QStringLiteral("tahoma.ttf");
        QTest::newRow("editor") << QStringLiteral("Fixedsys") << QStringLiteral("fixedsys.ttf");
    }

    void designedFacesAreTheRealOnes()
    {
        QFETCH(QString, family);
        QFETCH(QString, file);
        // The check only makes sense where the face can really be loaded; QFontInfo reports the
        // family actually matched, so a substitute font would fail the compare.
        if (!QFileInfo::exists(QStringLiteral("/usr/share/wine/fonts/") + file))
            QSKIP("the face's file is not installed");
        Window f;
        TForm1 &form = f.create();
        // The data row picks the widget: the form's own font, the status bar's font, or the
        // editor's editorFont.
        const QFont shown = family == QLatin1String("MS Sans Serif") ? form.font()
                            : family == QLatin1String("Tahoma")      ? form.AdvOfficeStatusBar1->font()
                                                                     : form.DBAdvMemo1->editorFont();
        QCOMPARE(QFontInfo(shown).family(), family);
    }

    void dragRoundsAndResizeKeepsPercent()
    {
        Window f;
        TForm1 &form = f.create();
        QVERIFY(f.show());
        SplitterPanel &panel = *form.LMDSplitterPanel1;
        const int height = panel.height();
        // Bar 2 dragged so its edge stands at 40.4 % of the height.
        const int target = int(height * 0.404);
        // The delta is measured from the current bar position, 337 in the designed layout, so the
        // bar moves up by 118.
        drag(panel.bar(2), QPoint(0, target - panel.barPosition(2)));
        QCOMPARE(panel.barPercent(2), 40);
        QCOMPARE(panel.barPosition(2), target);
        QCOMPARE(panel.pane(1)->height(), target);
        QCOMPARE(panel.barPercents(), (QList<int>{79, 40, 50}));

        form.resize(form.width() + 200, form.height() + 100);
        QTRY_COMPARE(panel.height(), height + 100);
        // After a resize, positions are derived again from the rounded percentages. At height 643,
        // 643 × 0.40 = 257.2 gives 257.
        QCOMPARE(panel.barPosition(2), qRound((height + 100) * 0.40));
        // Bars 1 and 3 keep their designed 79 % and 50 % against the new width and height.
        QCOMPARE(panel.barPosition(1), qRound(panel.width() * 0.79));
        QCOMPARE(panel.barPosition(3), qRound(panel.height() * 0.50));
    }

    void geometryRestoredAtNextStart()
    {
        Window f;
        TForm1 *form = &f.create();
        QVERIFY(f.show());
        // Moving bar 1 left by 120 pixels must give a percentage below 79; the test reads the
        // actual value back instead of predicting its rounding.
        drag(form->LMDSplitterPanel1->bar(1), QPoint(-120, 0));
        const int bar1 = form->LMDSplitterPanel1->barPercent(1);
        QVERIFY(bar1 < 79);
        // 205 + 95 = 300, the width the list must have after the handle drag.
        drag(form->AdvSplitter1->handle(1), QPoint(95, 0));
        QCOMPARE(form->AdvCodeList1->width(), 300);
        form->setGeometry(40, 30, 700, 500);
        QTRY_COMPARE(form->geometry(), QRect(40, 30, 700, 500));
        // Destroying the form writes the stores under the suite's geometry folder, which are then
        // read back directly.
        f.destroyForm();

        const GeometryStores stores(f.suite().root() + QStringLiteral("/geometry"));
        QCOMPARE(stores.readListWidth(), 300);
        QCOMPARE(stores.readSplitPanel().bars.value(0), bar1);
        // The stored record keeps the designed percentages in barsOld, next to the dragged value
        // in bars.
        QCOMPARE(stores.readSplitPanel().barsOld, (QList<int>{79, 62, 50}));

        form = &f.create();
        QVERIFY(f.show());
        QCOMPARE(form->geometry(), QRect(40, 30, 700, 500)); // fits the smallest test screen
        QCOMPARE(form->LMDSplitterPanel1->barPercents(), (QList<int>{bar1, 62, 50}));
        QCOMPARE(form->AdvCodeList1->width(), 300);
        // The division by 100.0 keeps the product exact before qRound; integer division by 100
        // would truncate the position.
        QCOMPARE(form->LMDSplitterPanel1->barPosition(1), qRound(form->LMDSplitterPanel1->width() * bar1 / 100.0));
    }

    void storedPlacementPastTheDesktopIsMovedBack()
    {
        Window f;
        const QRect desktop = QGuiApplication::primaryScreen()->availableVirtualGeometry();
        const GeometryStores stores(f.suite().root() + QStringLiteral("/geometry"));
        // 50 pixels past the right edge, inside at the bottom.
        stores.writePlacement({true, QRect(desktop.right() + 1 + 50 - 600, desktop.top() + 20, 600, 400), false});
        TForm1 &form = f.create();
        // The stored left edge is 50 pixels past the desktop's right edge, and the window must
        // come back by exactly those 50 pixels, to right + 1 − 600. Its top and its 600 × 400 size
        // stay as stored.
        QCOMPARE(form.geometry(), QRect(desktop.right() + 1 - 600, desktop.top() + 20, 600, 400));
    }

    void listWidthNeverPressedWritesNothing()
    {
        Window f;
        f.create();
        QVERIFY(f.show());
        f.destroyForm();
        const GeometryStores stores(f.suite().root() + QStringLiteral("/geometry"));
        // -1 means no list width was stored, because the list handle was never dragged.
        QCOMPARE(stores.readListWidth(), -1);
        QVERIFY(stores.readPlacement().hasRight); // the other stores are written every time
    }

    void statusBarAndClock()
    {
        Window f;
        QDateTime now(QDate(2026, 2, 1), QTime(14, 5, 9));
        // The startup hook replaces the clock with a lambda that captures `now` by reference, so
        // assigning to `now` later changes what the status bar reads.
        TForm1 &form = f.create([&now](TForm1Startup &startup) { startup.clock = [&now] { return now; }; });
        QVERIFY(f.show());
        OfficeStatusBar &bar = *form.AdvOfficeStatusBar1;
        QCOMPARE(bar.font().pixelSize(), 11);
        auto *progress = bar.findChild<QProgressBar *>();
        QVERIFY(progress);
        QCOMPARE(progress->value(), 0);
        // The progress bar takes 200 pixels, and panel 0 must still be wider than 1208 − 200 − 400
        // = 608.
        QCOMPARE(progress->width(), 200);
        QVERIFY(progress->text().startsWith(u'0'));
        QCOMPARE(bar.panelPlainText(3), QStringLiteral("14:05:09"));
        // Panel 3 shows the time as hh:mm:ss and panel 4 the date as dd.MM.yy: 1 February 2026
        // becomes 01.02.26.
        QCOMPARE(bar.panelPlainText(4), QStringLiteral("01.02.26"));
        // Panel 0 takes what the others leave.
        QVERIFY(bar.findChild<QLabel *>(QStringLiteral("AdvOfficeStatusBar1Panel0"))->width() > 1208 - 200 - 400);

        QVERIFY(bar.clockTimer()->isActive());
        // An interval of at most one second means no second is skipped.
        QVERIFY(bar.clockTimer()->interval() <= 1000);
        now = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58));
        // Invoking the timer's timeout signal by name runs the update at once, so there is no need
        // to wait for the real tick.
        QVERIFY(QMetaObject::invokeMethod(bar.clockTimer(), "timeout"));
        QCOMPARE(bar.panelPlainText(3), QStringLiteral("23:59:58"));
        // The year-end date checks the day-first order and the two-digit year.
        QCOMPARE(bar.panelPlainText(4), QStringLiteral("31.12.26"));
    }

    void tabOrderOfTheUpperPanel()
    {
        Window f;
        TForm1 &form = f.create();
        // Keyboard focus and Tab handling need an active window, hence showActive instead of show.
        QVERIFY(f.showActive());
        const QList<QWidget *> order = {form.ColumnComboBoxAliase, child(form, QStringLiteral("wwDBLookupCombo_BefehlsAuswahl")),
                                        form.EditBezeichnung, child(form, QStringLiteral("Edit_Suchbegriff")),
                                        form.BtnSQLausfuehren, child(form, QStringLiteral("wwKeyCombo1")),
                                        child(form, QStringLiteral("AdvGlowButton1")), form.DBAdvMemo1};
        form.ColumnComboBoxAliase->setFocus();
        QTRY_VERIFY(form.ColumnComboBoxAliase->hasFocus());
        for (int i = 1; i < order.size(); ++i) {
            // Each Tab goes to whichever widget holds focus after the step before.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            // isAncestorOf also accepts focus on a child of the expected control, such as the line
            // edit inside a combo box.
            QVERIFY2(focus == order.at(i) || order.at(i)->isAncestorOf(focus),
                     qPrintable(QStringLiteral("step %1: focus on %2").arg(i).arg(focus ? focus->objectName() : QString())));
        }
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
