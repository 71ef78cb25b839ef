/*
 * Checks AliasChooser, a combo box whose drop-down is a three-column tree view over a
 * QStandardItemModel of index, alias and value. fill replaces all rows in the given order and
 * leaves no row current, selectByText picks a row by exact cell text without emitting anything,
 * and only a user's keyboard or mouse choice emits aliasChosen with that row's alias. Each test
 * builds its own chooser and fills it from twelveEntries, whose repeated texts make the matching
 * rules visible.
 */
#include "AliasChooser.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

class TestAliasChooser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillKeepsCatalogueOrder();
    void columnsLook();
    void selectByText_data();
    void selectByText();
    void codeSelectionIsSilent();
    void userChoiceReportsAlias();

private:
    static QList<AliasEntry> twelveEntries();
};

// Twelve rows so that "10" and "11" would sort before "2" if the list were ever re-sorted; an
// alias name appears again as a later row's value, and one alias twice.
QList<AliasEntry> TestAliasChooser::twelveEntries()
{
    QList<AliasEntry> entries;
    // Row i gets index text i, alias ALIAS_i and value /data/dbi.ADD;A, e.g. row 11 gets "11",
    // ALIAS_11 and /data/db11.ADD;A.
    for (int i = 0; i < 12; ++i)
        entries.append({QString::number(i), QStringLiteral("ALIAS_%1").arg(i), QStringLiteral("/data/db%1.ADD;A").arg(i)});
    // Row 3's alias is also row 7's value, rows 5 and 9 share TWICE, and row 10's value "4" equals
    // row 4's index text.
    entries[3].alias = QStringLiteral("QAR_GLOBAL");
    entries[7].value = QStringLiteral("QAR_GLOBAL");
    entries[5].alias = QStringLiteral("TWICE");
    entries[9].alias = QStringLiteral("TWICE");
    entries[10].value = QStringLiteral("4");
    return entries;
}

// Filling once with one entry and then with twelve must give 12 rows, not 13, so fill replaces;
// the empty fill at the end must clear every row.
void TestAliasChooser::fillKeepsCatalogueOrder()
{
    AliasChooser chooser;
    QCOMPARE(chooser.objectName(), QStringLiteral("ColumnComboBoxAliase"));
    chooser.fill({{QStringLiteral("0"), QStringLiteral("OLD"), QStringLiteral("/old")}});
    chooser.fill(twelveEntries());

    QCOMPARE(chooser.count(), 12);
    QCOMPARE(chooser.entryModel()->columnCount(), 3);
    // Each row's index text equals its row number, so "10" and "11" stay after "9".
    for (int row = 0; row < 12; ++row)
        QCOMPARE(chooser.entryModel()->item(row, AliasChooser::IndexColumn)->text(), QString::number(row));
    QCOMPARE(chooser.aliasAt(11), QStringLiteral("ALIAS_11"));
    QCOMPARE(chooser.currentIndex(), -1);

    chooser.fill({});
    QCOMPARE(chooser.count(), 0);
}

// Row 6 has none of the overridden texts, so it shows the plain look of each column; column 1's
// background is taken from the platform's tooltip colour when the test runs.
void TestAliasChooser::columnsLook()
{
    AliasChooser chooser;
    chooser.fill(twelveEntries());
    const QStandardItemModel *model = chooser.entryModel();
    struct Expected
    {
        int width;
        QColor cell;
        QColor text;
        bool bold;
        Qt::Alignment alignment;
    };
    const Expected expected[] = {
        {25, QColor(255, 0, 0), QColor(255, 255, 255), true, Qt::AlignCenter},
        {200, QToolTip::palette().color(QPalette::ToolTipBase), QColor(0, 0, 255), true, Qt::AlignLeft | Qt::AlignVCenter},
        {270, QColor(0, 255, 255), QColor(0, 0, 128), false, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(chooser.listView()->columnWidth(column), expected[column].width);
        const QStandardItem *item = model->item(6, column);
        QCOMPARE(item->background().color(), expected[column].cell);
        QCOMPARE(item->foreground().color(), expected[column].text);
        QCOMPARE(item->font().bold(), expected[column].bold);
        QCOMPARE(item->textAlignment(), expected[column].alignment);
    }
}

// Trace of the expected rows: a match must equal a whole cell in any column with the same letter
// case, and the last matching row wins: QAR_GLOBAL is alias of row 3 and value of row 7, giving 7;
// "4" is index of row 4 and value of row 10, giving 10.
void TestAliasChooser::selectByText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");

    QTest::newRow("alias that is a later value: last row wins") << "QAR_GLOBAL" << 7;
    QTest::newRow("alias listed twice") << "TWICE" << 9;
    QTest::newRow("plain alias") << "ALIAS_2" << 2;
    QTest::newRow("index text, later value equal") << "4" << 10;
    QTest::newRow("value column") << "/data/db11.ADD;A" << 11;
    QTest::newRow("other letter case selects nothing") << "qar_global" << -1;
    QTest::newRow("part of a value selects nothing") << "/data/db11.ADD" << -1;
    QTest::newRow("unknown") << "NOWHERE" << -1;
}

void TestAliasChooser::selectByText()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    AliasChooser chooser;
    chooser.fill(twelveEntries());
    chooser.setCurrentIndex(1); // a match replaces it, no match clears it
    chooser.selectByText(text);
    QCOMPARE(chooser.currentIndex(), row);
}

// Selection by code, hit or miss, and refilling must all stay silent; only user choices count.
void TestAliasChooser::codeSelectionIsSilent()
{
    AliasChooser chooser;
    chooser.fill(twelveEntries());
    QSignalSpy chosen(&chooser, &AliasChooser::aliasChosen);
    chooser.selectByText(QStringLiteral("ALIAS_2"));
    chooser.selectByText(QStringLiteral("missing"));
    chooser.fill(twelveEntries());
    QCOMPARE(chosen.count(), 0);
}

// The key and mouse events need a shown, exposed window to reach the chooser.
void TestAliasChooser::userChoiceReportsAlias()
{
    AliasChooser chooser;
    chooser.fill(twelveEntries());
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    QSignalSpy chosen(&chooser, &AliasChooser::aliasChosen);

    // Keyboard: the next row below the selection.
    chooser.selectByText(QStringLiteral("ALIAS_2"));
    // From row 2 the Down key lands on row 3, whose alias was set to QAR_GLOBAL.
    QTest::keyClick(&chooser, Qt::Key_Down);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("QAR_GLOBAL"));

    // Mouse: a click on the value cell of a row in the open list reports that row's alias.
    chooser.showPopup();
    QTreeView *view = chooser.listView();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // Row 5 shares the alias TWICE with row 9; the report still comes from the clicked row and
    // that row becomes current.
    const QModelIndex cell = chooser.entryModel()->index(5, AliasChooser::ValueColumn);
    // Scrolling first keeps the cell inside the viewport, so its visualRect centre is a point the
    // click can hit.
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    // The click is handled through the event loop, so the count is polled rather than read at
    // once.
    QTRY_COMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(1).at(0).toString(), QStringLiteral("TWICE"));
    QCOMPARE(chooser.currentIndex(), 5);
}

QTEST_MAIN(TestAliasChooser)
#include "tst_aliaschooser.moc"
