// Choosing, labelling and saving statements through the real window, on SQLite and PostgreSQL:
// the statement chooser, the sort-order chooser, the label field, the record navigator, the
// alias change, the copy button and files dropped on the SQL editor.

#include "FrmlMain.h"

#include "AdsConnection.h"
#include "AliasChooser.h"
#include "Banner.h"
#include "CodePage.h"
#include "DBAdvMemo.h"
#include "DescriptionEditor.h"
#include "FieldLink.h"
#include "FormFixture.h"
#include "LabelField.h"
#include "RtfReader.h"
#include "SortChooser.h"
#include "StatementChooser.h"
#include "StatementKeyModel.h"
#include "StatementNavigator.h"
#include "StatementTable.h"
#include "TestSupport.h"
#include "TextFile.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

namespace {

using Nav = StatementNavigator;
// Name of the record field holding a statement's label, compared against the chooser, the label
// field and the stored records.
const QString kLabel = QStringLiteral("SUCHBEGRIFF");
// Whole-string pattern for the label a new statement receives: the fixed text followed by a number
// of one to four digits in brackets.
const QString kPlaceholder = QStringLiteral("^Beschreibung \\?\\?\\? \\(\\d{1,4}\\)$");
// The sounds a refused action plays, in this order.
const QStringList kRefused = {QStringLiteral("ERROR"), QStringLiteral("ABGEBROCHEN")};

// Labels are listed in the table's active order, so the result changes when the sort order does.
QStringList labelsOf(const StatementTable &table)
{
    QStringList labels;
    for (int i = 0; i < table.recordCount(); ++i)
        labels << table.keyAt(i).label;
    return labels;
}

} // namespace

class TestLibraryControls : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that cleanup() can destroy the window and the library after every test
    // function and data row.
    std::unique_ptr<FormFixture> m_fixture;

    // A window on a library holding `labels` (IDs in this order, all for VERKAUF, SQL "select
    // '<label>'"). The catalogue lists QAR_GLOBAL, VERKAUF and KAPUTT (a database that is not there).
    TForm1 *open(const QStringList &labels)
    {
        // Built from the global data row, so every test runs once per engine listed in
        // initTestCase_data.
        m_fixture = std::make_unique<FormFixture>(EngineCase::fetchGlobal(), true,
                                                  QStringLiteral("oxnet_library_controls"));
        SuiteFixture &suite = m_fixture->suite();
        // Any setup failure returns null; each test then stops at its QVERIFY(form).
        if (!suite.isValid())
            return nullptr;
        QList<SuiteFixture::Statement> statements;
        for (const QString &label : labels)
            statements.append({label, QStringLiteral("VERKAUF"), "select '" + CodePage::fromUnicode(label) + "'\r\n"});
        if (!suite.addStatements(statements))
            return nullptr;
        // The alias list goes into PROGRAMM/ADS.ini under the suite root. QAR_GLOBAL and VERKAUF
        // both point at the suite's own database, and KAPUTT points at a relative path.
        if (!TextFile::writeLines(suite.root() + QStringLiteral("/PROGRAMM/ADS.ini"),
                                  {QStringLiteral("[DATABASES]"), QStringLiteral("QAR_GLOBAL=") + suite.location(),
                                   QStringLiteral("VERKAUF=") + suite.location(),
                                   QStringLiteral("KAPUTT=../DATEN/fehlt.sqlite")}))
            return nullptr;
        m_fixture->create();
        // The window is shown active so that focus checks and drop-down popups behave as they do
        // for a user.
        return m_fixture->showActive() ? m_fixture->form() : nullptr;
    }

    static StatementTable &table(TForm1 *form) { return *form->Tbl_SQLDatenbank; }

    static void goTo(TForm1 *form, const QString &label)
    {
        // The row is looked up in the active order. A failed QVERIFY here returns only from goTo,
        // so the calling test records the failure and goes on.
        const int row = labelsOf(table(form)).indexOf(label);
        QVERIFY2(row >= 0, qPrintable(label));
        QVERIFY(table(form).moveTo(row));
    }

    // Keys go where a user's keys go: to the open drop-down list, else to the chooser.
    static void typeInChooser(TForm1 *form, const QString &text)
    {
        // The first key goes to the chooser and opens its list; later keys go to the open popup.
        // The key code comes from the upper-case character, while the text keeps the case as
        // typed.
        for (const QChar c : text) {
            QWidget *target = QApplication::activePopupWidget();
            if (!target)
                target = form->wwDBLookupCombo_BefehlsAuswahl;
            // Characters such as Ä and ß become Qt::Key values with the same code, so they are
            // sent like any letter.
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
    }

    static void keyInChooser(TForm1 *form, Qt::Key key)
    {
        QWidget *target = QApplication::activePopupWidget();
        QTest::keyClick(target ? target : form->wwDBLookupCombo_BefehlsAuswahl, key);
    }

    static void typeInLabelField(TForm1 *form, const QString &text, bool replace = true)
    {
        form->EditBezeichnung->setFocus();
        if (replace)
            form->EditBezeichnung->selectAll();
        QTest::keyClicks(form->EditBezeichnung, text);
    }

    // A user's choice in the alias chooser: the row above is selected silently, then Down.
    static void chooseAlias(TForm1 *form, const QString &alias)
    {
        AliasChooser *chooser = form->ColumnComboBoxAliase;
        int row = -1;
        // The loop does not break, so the last row with a matching alias wins.
        for (int i = 0; i < chooser->count(); ++i) {
            if (chooser->aliasAt(i) == alias)
                row = i;
        }
        // The row must be above 0, because the row before it is selected and Down then moves onto
        // it.
        QVERIFY(row > 0);
        chooser->setCurrentIndex(row - 1);
        QTest::keyClick(chooser, Qt::Key_Down);
    }

    static void dropFiles(TForm1 *form, const QStringList &paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QWidget *viewport = form->DBAdvMemo1->viewport();
        QDragEnterEvent enter(QPoint(40, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The drop is only meaningful if the editor's viewport accepted the drag-enter; the drop
        // itself is sent either way.
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(40, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
    }

    QString bannerText(TForm1 *form) const
    {
        const QList<Banner *> banners = form->findChildren<Banner *>();
        // Uses the last banner that findChildren returns, and returns an empty string when the
        // form has none.
        return banners.isEmpty() ? QString() : banners.last()->markup();
    }

private slots:
    void initTestCase_data()
    {
        // Global data: every test function of this class runs once per engine row.
        EngineCase::addColumn();
        EngineCase::addEngineRows();
    }

    // Resetting the fixture after each function or row closes the window before the next one
    // starts.
    void cleanup() { m_fixture.reset(); }

    void chooserHoldsFocusAndShowsTwoColumns()
    {
        TForm1 *form = open({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        QVERIFY(form);
        StatementChooser *chooser = form->findChild<StatementChooser *>(QStringLiteral("wwDBLookupCombo_BefehlsAuswahl"));
        QCOMPARE(chooser, form->wwDBLookupCombo_BefehlsAuswahl);
        // When the window opens, the statement chooser holds the focus.
        QCOMPARE(QApplication::focusWidget(), chooser);
        QAbstractItemModel *model = chooser->listView()->model();
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Suchbegriff"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("geändert"));
        // The list reads the table's own key list: a save shows up without any copying.
        goTo(form, QStringLiteral("Beta"));
        typeInLabelField(form, QStringLiteral("Gamma"));
        form->DBAdvGlowNavigator1->click(Nav::Post);
        // The post renames Beta to Gamma, so there are still two rows. Row 1 shows Gamma and a
        // change stamp, while the never-saved Alpha in row 0 has an empty second column.
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Gamma"));
        QVERIFY(!model->index(1, 1).data().toString().isEmpty());
        QCOMPARE(model->index(0, 1).data().toString(), QString());
    }

    void typeAhead_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");  // the statement the table has moved to
        QTest::addColumn<QString>("text");     // the chooser's text
        QTest::addColumn<QString>("selected"); // the part of it the next key replaces

        // Columns per row are: typed text, record reached, chooser text, selected rest. Worked
        // example: BES finds Bestand alt; the text takes the record's spelling, and the part after
        // the three typed characters, tand alt, is selected so the next key replaces it.
        QTest::newRow("letter case ignored") << "BES" << "Bestand alt" << "Bestand alt" << "tand alt";
        QTest::newRow("a finds Ä") << "apfel z" << "Äpfel zählen" << "Äpfel zählen" << "ählen";
        QTest::newRow("Ä finds a") << "ÄPFELM" << "apfelmus" << "apfelmus" << "us";
        QTest::newRow("ss finds ß") << "strasse" << "Straße Liste" << "Straße Liste" << " Liste";
        // Stras ends halfway through the ss that matches ß, so the table moves to Straße Liste,
        // but the text stays as typed with nothing selected.
        QTest::newRow("half of ß stays as typed") << "stras" << "Straße Liste" << "Stras" << "";
        QTest::newRow("ß finds ss") << "maß" << "Masse" << "Masse" << "e";
        // After Bestand the x matches nothing: the table stays on Bestand alt, and the text is its
        // first seven characters plus the typed x.
        QTest::newRow("no match keeps list and text") << "bestandx" << "Bestand alt" << "Bestandx" << "";
        // With no match from the first key, the table stays on the record it opened on.
        QTest::newRow("nothing matches at all") << "xyz" << "Masse" << "xyz" << "";
    }

    void typeAhead()
    {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        TForm1 *form = open({QStringLiteral("Masse"), QStringLiteral("Bestand alt"), QStringLiteral("Straße Liste"),
                             QStringLiteral("apfelmus"), QStringLiteral("Äpfel zählen")});
        QVERIFY(form);
        StatementChooser *chooser = form->wwDBLookupCombo_BefehlsAuswahl;
        // Every key after the first reaches the text through the open list.
        typeInChooser(form, typed);
        // The list is still open after the last key; nothing typed closes it.
        QVERIFY(chooser->isDroppedDown());
        QCOMPARE(table(form).fieldAsString(kLabel), current);
        QCOMPARE(chooser->text(), text);
        QCOMPARE(chooser->selectedText(), selected);
        // The list's current row follows the table's current record.
        QCOMPARE(chooser->listView()->currentIndex().row(), table(form).currentIndex());
        // The scroll hooks ran: the label field and the editor show the record reached.
        QCOMPARE(form->EditBezeichnung->text(), current);
        QCOMPARE(form->DBAdvMemo1->textLines(), QStringList{"select '" + current + "'"});
    }

    void typeAheadFollowsTheActiveOrder()
    {
        TForm1 *form = open({QStringLiteral("Umsatz alt"), QStringLiteral("Umsatz neu")});
        QVERIFY(form);
        goTo(form, QStringLiteral("Umsatz neu"));
        // Umsatz neu receives a GEAENDERT stamp, while Umsatz alt keeps none.
        QVERIFY(table(form).edit());
        QVERIFY(table(form).setFieldDateTime(QStringLiteral("GEAENDERT"), QDateTime::currentDateTime()));
        QVERIFY(table(form).post());
        // Under the GEAENDERT order, Umsatz neu comes first, so ums finds it even though the table
        // starts on Umsatz alt.
        form->wwKeyCombo1->choose(QStringLiteral("GEAENDERT"));
        goTo(form, QStringLiteral("Umsatz alt"));
        typeInChooser(form, QStringLiteral("ums"));
        QCOMPARE(table(form).fieldAsString(kLabel), QStringLiteral("Umsatz neu"));
    }

    void backspaceDoesNotCompleteAgain()
    {
        TForm1 *form = open({QStringLiteral("Umsatz"), QStringLiteral("Kunden")});
        QVERIFY(form);
        StatementChooser *chooser = form->wwDBLookupCombo_BefehlsAuswahl;
        typeInChooser(form, QStringLiteral("ums"));
        QCOMPARE(chooser->text(), QStringLiteral("Umsatz"));
        // The first Backspace only removes the selected completion, atz.
        keyInChooser(form, Qt::Key_Backspace); // drops the completed part
        QCOMPARE(chooser->text(), QStringLiteral("Ums"));
        keyInChooser(form, Qt::Key_Backspace);
        QCOMPARE(chooser->text(), QStringLiteral("Um"));
        // Deleting typed text does not move the table back: it stays on Umsatz.
        QCOMPARE(table(form).fieldAsString(kLabel), QStringLiteral("Umsatz"));
    }

    void closeUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("current");
        // The three labels sort as Kunden, Lager, Umsatz. Down after ku moves from Kunden to
        // Lager; the mouse row is row 2, Umsatz; with xq nothing is found, so Escape leaves the
        // table on Umsatz, where goTo put it.
        QTest::newRow("enter after typing") << "ku" << "enter" << "Kunden";
        QTest::newRow("escape keeps where the list went") << "ku" << "escape" << "Kunden";
        QTest::newRow("down arrow then enter") << "ku" << "down" << "Lager";
        QTest::newRow("mouse on a row") << "ku" << "click" << "Umsatz";
        QTest::newRow("nothing found, escape") << "xq" << "escape" << "Umsatz";
    }

    void closeUp()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, current);
        TForm1 *form = open({QStringLiteral("Kunden"), QStringLiteral("Lager"), QStringLiteral("Umsatz")});
        QVERIFY(form);
        StatementChooser *chooser = form->wwDBLookupCombo_BefehlsAuswahl;
        // Umsatz is chosen first so that every close-up can be seen to move the table away from
        // it, or leave it there.
        goTo(form, QStringLiteral("Umsatz"));
        // A label typed but not saved is thrown away by the close-up.
        typeInLabelField(form, QStringLiteral("nicht gespeichert"));
        chooser->setFocus();
        typeInChooser(form, typed);
        QVERIFY(chooser->isDroppedDown());
        if (how == QLatin1String("enter")) {
            keyInChooser(form, Qt::Key_Return);
        } else if (how == QLatin1String("escape")) {
            keyInChooser(form, Qt::Key_Escape);
        } else if (how == QLatin1String("down")) {
            keyInChooser(form, Qt::Key_Down);
            QCOMPARE(table(form).fieldAsString(kLabel), current); // moved before the list closes
            keyInChooser(form, Qt::Key_Return);
        } else {
            QTableView *list = chooser->listView();
            const QModelIndex cell = list->model()->index(2, 1);
            // The click lands on the second column, the change date; any cell of a row chooses
            // that row.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
        }
        // QTRY, because the focus may only move once the popup has closed.
        QTRY_COMPARE(form->focusWidget(), form->DBAdvGlowNavigator1);
        QVERIFY(!chooser->isDroppedDown());
        QCOMPARE(table(form).fieldAsString(kLabel), current);
        QCOMPARE(form->EditBezeichnung->text(), current);
        // The close-up empties the chooser's text.
        QCOMPARE(chooser->text(), QString());
        // The unsaved label appears in no record.
        QVERIFY(!labelsOf(table(form)).contains(QStringLiteral("nicht gespeichert")));
    }

    void chooserMoveRefusedByPendingPost()
    {
        TForm1 *form = open({QStringLiteral("Kunden"), QStringLiteral("Lager")});
        QVERIFY(form);
        goTo(form, QStringLiteral("Lager"));
        QVERIFY(table(form).edit());
        // The edit is left pending with a label that already exists, so any move that needs a post
        // is refused.
        QVERIFY(table(form).setFieldString(kLabel, QStringLiteral("Kunden"))); // a duplicate
        // The sound recorder is emptied, so only the sounds of the refused move are compared.
        m_fixture->sounds.clear();
        typeInChooser(form, QStringLiteral("k"));
        QCOMPARE(m_fixture->sounds.played(), kRefused);
        QCOMPARE(table(form).state(), StatementTable::State::Edit);
        // Even after the refusal, the list's current row matches the record the table stayed on.
        QCOMPARE(form->wwDBLookupCombo_BefehlsAuswahl->listView()->currentIndex().row(), table(form).currentIndex());
    }

    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("typed"); // one after the other, each ended with Enter
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("switched"); // the order changed, so the pending change was posted
        // IDs in the order Mitte, Alt, Neu; saved in the order Mitte, Neu; Alt never stamped.
        const QStringList byLabel = {"Alt", "Mitte", "Neu"};
        // Newest first: Neu (+2 s), then Mitte (+1 s), then Alt, which has no stamp and comes
        // last.
        const QStringList newestFirst = {"Neu", "Mitte", "Alt"};
        QTest::newRow("GEAENDERT: newest first") << QStringList{"GEAENDERT"} << "GEAENDERT" << newestFirst << true;
        // The text typed is matched without regard to case and shown in the index's own spelling.
        QTest::newRow("any letter case") << QStringList{"geaendert"} << "GEAENDERT" << newestFirst << true;
        QTest::newRow("SUCHBEGRIFF index") << QStringList{"SUCHBEGRIFF"} << "SUCHBEGRIFF" << byLabel << true;
        // Suchbegriff is what the chooser already shows; entering it again changes nothing, so the
        // pending edit is not posted.
        QTest::newRow("Suchbegriff unchanged: nothing") << QStringList{"Suchbegriff"} << "Suchbegriff" << byLabel << false;
        // After a real change, Suchbegriff gives the natural ID order Mitte, Alt, Neu, which
        // differs from the label order shown when the window opens.
        QTest::newRow("then Suchbegriff: natural order") << QStringList{"GEAENDERT", "Suchbegriff"} << "Suchbegriff"
                                                         << QStringList{"Mitte", "Alt", "Neu"} << true;
        // ID names no index: the second entry is ignored and GEAENDERT stays shown, but the first
        // switch has already posted.
        QTest::newRow("no such index: ignored") << QStringList{"GEAENDERT", "ID"} << "GEAENDERT" << newestFirst << true;
    }

    void sortOrder()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, order);
        QFETCH(bool, switched);
        TForm1 *form = open({QStringLiteral("Mitte"), QStringLiteral("Alt"), QStringLiteral("Neu")});
        QVERIFY(form);
        SortChooser *sort = form->wwKeyCombo1;
        QCOMPARE(sort->currentText(), QStringLiteral("Suchbegriff"));
        const QDateTime base = QDateTime::currentDateTime();
        // Stamps relative to one base time: Mitte at +1 s, Neu at +2 s; Alt is never stamped.
        for (const auto &[label, offset] : {std::pair{QStringLiteral("Mitte"), 1}, std::pair{QStringLiteral("Neu"), 2}}) {
            goTo(form, label);
            QVERIFY(table(form).edit());
            QVERIFY(table(form).setFieldDateTime(QStringLiteral("GEAENDERT"), base.addSecs(offset)));
            QVERIFY(table(form).post());
        }
        // The current record stays current, and its pending change is posted first.
        goTo(form, QStringLiteral("Mitte"));
        form->DBAdvMemo1->setFocus();
        QTest::keyClick(form->DBAdvMemo1, Qt::Key_End);
        QTest::keyClicks(form->DBAdvMemo1, QStringLiteral(" -- x"));
        // Typing in the SQL editor leaves the record modified, so a switch of order must post it
        // first.
        QVERIFY(table(form).isModified());

        for (const QString &text : typed) {
            sort->lineEdit()->setFocus();
            sort->lineEdit()->selectAll();
            // Each name is entered by selecting the whole entry, typing the name and pressing
            // Return.
            QTest::keyClicks(sort->lineEdit(), text);
            QTest::keyClick(sort->lineEdit(), Qt::Key_Return);
        }
        QCOMPARE(sort->currentText(), shown);
        QCOMPARE(labelsOf(table(form)), order);
        QCOMPARE(table(form).fieldAsString(kLabel), QStringLiteral("Mitte"));
        // A switch posts the pending edit, which returns the table to Browse and stores the
        // appended comment; without a switch the table stays in Edit and the field lacks the
        // comment.
        QCOMPARE(table(form).state(), switched ? StatementTable::State::Browse : StatementTable::State::Edit);
        QCOMPARE(table(form).fieldAsBytes(QStringLiteral("SQL_BEFEHL")).contains(" -- x"), switched);
        // The chooser's list follows the order.
        QCOMPARE(form->wwDBLookupCombo_BefehlsAuswahl->listView()->model()->index(0, 0).data().toString(),
                 order.first());
        // No prompt appears, whether or not the order changes.
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
    }

    void sortChooserListsSortedIndexNames()
    {
        TForm1 *form = open({QStringLiteral("A")});
        QVERIFY(form);
        SortChooser *sort = form->wwKeyCombo1;
        sort->showPopup();
        QStringList items;
        for (int i = 0; i < sort->count(); ++i)
            items << sort->itemText(i);
        // The drop-down lists only the index names, sorted; the Suchbegriff entry shown at the
        // start is not one of them.
        QCOMPARE(items, (QStringList{"GEAENDERT", "SUCHBEGRIFF"}));
        // A pick from the list switches at once.
        QTest::keyClick(sort->view(), Qt::Key_Home);
        // Home then Return picks the first entry, GEAENDERT, straight from the list with no
        // typing.
        QTest::keyClick(sort->view(), Qt::Key_Return);
        QTRY_COMPARE(table(form).activeIndexName(), QStringLiteral("GEAENDERT"));
        QCOMPARE(sort->currentText(), QStringLiteral("GEAENDERT"));
        // Closing the window with text in the entry: it loses the focus after the table is gone.
        sort->lineEdit()->setFocus();
        QTest::keyClicks(sort->lineEdit(), QStringLiteral("SUCH"));
        // The window is destroyed while the entry still holds text and focus; the test passes if
        // this teardown runs through.
        m_fixture->destroyForm();
    }

    void sortChangeRefusedByPendingPost()
    {
        TForm1 *form = open({QStringLiteral("Kunden"), QStringLiteral("Lager")});
        QVERIFY(form);
        goTo(form, QStringLiteral("Lager"));
        QVERIFY(table(form).edit());
        QVERIFY(table(form).setFieldString(kLabel, QStringLiteral("Kunden")));
        m_fixture->sounds.clear();
        // With a duplicate label pending, a change of order is refused with the refusal sounds, no
        // prompt, the chooser back on Suchbegriff and the edit still pending.
        form->wwKeyCombo1->choose(QStringLiteral("GEAENDERT"));
        QCOMPARE(m_fixture->sounds.played(), kRefused);
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
        QCOMPARE(form->wwKeyCombo1->currentText(), QStringLiteral("Suchbegriff"));
        QCOMPARE(table(form).state(), StatementTable::State::Edit);
    }

    void labelFieldTypingLimitAndPrompt()
    {
        // One record whose stored label is 60 characters long, longer than the typing limit.
        TForm1 *form = open({QString(60, u'x')});
        QVERIFY(form);
        QLineEdit *edit = form->EditBezeichnung;
        QCOMPARE(edit->placeholderText(), QStringLiteral("Geben Sie hier eine Bezeichnung für den SQL - Befehl ein"));
        QCOMPARE(edit->palette().color(QPalette::PlaceholderText), QColor(Qt::gray));
        // A stored 60-character label is shown whole; typing cannot make it longer, deleting works.
        QCOMPARE(edit->text(), QString(60, u'x'));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_End);
        // At 60 characters the field accepts no more keys, yet Backspace still shortens it to 59.
        QTest::keyClicks(edit, QStringLiteral("yz"));
        QCOMPARE(edit->text(), QString(60, u'x'));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text().size(), 59);
        // From empty, at most 50 typed characters; text pasted beyond that is cut where it went in.
        edit->clear();
        // From empty, 55 keys leave 50 characters.
        QTest::keyClicks(edit, QString(55, u'a'));
        QCOMPARE(edit->text(), QString(50, u'a'));
        edit->setText(QString(48, u'b'));
        edit->setCursorPosition(0);
        // With 48 characters present, only 2 of the 4 keys fit, and they go in at the cursor: the
        // result is 12 followed by the 48 b's, with nothing cut at the end.
        QTest::keyClicks(edit, QStringLiteral("1234"));
        QCOMPARE(edit->text(), QStringLiteral("12") + QString(48, u'b'));
    }

    void labelFieldKeyStartsEditing()
    {
        TForm1 *form = open({QStringLiteral("Kunden")});
        QVERIFY(form);
        // Without replace, the keys are added to the existing text; the first key already puts the
        // table into Edit.
        typeInLabelField(form, QStringLiteral("Neu"), false);
        QCOMPARE(table(form).state(), StatementTable::State::Edit);
        // Only a save copies the label field: it is not in the record yet.
        QCOMPARE(table(form).fieldAsString(kLabel), QStringLiteral("Kunden"));
    }

    void labelFieldKeyOnEmptyLibraryStartsNewStatement()
    {
        TForm1 *form = open({});
        QVERIFY(form);
        form->EditBezeichnung->setFocus();
        // On an empty library even a Shift press starts an insert, and the label field receives a
        // placeholder label.
        QTest::keyClick(form->EditBezeichnung, Qt::Key_Shift);
        QCOMPARE(table(form).state(), StatementTable::State::Insert);
        QVERIFY2(QRegularExpression(kPlaceholder).match(form->EditBezeichnung->text()).hasMatch(),
                 qPrintable(form->EditBezeichnung->text()));
    }

    void navigatorEnabling_data()
    {
        QTest::addColumn<QString>("where");
        // One character per button, compared as a string; the loop over Nav::ButtonCount must
        // produce as many characters as each row has.
        QTest::addColumn<QString>("enabled"); // first, prior, next, last, insert, delete, edit, post, cancel, refresh
        // On the first record, first and prior are off; post and cancel are off while nothing is
        // pending.
        QTest::newRow("first of three") << "first" << "0011111001";
        QTest::newRow("middle") << "middle" << "1111111001";
        QTest::newRow("last") << "last" << "1100111001";
        // While editing, the moves stay enabled, edit and refresh are off, and post and cancel are
        // on.
        QTest::newRow("editing the middle") << "edit" << "1111110110";
        QTest::newRow("inserting") << "insert" << "1111110110";
        // On an empty library only insert, edit and refresh are enabled.
        QTest::newRow("empty library") << "empty" << "0000101001";
        QTest::newRow("inserting into an empty library") << "emptyInsert" << "0000110110";
    }

    void navigatorEnabling()
    {
        QFETCH(QString, where);
        QFETCH(QString, enabled);
        const bool empty = where.startsWith(QLatin1String("empty"));
        TForm1 *form = open(empty ? QStringList{} : QStringList{"A", "B", "C"});
        QVERIFY(form);
        Nav *nav = form->DBAdvGlowNavigator1;
        // Each case starts on the first record; middle, edit and insert step once with Next, and
        // last jumps with Last.
        if (where == QLatin1String("middle") || where == QLatin1String("edit") || where == QLatin1String("insert"))
            nav->click(Nav::Next);
        else if (where == QLatin1String("last"))
            nav->click(Nav::Last);
        if (where == QLatin1String("edit"))
            nav->click(Nav::Edit);
        if (where == QLatin1String("insert") || where == QLatin1String("emptyInsert"))
            nav->click(Nav::Insert);
        QString actual;
        for (int i = 0; i < Nav::ButtonCount; ++i)
            actual += nav->button(Nav::Button(i))->isEnabled() ? u'1' : u'0';
        QCOMPARE(actual, enabled);
    }

    void navigatorMovesAndHints()
    {
        TForm1 *form = open({"A", "B", "C"});
        QVERIFY(form);
        Nav *nav = form->DBAdvGlowNavigator1;
        QCOMPARE(nav->button(Nav::Post)->toolTip(), QStringLiteral("Datensatz speichern"));
        QTest::mouseClick(nav->button(Nav::Last), Qt::LeftButton);
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("C"));
        QTest::mouseClick(nav->button(Nav::Prior), Qt::LeftButton);
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("B"));
        QCOMPARE(form->DBAdvMemo1->textLines(), QStringList{"select 'B'"});
        // A label typed and not saved is not stored; the field shows the next statement's.
        typeInLabelField(form, QStringLiteral("Umbenannt"));
        // Moving on drops the unsaved label: the field shows C, and the labels in the table are
        // unchanged.
        QTest::mouseClick(nav->button(Nav::Next), Qt::LeftButton);
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("C"));
        QCOMPARE(labelsOf(table(form)), (QStringList{"A", "B", "C"}));
        QTest::mouseClick(nav->button(Nav::First), Qt::LeftButton);
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("A"));
        // No prompt asks whether to keep the typed label.
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
    }

    void navigatorPost()
    {
        TForm1 *form = open({"A", "B"});
        QVERIFY(form);
        goTo(form, QStringLiteral("B"));
        // The current alias is saved, not the one the alias chooser happens to show.
        form->sAlias = QStringLiteral("VERKAUF");
        // The chooser is set to QAR_GLOBAL while sAlias holds VERKAUF; the post must store sAlias
        // and make the chooser show it.
        form->ColumnComboBoxAliase->selectByText(QStringLiteral("QAR_GLOBAL"));
        typeInLabelField(form, QStringLiteral("Bestand"));
        // One millisecond is subtracted, so a stamp taken within the same millisecond still passes
        // the >= check.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        m_fixture->sounds.clear();
        QTest::mouseClick(form->DBAdvGlowNavigator1->button(Nav::Post), Qt::LeftButton);
        // A successful post plays exactly one sound.
        QCOMPARE(m_fixture->sounds.played(), QStringList{QStringLiteral("GESPEICHERT")});
        QCOMPARE(table(form).state(), StatementTable::State::Browse);
        QCOMPARE(table(form).fieldAsString(kLabel), QStringLiteral("Bestand"));
        QCOMPARE(table(form).fieldAsString(QStringLiteral("ALIASNAME")), QStringLiteral("VERKAUF"));
        QVERIFY(table(form).fieldAsDateTime(QStringLiteral("GEAENDERT")) >= before);
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("Bestand"));
        QCOMPARE(form->ColumnComboBoxAliase->selectedAlias(), QStringLiteral("VERKAUF"));
        QCOMPARE(form->focusWidget(), form->DBAdvGlowNavigator1);
        // In label order: the renamed B now sorts as Bestand.
        QCOMPARE(labelsOf(table(form)), (QStringList{"A", "Bestand"}));
    }

    void navigatorPostLongLabelIsCut()
    {
        TForm1 *form = open({"A"});
        QVERIFY(form);
        QVERIFY(table(form).edit());
        // setText bypasses the 50-character typing limit, so the post itself must cut the label to
        // 60 and write the cut text back into the field.
        form->EditBezeichnung->setText(QString(70, u'L'));
        form->DBAdvGlowNavigator1->click(Nav::Post);
        QCOMPARE(table(form).fieldAsString(kLabel), QString(60, u'L'));
        QCOMPARE(form->EditBezeichnung->text(), QString(60, u'L'));
    }

    void navigatorPostRefused()
    {
        TForm1 *form = open({"A", "B"});
        QVERIFY(form);
        goTo(form, QStringLiteral("B"));
        // The label A duplicates the first record, so the post is refused: refusal sounds, a
        // banner, no prompt, the edit kept and the focus returned to the label field.
        typeInLabelField(form, QStringLiteral("A"));
        m_fixture->sounds.clear();
        form->DBAdvGlowNavigator1->click(Nav::Post);
        QCOMPARE(m_fixture->sounds.played(), kRefused);
        QVERIFY(bannerText(form).contains(QStringLiteral("Datensatz existiert bereits!")));
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
        QCOMPARE(table(form).state(), StatementTable::State::Edit);
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("A"));
        QCOMPARE(form->focusWidget(), form->EditBezeichnung);
        // Corrected and saved again.
        typeInLabelField(form, QStringLiteral("C"));
        form->DBAdvGlowNavigator1->click(Nav::Post);
        // Once the duplicate is corrected, the same post succeeds, and B is stored as C.
        QCOMPARE(labelsOf(table(form)), (QStringList{"A", "C"}));
    }

    void newStatementsWithPlaceholderLabels()
    {
        TForm1 *form = open({"A"});
        QVERIFY(form);
        Nav *nav = form->DBAdvGlowNavigator1;
        nav->click(Nav::Insert);
        QCOMPARE(table(form).state(), StatementTable::State::Insert);
        // The insert fills the label field with a placeholder and moves the focus to the SQL
        // editor.
        const QString placeholder = form->EditBezeichnung->text();
        QVERIFY2(QRegularExpression(kPlaceholder).match(placeholder).hasMatch(), qPrintable(placeholder));
        QCOMPARE(form->focusWidget(), form->DBAdvMemo1);
        nav->click(Nav::Post);
        QCOMPARE(labelsOf(table(form)).size(), 2);
        QVERIFY(labelsOf(table(form)).contains(placeholder));
        // A second new statement with the same placeholder collides and stays in insert state.
        nav->click(Nav::Insert);
        // Reusing the stored placeholder makes the second insert collide with the first.
        form->EditBezeichnung->setText(placeholder);
        m_fixture->sounds.clear();
        nav->click(Nav::Post);
        QCOMPARE(m_fixture->sounds.played(), kRefused);
        QCOMPARE(table(form).state(), StatementTable::State::Insert);
        // Cancel ends the insert, and the label field shows the current record's label again.
        nav->click(Nav::Cancel);
        QCOMPARE(table(form).state(), StatementTable::State::Browse);
        QCOMPARE(form->EditBezeichnung->text(), table(form).fieldAsString(kLabel));
        QCOMPARE(labelsOf(table(form)).size(), 2);
    }

    void cancelEditKeepsLabelField()
    {
        TForm1 *form = open({"A"});
        QVERIFY(form);
        typeInLabelField(form, QStringLiteral("getippt"));
        form->DBAdvGlowNavigator1->click(Nav::Cancel);
        QCOMPARE(table(form).state(), StatementTable::State::Browse);
        // Unlike a move, Cancel leaves the typed text in the label field while the table returns
        // to Browse.
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("getippt"));
        QCOMPARE(labelsOf(table(form)), QStringList{"A"});
    }

    void navigatorDelete_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("labelField");
        // Rows are: whether an insert is pending, the answer given, the labels left and the label
        // field after. OK deletes B and lands on C; Abbrechen keeps B; during an insert, OK
        // cancels the insert and B remains.
        QTest::newRow("OK deletes") << false << true << QStringList{"A", "C"} << "C";
        QTest::newRow("Abbrechen keeps") << false << false << QStringList{"A", "B", "C"} << "B";
        QTest::newRow("during insert cancels it") << true << true << QStringList{"A", "B", "C"} << "B";
    }

    void navigatorDelete()
    {
        QFETCH(bool, inserting);
        QFETCH(bool, answer);
        QFETCH(QStringList, left);
        QFETCH(QString, labelField);
        TForm1 *form = open({"A", "B", "C"});
        QVERIFY(form);
        goTo(form, QStringLiteral("B"));
        Nav *nav = form->DBAdvGlowNavigator1;
        if (inserting)
            nav->click(Nav::Insert);
        // The answer applies to this one Delete and is set back to true straight after, so no
        // later prompt in this test gets a false answer.
        m_fixture->prompts.confirmAnswer = answer;
        nav->click(Nav::Delete);
        m_fixture->prompts.confirmAnswer = true;
        // Exactly one confirmation is asked in every row, even while an insert is pending.
        QCOMPARE(m_fixture->prompts.entries.size(), 1);
        QCOMPARE(m_fixture->prompts.entries.at(0).kind, PromptRecorder::Kind::Confirm);
        QCOMPARE(m_fixture->prompts.entries.at(0).title, QStringLiteral("Bestätigen"));
        QCOMPARE(m_fixture->prompts.entries.at(0).text, QStringLiteral("Datensatz löschen?"));
        QCOMPARE(labelsOf(table(form)), left);
        QCOMPARE(table(form).state(), StatementTable::State::Browse);
        QCOMPARE(form->EditBezeichnung->text(), labelField);
    }

    void deletingTheLastStatement()
    {
        TForm1 *form = open({"A"});
        QVERIFY(form);
        form->ColumnComboBoxAliase->selectByText(QStringLiteral("QAR_GLOBAL"));
        form->DBAdvGlowNavigator1->click(Nav::Delete);
        // Deleting the only statement empties the table, the label field and the chooser's list,
        // but leaves the alias chooser on QAR_GLOBAL.
        QCOMPARE(table(form).recordCount(), 0);
        QCOMPARE(form->EditBezeichnung->text(), QString());
        QCOMPARE(form->ColumnComboBoxAliase->selectedAlias(), QStringLiteral("QAR_GLOBAL"));
        QCOMPARE(form->wwDBLookupCombo_BefehlsAuswahl->listView()->model()->rowCount(), 0);
    }

    void aliasChange()
    {
        TForm1 *form = open({"A", "B"});
        QVERIFY(form);
        goTo(form, QStringLiteral("B"));
        typeInLabelField(form, QStringLiteral("B neu"));
        QCOMPARE(form->sAlias, QStringLiteral("QAR_GLOBAL"));
        m_fixture->sounds.clear();
        // Choosing VERKAUF posts the pending label with the new alias. It plays no sound, leaves
        // GEAENDERT null and reconnects the query connection to VERKAUF.
        chooseAlias(form, QStringLiteral("VERKAUF"));
        QCOMPARE(form->sAlias, QStringLiteral("VERKAUF"));
        QCOMPARE(table(form).state(), StatementTable::State::Browse);
        QCOMPARE(table(form).fieldAsString(QStringLiteral("ALIASNAME")), QStringLiteral("VERKAUF"));
        QCOMPARE(table(form).fieldAsString(kLabel), QStringLiteral("B neu"));
        QVERIFY(table(form).fieldIsNull(QStringLiteral("GEAENDERT")));
        QCOMPARE(m_fixture->sounds.played(), QStringList());
        QCOMPARE(form->AdsConnectionErgebnisAbfrage->aliasName(), QStringLiteral("VERKAUF"));
        QVERIFY(form->AdsConnectionErgebnisAbfrage->isConnected());
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
    }

    void aliasChangeDuringInsertStoresPlaceholder()
    {
        TForm1 *form = open({"A"});
        QVERIFY(form);
        form->DBAdvGlowNavigator1->click(Nav::Insert);
        const QString placeholder = form->EditBezeichnung->text();
        // An alias change during an insert stores the new record under its placeholder label,
        // which makes two records.
        chooseAlias(form, QStringLiteral("VERKAUF"));
        QCOMPARE(table(form).state(), StatementTable::State::Browse);
        QCOMPARE(labelsOf(table(form)).size(), 2);
        goTo(form, placeholder);
        QCOMPARE(table(form).fieldAsString(QStringLiteral("ALIASNAME")), QStringLiteral("VERKAUF"));
        QVERIFY(table(form).fieldIsNull(QStringLiteral("GEAENDERT")));
    }

    void aliasChangeFailingReconnectKeepsTheSave()
    {
        TForm1 *form = open({"A"});
        QVERIFY(form);
        // KAPUTT cannot be connected, yet the alias is still stored in the record and in sAlias;
        // exactly one error prompt appears, showing the connection's own error text.
        chooseAlias(form, QStringLiteral("KAPUTT"));
        QCOMPARE(form->sAlias, QStringLiteral("KAPUTT"));
        QCOMPARE(table(form).fieldAsString(QStringLiteral("ALIASNAME")), QStringLiteral("KAPUTT"));
        QCOMPARE(m_fixture->prompts.texts(PromptRecorder::Kind::Error).size(), 1);
        QCOMPARE(m_fixture->prompts.texts(PromptRecorder::Kind::Error).at(0), form->AdsConnectionErgebnisAbfrage->errorText());
        QVERIFY(!form->AdsConnectionErgebnisAbfrage->isConnected());
    }

    void aliasChangeRefusedLeavesConnection()
    {
        TForm1 *form = open({"A", "B"});
        QVERIFY(form);
        goTo(form, QStringLiteral("B"));
        const QString connectionAlias = form->AdsConnectionErgebnisAbfrage->aliasName();
        // The label A duplicates the first record, so the post that the alias change needs is
        // refused.
        typeInLabelField(form, QStringLiteral("A"));
        m_fixture->sounds.clear();
        chooseAlias(form, QStringLiteral("KAPUTT"));
        QCOMPARE(m_fixture->sounds.played(), kRefused);
        // sAlias takes the new alias even though the post was refused, while the connection keeps
        // its previous alias and the table stays in Edit.
        QCOMPARE(form->sAlias, QStringLiteral("KAPUTT"));
        QCOMPARE(table(form).state(), StatementTable::State::Edit);
        QCOMPARE(form->AdsConnectionErgebnisAbfrage->aliasName(), connectionAlias);
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
    }

    void copySqlIntoDescription()
    {
        TForm1 *form = open({"A"});
        QVERIFY(form);
        QVERIFY(table(form).edit());
        // A minimal RTF description is saved first, so the later change is an edit of a stored
        // record.
        QVERIFY(table(form).setFieldBytes(QStringLiteral("BESCHREIBUNG"), "{\\rtf1 alt}"));
        QVERIFY(table(form).post());
        // The description editor holds an unsaved change of its own; the copy replaces it.
        form->wwDBRichEdit1->setFocus();
        // Typing in the description editor puts the table into Edit.
        QTest::keyClicks(form->wwDBRichEdit1, QStringLiteral("getippt "));
        QCOMPARE(table(form).state(), StatementTable::State::Edit);
        // An unsaved change in the SQL editor is stored with the copy.
        form->DBAdvMemo1->setFocus();
        QTest::keyClick(form->DBAdvMemo1, Qt::Key_End);
        QTest::keyClicks(form->DBAdvMemo1, QStringLiteral(" -- x"));
        m_fixture->sounds.clear();
        QTest::mouseClick(form->AdvGlowButton1, Qt::LeftButton);
        // The stored SQL is the editor's text with the appended comment, ended by CR LF.
        const QByteArray expected = QByteArray("select 'A' -- x\r\n");
        QCOMPARE(table(form).state(), StatementTable::State::Browse);
        // The description is stored as the editor writes it: RTF holding the SQL text.
        const QByteArray description = table(form).fieldAsBytes(QStringLiteral("BESCHREIBUNG"));
        // The plain text read from the RTF ends with a newline, which the editor's toPlainText
        // does not show.
        QVERIFY(description.startsWith("{\\rtf1"));
        QCOMPARE(Rtf::plainText(description), QStringLiteral("select 'A' -- x\n"));
        QCOMPARE(form->wwDBRichEdit1->toPlainText(), QStringLiteral("select 'A' -- x"));
        QCOMPARE(table(form).fieldAsBytes(QStringLiteral("SQL_BEFEHL")), expected);
        // The copy neither stamps GEAENDERT nor plays a sound.
        QVERIFY(table(form).fieldIsNull(QStringLiteral("GEAENDERT")));
        QCOMPARE(m_fixture->sounds.played(), QStringList());
        QCOMPARE(form->AdvGlowButton1->text(), QStringLiteral("Kopiere SQL - Befehl --> Rich"));
    }

    void fileDrop()
    {
        TForm1 *form = open({"A"});
        QVERIFY(form);
        form->sAlias = QStringLiteral("VERKAUF");
        const QString folder = m_fixture->suite().work();
        // The first file mixes LF and CR LF line ends and holds a tab and two bytes above 0x7F; it
        // must be stored byte for byte.
        const QByteArray first = "SELECT 1\nFROM T\r\n\t-- \xE4\xFF";
        // The NUL byte is appended separately, because a string literal would end at it; the
        // length of 10 also keeps the literal's own terminator out.
        const QByteArray second = QByteArray("SELECT 2\r\n", 10) + QByteArray(1, '\0') + "x";
        // 66 characters plus .sql make a 70-character file name, so the label is its first 60
        // characters.
        const QString longName = QString(66, u'n') + QStringLiteral(".sql");
        QVERIFY(TestSupport::writeFile(folder + QStringLiteral("/eins.sql"), first));
        QVERIFY(TestSupport::writeFile(folder + u'/' + longName, second));
        m_fixture->sounds.clear();
        dropFiles(form, {folder + QStringLiteral("/eins.sql"), folder + u'/' + longName});
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
        QCOMPARE(m_fixture->sounds.played(), QStringList());
        // One stored statement plus two dropped files make three records, with no prompt and no
        // sound.
        QCOMPARE(table(form).recordCount(), 3);
        QCOMPARE(table(form).state(), StatementTable::State::Browse);
        // The last file is the current statement; the editor has loaded it as well.
        QCOMPARE(table(form).fieldAsString(kLabel), longName.left(60));
        QCOMPARE(form->EditBezeichnung->text(), longName.left(60));
        QCOMPARE(table(form).fieldAsBytes(QStringLiteral("SQL_BEFEHL")), second);
        QCOMPARE(form->DBAdvMemo1->textLines().first(), QStringLiteral("SELECT 2"));
        goTo(form, QStringLiteral("eins.sql"));
        QCOMPARE(table(form).fieldAsBytes(QStringLiteral("SQL_BEFEHL")), first);
        // The description holds the dropped file's full path, encoded with CodePage::fromUnicode.
        QCOMPARE(table(form).fieldAsBytes(QStringLiteral("BESCHREIBUNG")),
                 CodePage::fromUnicode(folder + QStringLiteral("/eins.sql")));
        QCOMPARE(table(form).fieldAsString(QStringLiteral("ALIASNAME")), QStringLiteral("VERKAUF"));
        QVERIFY(!table(form).fieldIsNull(QStringLiteral("GEAENDERT")));
        // In the natural order they are the last two statements.
        form->wwKeyCombo1->choose(QStringLiteral("SUCHBEGRIFF"));
        // Choosing the shown Suchbegriff alone would change nothing, so SUCHBEGRIFF is chosen
        // first; the natural order then lists A followed by the files in the order they were
        // dropped.
        form->wwKeyCombo1->choose(QStringLiteral("Suchbegriff"));
        QCOMPARE(labelsOf(table(form)).mid(1), (QStringList{"eins.sql", longName.left(60)}));
    }

    void fileDropStops_data()
    {
        QTest::addColumn<QString>("middle"); // the second of three dropped files
        QTest::addColumn<bool>("errorBox");
        QTest::addColumn<bool>("inserting");
        // Rows are: middle file, error box expected, insert left pending. A file named A
        // duplicates a label and leaves a refused insert with no box; a missing file or a folder
        // shows one error box naming it.
        QTest::newRow("name of an existing label") << "A" << false << true;
        QTest::newRow("missing file") << "fehlt.sql" << true << false;
        QTest::newRow("a folder") << "ordner" << true << false;
    }

    void fileDropStops()
    {
        QFETCH(QString, middle);
        QFETCH(bool, errorBox);
        QFETCH(bool, inserting);
        TForm1 *form = open({"A"});
        QVERIFY(form);
        const QString folder = m_fixture->suite().work();
        QVERIFY(TestSupport::writeFile(folder + QStringLiteral("/eins.sql"), "eins"));
        // A file literally named A, the same as the stored label.
        QVERIFY(TestSupport::writeFile(folder + QStringLiteral("/A"), "doppelt"));
        QVERIFY(TestSupport::writeFile(folder + QStringLiteral("/drei.sql"), "drei"));
        // The folder is created so that the ordner row drops a directory, not a file.
        QVERIFY(QDir(folder).mkpath(QStringLiteral("ordner")));
        m_fixture->sounds.clear();
        dropFiles(form, {folder + QStringLiteral("/eins.sql"), folder + u'/' + middle, folder + QStringLiteral("/drei.sql")});
        QCOMPARE(m_fixture->prompts.texts(PromptRecorder::Kind::Error).size(), errorBox ? 1 : 0);
        if (errorBox)
            QVERIFY(m_fixture->prompts.texts(PromptRecorder::Kind::Error).at(0).contains(middle));
        QCOMPARE(m_fixture->sounds.played(), inserting ? kRefused : QStringList());
        QCOMPARE(table(form).state(), inserting ? StatementTable::State::Insert : StatementTable::State::Browse);
        // In every row the drop stops at the middle file: only eins.sql was added, and drei.sql
        // never was.
        QCOMPARE(labelsOf(table(form)), (QStringList{"A", "eins.sql"}));
        if (inserting) {
            // The refused record keeps every value; the label field keeps the placeholder.
            QCOMPARE(table(form).fieldAsString(kLabel), QStringLiteral("A"));
            // The editor shows doppelt when the refused insert holds that file, and otherwise
            // eins, the last file stored.
            QCOMPARE(table(form).fieldAsBytes(QStringLiteral("SQL_BEFEHL")), QByteArray("doppelt"));
            QVERIFY(QRegularExpression(kPlaceholder).match(form->EditBezeichnung->text()).hasMatch());
            QVERIFY(bannerText(form).contains(QStringLiteral("Datensatz existiert bereits!")));
        }
        // The editor did not load the file that stopped the drop.
        QCOMPARE(form->DBAdvMemo1->textLines(), inserting ? QStringList{QStringLiteral("doppelt")} : QStringList{"eins"});
    }

    void runMovesFocusToNavigator()
    {
        TForm1 *form = open({"A"});
        QVERIFY(form);
        QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
        // After a click on the execute button the focus is on the record navigator.
        QCOMPARE(form->focusWidget(), form->DBAdvGlowNavigator1);
    }
};

QTEST_MAIN(TestLibraryControls)
#include "tst_librarycontrols.moc"
