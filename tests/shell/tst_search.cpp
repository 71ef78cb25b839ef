// The full-text search through the real window, on SQLite and PostgreSQL: the entry's keys, the
// terms that must search for exactly what was typed, a failing search, and the way from a hit
// back to its statement by a double-click on the grid.

#include "FrmlMain.h"

#include "AdsConnection.h"
#include "AdsQuery.h"
#include "CodePage.h"
#include "DataSource.h"
#include "FormFixture.h"
#include "ResultView.h"
#include "SearchEntry.h"
#include "StatementNavigator.h"
#include "StatementRunner.h"
#include "StatementTable.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {

// Name of the label column; labelsOf and moveSearchTo read it from the search result, the table
// tests read it from the statement table, and the error after a failed search names it.
const QString kLabel = QStringLiteral("SUCHBEGRIFF");
// Sounds in the order a refused pending post plays them, as doubleClickGoesToHit checks in its
// "refused" case.
const QStringList kRefused = {QStringLiteral("ERROR"), QStringLiteral("ABGEBROCHEN")};

// One statement of the test library; open() turns each one into a statement of group VERKAUF.
struct Row
{
    QString label;
    QByteArray sql;
    // Written as raw bytes through setFieldBytes in open(), after the window exists, so RTF
    // escapes and non-ASCII bytes reach the BESCHREIBUNG column as given here.
    QByteArray description; // empty: none
};

// Statements whose texts hold the characters a term built into the SQL text would trip over,
// next to near misses that a pattern (LIKE, a regular expression) would find as well.
const QList<Row> kLibrary = {
    {QStringLiteral("Alpha KUNDE"), "select 1", {}},
    {QStringLiteral("Anruf"), "select 2", "Anruf von O'Neil"},
    {QStringLiteral("Rabatt voll"), "select '100% Rabatt'", {}},
    {QStringLiteral("Rabatt tausend"), "select 1000", {}},
    {QStringLiteral("Unterstrich"), "select a_b from t", {}},
    {QStringLiteral("Ohne Strich"), "select axb from t", {}},
    {QStringLiteral("Zitat"), "select \"x\" from t", {}},
    {QStringLiteral("Pfad"), "select 'C:\\temp\\neu'", {}},
    {QStringLiteral("Beschrieben"), "select 3",
     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
     "\\pard\\f0 \\'dcbersicht der Ums\\u228?tze in \\u8364?\\par}"},
    {QStringLiteral("Roh"), "select 4", "{\\rtf1\\ansi Gr\xf6\xdf" "e\\par}"},
    {QStringLiteral("Roh UTF-8"), "select 5", "{\\rtf1\\ansi Stra\xc3\x9f" "enliste\\par}"},
    {QStringLiteral("Unicode gross"), "select 6", "{\\rtf1\\ansi\\uc1 \\u220?berweisung\\par}"},
    {QStringLiteral("Preis"), "select 7", "{\\rtf1\\ansi Preis 5 \\'80, \\'C4nderung\\par}"},
};

// Returns the hits' labels sorted, so a comparison does not depend on the order the engine returns
// rows; for example the two "Rabatt" hits come back as "Rabatt tausend", "Rabatt voll". A null
// query gives an empty list.
QStringList labelsOf(AdsQuery *query)
{
    QStringList labels;
    if (!query)
        return labels;
    // Fetches the whole result before the loop reads recordCount.
    query->fetchAll();
    const int field = query->fieldIndex(kLabel);
    for (int row = 0; row < query->recordCount(); ++row)
        labels << query->value(row, field).toString();
    labels.sort();
    return labels;
}

} // namespace

// Runs each test once per engine row from initTestCase_data; every test opens its own window
// through open().
class TestSearch : public QObject
{
    Q_OBJECT

private:
    // Owns the window and its database; each open() replaces it, which drops the fixture of the
    // previous call.
    std::unique_ptr<FormFixture> m_fixture;

    // A shown window on a library of `rows`; the statement table stands on the first label.
    TForm1 *open(const QList<Row> &rows = kLibrary)
    {
        m_fixture = std::make_unique<FormFixture>(EngineCase::fetchGlobal(), true, QStringLiteral("oxnet_search"));
        if (!m_fixture->isValid())
            return nullptr;
        // Every row becomes a statement of group VERKAUF with its label and SQL text.
        QList<SuiteFixture::Statement> statements;
        for (const Row &row : rows)
            statements.append({row.label, QStringLiteral("VERKAUF"), row.sql});
        if (!m_fixture->suite().addStatements(statements))
            return nullptr;
        // Descriptions go in through the window's own statement table, one seek, edit and post per
        // row; rows with an empty description are skipped, and any failing step makes open()
        // return null.
        TForm1 &form = m_fixture->create();
        for (const Row &row : rows) {
            if (row.description.isEmpty())
                continue;
            StatementTable &table = *form.Tbl_SQLDatenbank;
            if (!table.seek(row.label) || !table.edit()
                || !table.setFieldBytes(QStringLiteral("BESCHREIBUNG"), row.description) || !table.post())
                return nullptr;
        }
        // Leaves the table on the first label, "Alpha KUNDE", which doubleClickBeforeAnySearch
        // expects to find unchanged.
        if (!form.Tbl_SQLDatenbank->first() || !m_fixture->show())
            return nullptr;
        form.activateWindow();
        // The focus checks in the tests compare focusWidget, which needs the window to be active.
        if (!QTest::qWaitForWindowActive(&form))
            return nullptr;
        // Drops what was recorded while opening, so a test that expects exactly one OK sound or no
        // prompt sees only its own gestures.
        m_fixture->prompts.clear();
        m_fixture->sounds.clear();
        return &form;
    }

    // Types the term into the search entry and presses Return; a search starts only for terms of
    // at least three characters, as entryStartsSearch shows.
    static void searchWithEnter(TForm1 *form, const QString &term)
    {
        form->Edit_Suchbegriff->setFocus();
        form->Edit_Suchbegriff->setText(term);
        QTest::keyClick(form->Edit_Suchbegriff, Qt::Key_Return);
    }

    // Returns false when the grid has no model or the row does not exist, so a caller's QVERIFY
    // fails instead of clicking empty space.
    static bool doubleClickGrid(TForm1 *form, int row)
    {
        QTableView *grid = form->ResultPane->DBGrid1;
        const QModelIndex cell = grid->model() ? grid->model()->index(row, 0) : QModelIndex();
        if (!cell.isValid())
            return false;
        const QPoint at = grid->visualRect(cell).center();
        // The view emits its double-click only for the cell the first press landed on.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        return true;
    }

    // Makes the hit with `label` the current row of the search query, which a grid double-click
    // then follows; false when no hit carries that label.
    static bool moveSearchTo(TForm1 *form, const QString &label)
    {
        AdsQuery *hits = form->QrySuche();
        hits->fetchAll();
        for (int row = 0; row < hits->recordCount(); ++row) {
            if (hits->value(row, hits->fieldIndex(kLabel)).toString() == label) {
                hits->moveTo(row);
                return true;
            }
        }
        return false;
    }

    // Renames a column of the library table behind the window's back (both engines know this form).
    static bool renameColumn(TForm1 *form, const QString &from, const QString &to)
    {
        // Runs on the window's own global connection, so its next search meets the changed table.
        QSqlQuery q(form->AdsConnection_GLOBAL->database());
        if (q.exec(QStringLiteral("ALTER TABLE SQL_ABFRAGEN RENAME COLUMN %1 TO %2").arg(from, to)))
            return true;
        // Logs the database's reason so a failing QVERIFY shows why the rename did not work.
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }

private slots:
    void initTestCase_data()
    {
        // Every test function then runs once for each engine row these calls add.
        EngineCase::addColumn();
        EngineCase::addEngineRows();
    }

    // Each term is searched as typed: no SQL error, and only the statements holding it exactly.
    void termIsSearchedAsTyped_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("hits");
        // "kunde" appears only in a label, so labels are among the searched texts and letter case
        // does not matter.
        QTest::newRow("letter case ignored") << QStringLiteral("kunde") << QStringList{QStringLiteral("Alpha KUNDE")};
        QTest::newRow("apostrophe") << QStringLiteral("O'Neil") << QStringList{QStringLiteral("Anruf")};
        // Under a pattern, "%" would also match "select 1000"; only the literal "100%" may hit.
        QTest::newRow("percent") << QStringLiteral("100%") << QStringList{QStringLiteral("Rabatt voll")};
        // Under a pattern, "_" would also match "axb"; only "a_b" may hit.
        QTest::newRow("underscore") << QStringLiteral("a_b") << QStringList{QStringLiteral("Unterstrich")};
        QTest::newRow("double quotes") << QStringLiteral("\"x\"") << QStringList{QStringLiteral("Zitat")};
        QTest::newRow("backslash") << QStringLiteral("\\temp\\") << QStringList{QStringLiteral("Pfad")};
        // Finds nothing and raises no error, just like any term that occurs nowhere.
        QTest::newRow("quote that ends a literal") << QStringLiteral("') OR 1=1 --") << QStringList{};
        QTest::newRow("NUL character") << QStringLiteral("sel") + QChar(u'\0') + QStringLiteral("ect") << QStringList{};
        QTest::newRow("1 MB term") << QString(1 << 20, u'x') << QStringList{};
        QTest::newRow("no hits") << QStringLiteral("nirgends") << QStringList{};
        // Descriptions are matched on what a user reads of their RTF.
        QTest::newRow("escaped umlaut in a description") << QStringLiteral("übersicht") << QStringList{QStringLiteral("Beschrieben")};
        QTest::newRow("unicode umlaut and euro") << QStringLiteral("Umsätze in €") << QStringList{QStringLiteral("Beschrieben")};
        QTest::newRow("raw umlaut and sharp s") << QStringLiteral("GRÖßE") << QStringList{QStringLiteral("Roh")};
        QTest::newRow("raw UTF-8 sharp s") << QStringLiteral("straßenliste") << QStringList{QStringLiteral("Roh UTF-8")};
        QTest::newRow("unicode capital umlaut") << QStringLiteral("überweisung") << QStringList{QStringLiteral("Unicode gross")};
        QTest::newRow("euro as code page escape") << QStringLiteral("5 €") << QStringList{QStringLiteral("Preis")};
        QTest::newRow("capital hex escape") << QStringLiteral("ÄNDERUNG") << QStringList{QStringLiteral("Preis")};
        // The RTF's control words, character set, font table and colour table are not text a
        // reader sees, so none of these terms may hit.
        QTest::newRow("control word") << QStringLiteral("par") << QStringList{};
        QTest::newRow("character set word") << QStringLiteral("ansi") << QStringList{};
        QTest::newRow("font name") << QStringLiteral("Arial") << QStringList{};
        QTest::newRow("colour table") << QStringLiteral("red255") << QStringList{};
    }

    void termIsSearchedAsTyped()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, hits);
        TForm1 *form = open();
        QVERIFY(form);
        searchWithEnter(form, term);
        // No error prompt, whatever the term.
        QCOMPARE(m_fixture->prompts.texts(PromptRecorder::Kind::Error), QStringList());
        QCOMPARE(form->Edit_Suchbegriff->text(), term); // the entry does not cut a long term
        QVERIFY(form->QrySuche());
        QCOMPARE(labelsOf(form->QrySuche()), hits);
        // The result grid now shows the search query.
        QCOMPARE(form->DS_QryErgebnis->dataSet(), form->QrySuche());
        QCOMPARE(m_fixture->sounds.played(), QStringList{QStringLiteral("OK")});
        // A successful search from Enter moves the focus on to the navigator.
        QCOMPARE(form->focusWidget(), form->DBAdvGlowNavigator1);
    }

    // Which gestures in the entry start a search, and where the focus goes.
    void entryStartsSearch_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("searches");
        QTest::addColumn<bool>("focusToNavigator");
        // Two characters are too few: no search, no sound, and the focus stays in the entry.
        QTest::newRow("2 characters, Enter") << QStringLiteral("ab") << QStringLiteral("enter") << false << false;
        QTest::newRow("3 characters, Enter") << QStringLiteral("sel") << QStringLiteral("enter") << true << true;
        // Leading blanks count toward the three characters.
        QTest::newRow("blanks count") << QStringLiteral("  a") << QStringLiteral("enter") << true << true;
        QTest::newRow("keypad Enter") << QStringLiteral("sel") << QStringLiteral("keypad") << true << true;
        QTest::newRow("other key") << QStringLiteral("sel") << QStringLiteral("tab") << false << false;
        // A double-click searches but leaves the focus in the entry.
        QTest::newRow("double-click") << QStringLiteral("sel") << QStringLiteral("double") << true << false;
        QTest::newRow("2 characters, double-click") << QStringLiteral("ab") << QStringLiteral("double") << false << false;
    }

    void entryStartsSearch()
    {
        QFETCH(QString, term);
        QFETCH(QString, gesture);
        QFETCH(bool, searches);
        QFETCH(bool, focusToNavigator);
        TForm1 *form = open();
        QVERIFY(form);
        SearchEntry *entry = form->Edit_Suchbegriff;
        entry->setFocus();
        entry->setText(term);
        if (gesture == QLatin1String("enter"))
            QTest::keyClick(entry, Qt::Key_Return);
        else if (gesture == QLatin1String("keypad"))
            QTest::keyClick(entry, Qt::Key_Enter, Qt::KeypadModifier);
        else if (gesture == QLatin1String("tab"))
            QTest::keyRelease(entry, Qt::Key_Tab); // the release alone: the press would move the focus
        else
            QTest::mouseDClick(entry, Qt::LeftButton, {}, entry->rect().center());
        // The search query stays null until a first search has run, so a non-null query means a
        // search took place.
        QCOMPARE(form->QrySuche() != nullptr, searches);
        QCOMPARE(m_fixture->sounds.played(), searches ? QStringList{QStringLiteral("OK")} : QStringList());
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
        QCOMPARE(form->focusWidget(), focusToNavigator ? static_cast<QWidget *>(form->DBAdvGlowNavigator1)
                                                       : static_cast<QWidget *>(entry));
        // "sel" occurs in every SQL text, so all 13 library rows must appear in the grid.
        if (searches && term == QLatin1String("sel")) // every SQL text holds it
            QCOMPARE(form->ResultPane->DBGrid1->model()->rowCount(), kLibrary.size());
    }

    // A search the database refuses: its error text in the error box, no sound, the grid keeps
    // the former hits, and the failed query is the one a grid double-click reads.
    void failedSearch()
    {
        TForm1 *form = open();
        QVERIFY(form);
        searchWithEnter(form, QStringLiteral("kunde"));
        QPointer<AdsQuery> first = form->QrySuche();
        QVERIFY(first);
        // Clears the first search's OK sound so only the failing search's sounds are checked.
        m_fixture->sounds.clear();

        // With the column renamed, the next search refers to a column that is gone and the
        // database refuses it.
        QVERIFY(renameColumn(form, QStringLiteral("BESCHREIBUNG"), QStringLiteral("BESCHREIBUNG_ALT")));
        searchWithEnter(form, QStringLiteral("Rabatt"));
        const QStringList errors = m_fixture->prompts.texts(PromptRecorder::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("beschreibung"), Qt::CaseInsensitive), qPrintable(errors.first()));
        QCOMPARE(m_fixture->sounds.played(), QStringList());
        QCOMPARE(form->focusWidget(), static_cast<QWidget *>(form->Edit_Suchbegriff));
        // The grid still shows the first search's single hit.
        QCOMPARE(form->DS_QryErgebnis->dataSet(), first.data());
        QCOMPARE(form->ResultPane->DBGrid1->model()->rowCount(), 1);
        // Yet the search query is already the new, failed one.
        QVERIFY(form->QrySuche() != first);
        QPointer<AdsQuery> failed = form->QrySuche();

        // The rename is undone, but the double-click still reads the failed query, which has no
        // label field; it shows that error and leaves the table where it was.
        QVERIFY(renameColumn(form, QStringLiteral("BESCHREIBUNG_ALT"), QStringLiteral("BESCHREIBUNG")));
        m_fixture->prompts.clear();
        const QString before = form->Tbl_SQLDatenbank->fieldAsString(kLabel);
        QVERIFY(doubleClickGrid(form, 0));
        QCOMPARE(m_fixture->prompts.texts(PromptRecorder::Kind::Error),
                 QStringList{QStringLiteral("Feld SUCHBEGRIFF nicht gefunden.")});
        QCOMPARE(form->Tbl_SQLDatenbank->fieldAsString(kLabel), before);

        // The next search releases both earlier queries.
        searchWithEnter(form, QStringLiteral("Rabatt"));
        // Carries out deferred deletions, so the QPointers turn null if the new search released
        // the earlier queries.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(!failed);
        QCOMPARE(labelsOf(form->QrySuche()), (QStringList{QStringLiteral("Rabatt tausend"), QStringLiteral("Rabatt voll")}));
    }

    // From a hit to its statement: the label of the latest search's current row, whatever the
    // grid shows; a label gone since the search, or a refused pending post, leaves the table.
    void doubleClickGoesToHit_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expected"); // the current label afterwards
        QTest::newRow("hit") << QStringLiteral("hit") << QStringLiteral("Rabatt voll");
        QTest::newRow("grid shows a run's result") << QStringLiteral("after run") << QStringLiteral("Rabatt voll");
        // The hit's label no longer exists, so the table stays on "Alpha KUNDE", where the seek
        // put it.
        QTest::newRow("relabelled since") << QStringLiteral("relabelled") << QStringLiteral("Alpha KUNDE");
        // The table is in edit with a duplicate label; the post fails, the table stays in Edit on
        // "Rabatt tausend", and the refusal sounds play.
        QTest::newRow("pending post refused") << QStringLiteral("refused") << QStringLiteral("Rabatt tausend");
    }

    void doubleClickGoesToHit()
    {
        QFETCH(QString, situation);
        QFETCH(QString, expected);
        TForm1 *form = open();
        QVERIFY(form);
        StatementTable &table = *form->Tbl_SQLDatenbank;
        // "Rabatt" gives two hits; moveSearchTo then chooses "Rabatt voll" as the current one.
        searchWithEnter(form, QStringLiteral("Rabatt"));
        QVERIFY(moveSearchTo(form, QStringLiteral("Rabatt voll")));
        if (situation == QLatin1String("after run")) {
            // Running the statement gives the grid the run's query QRY in place of the search
            // result.
            QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
            QTRY_VERIFY(!form->statementRunner()->isRunning());
            QCOMPARE(form->DS_QryErgebnis->dataSet(), form->QRY);
        } else if (situation == QLatin1String("relabelled")) {
            QVERIFY(table.seek(QStringLiteral("Rabatt voll")));
            QVERIFY(table.edit());
            QVERIFY(table.setFieldString(kLabel, QStringLiteral("Rabatt neu")));
            QVERIFY(table.post());
            QVERIFY(table.seek(QStringLiteral("Alpha KUNDE")));
        } else if (situation == QLatin1String("refused")) {
            QVERIFY(table.seek(QStringLiteral("Rabatt tausend")));
            QVERIFY(table.edit());
            // "Anruf" is already the label of another statement, so posting this edit must fail.
            QVERIFY(table.setFieldString(kLabel, QStringLiteral("Anruf"))); // a duplicate
        }
        m_fixture->sounds.clear();
        m_fixture->prompts.clear();
        // Row 0 is clicked whatever it holds; the target comes from the search query's current
        // row.
        QVERIFY(doubleClickGrid(form, 0));
        if (situation == QLatin1String("refused")) {
            QCOMPARE(m_fixture->sounds.played(), kRefused);
            QCOMPARE(table.state(), StatementTable::State::Edit);
            // Cancels the refused edit so the label compared below is the stored one.
            table.cancel();
        }
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
        QCOMPARE(table.fieldAsString(kLabel), expected);
        // The label entry follows the table's current row.
        QCOMPARE(form->EditBezeichnung->text(), expected);
    }

    // Before any search there is no hit to go to: a double-click on a run's result does nothing.
    void doubleClickBeforeAnySearch()
    {
        TForm1 *form = open();
        QVERIFY(form);
        // The run fills the grid, so there is a row to double-click.
        QTest::mouseClick(form->BtnSQLausfuehren, Qt::LeftButton);
        QTRY_VERIFY(!form->statementRunner()->isRunning());
        m_fixture->sounds.clear();
        QVERIFY(doubleClickGrid(form, 0));
        QCOMPARE(m_fixture->prompts.entries.size(), 0);
        QCOMPARE(m_fixture->sounds.played(), QStringList());
        // The table stays on the first label that open() chose.
        QCOMPARE(form->Tbl_SQLDatenbank->fieldAsString(kLabel), QStringLiteral("Alpha KUNDE"));
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
