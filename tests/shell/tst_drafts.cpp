// The draft journal in the full window: typing is journalled, storing and cancelling remove the
// entry, and drafts of a window that went without storing are offered, restored or discarded.

#include "FrmlMain.h"

#include "DBAdvMemo.h"
#include "DraftJournal.h"
#include "FormFixture.h"
#include "StatementNavigator.h"
#include "StatementTable.h"

#include <QLineEdit>
#include <QtTest>

namespace {

// Key under which both a journalled entry's fields and the statement table hold the SQL text, so
// one name serves for the draft and for the stored record.
const QString kSql = QStringLiteral("SQL_BEFEHL");

// Each test gets a fresh suite with two statements; Alpha, added first, is the one the tests
// expect as statement 1, and Bravo is the one reached with Next.
struct Suite : FormFixture
{
    Suite()
    {
        QVERIFY(isValid());
        // A failing QVERIFY in a constructor only returns from the constructor: the failure is
        // recorded, but the test that built the Suite runs on.
        QVERIFY(suite().addStatements({{QStringLiteral("Alpha"), QStringLiteral("VERKAUF"), "select 'Alpha'\r\n"},
                                       {QStringLiteral("Bravo"), QStringLiteral("VERKAUF"), "select 'Bravo'\r\n"}}));
    }

    TForm1 &open()
    {
        TForm1 &form = create();
        // QVERIFY expands to a bare return, which cannot compile in a function that returns a
        // reference, so it is wrapped in a lambda that returns void.
        [&] { QVERIFY(showActive()); }();
        return form;
    }

    // Types at the end of the SQL text, as a user does.
    static void typeSql(TForm1 &form, const QString &text)
    {
        form.DBAdvMemo1->setFocus();
        // End moves the caret to the end of the first line. With "select 'Alpha'" there, typing "
        // where 1" gives "select 'Alpha' where 1", which the test checks for.
        QTest::keyClick(form.DBAdvMemo1, Qt::Key_End);
        QTest::keyClicks(form.DBAdvMemo1, text);
    }

    static QList<DraftEntry> journalled(TForm1 &form)
    {
        // Waits for pending writes first, so entries() reflects the finished journal and not a
        // state between writes.
        form.draftJournal()->waitForWrites();
        return form.draftJournal()->entries();
    }
};

} // namespace

class TestDrafts : public QObject
{
    Q_OBJECT

private slots:
    void typingIsJournalledUntilStoredOrCancelled_data()
    {
        // The navigator button is kept as a plain int so the column needs no registered enum type;
        // it is turned back with StatementNavigator::Button.
        QTest::addColumn<int>("end");
        QTest::newRow("stored") << int(StatementNavigator::Post);
        QTest::newRow("cancelled") << int(StatementNavigator::Cancel);
    }

    void typingIsJournalledUntilStoredOrCancelled()
    {
        QFETCH(int, end);
        Suite f;
        TForm1 &form = f.open();
        QVERIFY(form.draftJournal());
        Suite::typeSql(form, QStringLiteral(" where 1"));
        form.EditBezeichnung->setFocus();
        QTest::keyClicks(form.EditBezeichnung, QStringLiteral("X"));
        // Within the debounce interval, without any further event from the user.
        QTRY_COMPARE(Suite::journalled(form).size(), 1);
        // The label change can reach the journal in a later write than the SQL change, so this is
        // retried.
        QTRY_COMPARE(Suite::journalled(form).at(0).label, QStringLiteral("AlphaX"));
        const DraftEntry entry = Suite::journalled(form).at(0);
        QCOMPARE(entry.key, DraftJournal::keyForId(1));
        QCOMPARE(entry.statementId, 1);
        QCOMPARE(entry.alias, QStringLiteral("QAR_GLOBAL"));
        // startsWith, because the stored text still ends with the statement's line break.
        QVERIFY2(entry.fields.value(kSql).startsWith("select 'Alpha' where 1"), entry.fields.value(kSql).constData());

        form.DBAdvGlowNavigator1->click(StatementNavigator::Button(end));
        QCOMPARE(form.Tbl_SQLDatenbank->state(), StatementTable::State::Browse);
        // The entry must be gone at once after Post or Cancel, not only after the debounce
        // interval.
        QVERIFY(Suite::journalled(form).isEmpty());
        // Nothing comes back after the interval either.
        QTest::qWait(DraftJournal::kDebounceMs * 2);
        // Waiting twice the debounce interval checks that no delayed write brings the entry back.
        QVERIFY(Suite::journalled(form).isEmpty());
    }

    void movingToAnotherStatementStoresAndClears()
    {
        Suite f;
        TForm1 &form = f.open();
        Suite::typeSql(form, QStringLiteral(" -- a"));
        QTRY_COMPARE(Suite::journalled(form).size(), 1);
        // Moving to Bravo stores Alpha's change, so its entry must end without Post being pressed.
        form.DBAdvGlowNavigator1->click(StatementNavigator::Next);
        QCOMPARE(form.EditBezeichnung->text(), QStringLiteral("Bravo"));
        QVERIFY(Suite::journalled(form).isEmpty());
    }

    void draftsOfAWindowThatWentAreOffered_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<bool>("deletedMeanwhile");
        QTest::newRow("restore into its statement") << true << false;
        QTest::newRow("restore a statement deleted meanwhile") << true << true;
        QTest::newRow("discard") << false << false;
    }

    void draftsOfAWindowThatWentAreOffered()
    {
        QFETCH(bool, restore);
        QFETCH(bool, deletedMeanwhile);
        Suite f;
        {
            // The form reference lives only inside this block, because destroyForm removes the
            // window it refers to.
            TForm1 &form = f.open();
            Suite::typeSql(form, QStringLiteral(" -- entwurf"));
            QTRY_COMPARE(Suite::journalled(form).size(), 1);
            // Gone without a close sequence, as after a crash: the entry stays behind.
            f.destroyForm();
        }
        if (deletedMeanwhile)
            QVERIFY(f.suite().execBusiness({QStringLiteral("DELETE FROM SQL_ABFRAGEN WHERE ID = 1")}));
        // The prepared answer settles the first offer with Restore or Discard, without a real
        // dialog.
        f.draftOffers.answers = {{restore ? DraftOfferPrompt::Action::Restore : DraftOfferPrompt::Action::Discard, 0}};
        TForm1 &form = f.open();
        QTRY_COMPARE(f.draftOffers.shown.size(), 1);
        // The first offer in the first prompt that was shown.
        const DraftOffer offer = f.draftOffers.shown.at(0).at(0);
        QCOMPARE(offer.entry.label, QStringLiteral("Alpha"));
        QVERIFY2(offer.title.startsWith(QStringLiteral("Alpha – ")), qPrintable(offer.title));
        // With the statement deleted there is no stored text to compare, so the preview shows only
        // the added line; otherwise it shows the old line and the new one.
        QVERIFY2(offer.preview.contains(deletedMeanwhile ? QStringLiteral("+ select 'Alpha' -- entwurf")
                                                         : QStringLiteral("- select 'Alpha'\n+ select 'Alpha' -- entwurf")),
                 qPrintable(offer.preview));
        StatementTable &table = *form.Tbl_SQLDatenbank;
        if (!restore) {
            QCOMPARE(table.state(), StatementTable::State::Browse);
            QCOMPARE(table.fieldAsBytes(kSql), QByteArray("select 'Alpha'\r\n"));
            // After a discard, releasing the orphans must leave none.
            form.draftJournal()->releaseOrphans();
            QVERIFY(form.draftJournal()->orphans().isEmpty());
            return;
        }
        // In the statement, in the editor, not stored; journalled by this window now.
        QCOMPARE(table.state(), deletedMeanwhile ? StatementTable::State::Insert : StatementTable::State::Edit);
        QVERIFY(form.DBAdvMemo1->text().startsWith(QStringLiteral("select 'Alpha' -- entwurf")));
        QCOMPARE(form.EditBezeichnung->text(), QStringLiteral("Alpha"));
        // The orphan has been taken over: it is now this window's own entry, so one entry is
        // journalled and no orphans are left.
        QCOMPARE(form.draftJournal()->orphans().size(), 0);
        QCOMPARE(Suite::journalled(form).size(), 1);
        // Only an existing record still holds its old label in SUCHBEGRIFF.
        if (!deletedMeanwhile)
            QCOMPARE(table.fieldAsString(QStringLiteral("SUCHBEGRIFF")), QStringLiteral("Alpha"));
        // Saving it stores the draft and ends the entry.
        form.DBAdvGlowNavigator1->click(StatementNavigator::Post);
        QCOMPARE(table.state(), StatementTable::State::Browse);
        QVERIFY(table.fieldAsBytes(kSql).startsWith("select 'Alpha' -- entwurf"));
        QVERIFY(Suite::journalled(form).isEmpty());
    }
};

QTEST_MAIN(TestDrafts)
#include "tst_drafts.moc"
