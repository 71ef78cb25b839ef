// The main window's creation and close sequences on a real suite folder with an SQLite library.

#include "FrmlMain.h"

#include "AdsConnection.h"
#include "DBAdvMemo.h"
#include "AliasChooser.h"
#include "OfficeStatusBar.h"
#include "SnippetFile.h"
#include "SnippetModel.h"
#include "SqlStyler.h"
#include "StatementTable.h"
#include "TextFile.h"
#include "FormFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

namespace {

// A window on a suite whose library holds the given labels (IDs 1, 2, … in this order), all for
// VERKAUF.
struct Suite : FormFixture
{
    // Builds a fixture on SQLite and fills its library with one VERKAUF statement per label. Each
    // statement's text is "select '<label>'" followed by CRLF, and the label is taken as Latin-1.
    // Passing withMemos false leaves out the MEMOS folder, which makes writing the settings file
    // fail at close.
    explicit Suite(const QStringList &labels, bool withMemos = true)
        : FormFixture(TestEngine::SQLite, withMemos)
    {
        // All labels go in a single addStatements call, so the IDs 1, 2, … follow the order of the
        // list.
        QList<SuiteFixture::Statement> statements;
        for (const QString &label : labels)
            statements.append({label, QStringLiteral("VERKAUF"), "select '" + label.toLatin1() + "'\r\n"});
        // QVERIFY returns from the constructor on failure, so a broken fixture leaves the library
        // unfilled; the test is already marked failed by then.
        QVERIFY(isValid());
        QVERIFY(suite().addStatements(statements));
    }
};

} // namespace

// Every slot builds its own Suite, and with it its own suite folder and library, before it creates
// the form.
class TestFrmlMain : public QObject
{
    Q_OBJECT

private:
    // Sets the confirm answer to "yes" before the form is created, so any confirm prompt shown
    // during creation is accepted. The form belongs to the fixture; the pointer is valid until the
    // fixture destroys it.
    static TForm1 *makeForm(Suite &f)
    {
        f.prompts.confirmAnswer = true;
        return &f.create();
    }

private slots:
    // Pins the order of the creation steps, so any reordering or renaming of a step must change
    // this list. Later tests rely on the order: "completionList" runs before "libraryConnection",
    // and "paths" and "snippetList" run after it.
    void creationStepsRunInThisOrder()
    {
        QCOMPARE(TForm1::creationStepNames(),
                 (QStringList{"randomSeed", "editorFont", "completionList", "versionText",
                              "chooserColour", "aliasCatalogue", "libraryConnection", "paths", "settings",
                              "accessLock", "termination", "statementTable", "locateStatement",
                              "draftJournal", "executionAlias", "snippetList"}));
    }

    // "Bravo" is inserted first and so gets ID 1. Seeing it shown proves the lookup goes by ID and
    // not by label order.
    void creationOpensLibraryOnDefaultAlias()
    {
        Suite f({QStringLiteral("Bravo"), QStringLiteral("Alpha")});
        auto form = makeForm(f);
        // If any prompt was recorded, the failure message lists the error texts.
        QVERIFY2(f.prompts.entries.isEmpty(), qPrintable(f.prompts.texts(PromptRecorder::Kind::Error).join('\n')));
        QCOMPARE(form->sAlias, QStringLiteral("QAR_GLOBAL"));
        QCOMPARE(form->sPfadOXNetLocal, f.suite().root() + u'/');
        QCOMPARE(form->sPfadMemosLocal, f.suite().root() + QStringLiteral("/MEMOS/"));
        // No settings file: statement 1 is sought, which is "Bravo" (inserted first).
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("Bravo"));
        // With no settings file, the slider keeps 50, and the snippet item height follows the
        // slider.
        QCOMPARE(form->Slider1->value(), 50);
        QCOMPARE(form->snippetItemHeight(), 50);
        // The result connection takes the current statement's alias, VERKAUF, but is not opened at
        // creation.
        QCOMPARE(form->AdsConnectionErgebnisAbfrage->aliasName(), QStringLiteral("VERKAUF"));
        QVERIFY(!form->AdsConnectionErgebnisAbfrage->isConnected());
        // The styler's list has 193 entries, and "select" occurs twice among them.
        QCOMPARE(form->AdvSQLMemoStyler1->autoCompletionList().size(), 193);
        QCOMPARE(form->AdvSQLMemoStyler1->autoCompletionList().count(QStringLiteral("select")), 2);
        // The stored CRLF does not appear in the editor lines.
        QCOMPARE(form->DBAdvMemo1->textLines(), QStringList{QStringLiteral("select 'Bravo'")});
    }

    // "absent" leaves the work folder without a program copy and expects version -1. "present"
    // copies the built program there as oxnet_sql_editor and expects the project version.
    void versionPanel_data()
    {
        QTest::addColumn<bool>("copyExecutable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << false << QStringLiteral("SQL-Engine Vers. -1");
        QTest::newRow("present") << true << QStringLiteral("SQL-Engine Vers. " OXNET_PROJECT_VERSION);
    }

    void versionPanel()
    {
        QFETCH(bool, copyExecutable);
        QFETCH(QString, expected);
        Suite f({QStringLiteral("A")});
        if (copyExecutable)
            QVERIFY(QFile::copy(QStringLiteral(OXNET_APP_PATH), f.suite().work() + QStringLiteral("/oxnet_sql_editor")));
        auto form = makeForm(f);
        // Panel 2 holds rich text behind a centred-paragraph prefix; panelPlainText gives the text
        // without it.
        QCOMPARE(form->AdvOfficeStatusBar1->panelText(2),
                 QStringLiteral("<P align = \"center\">") + expected);
        QCOMPARE(form->AdvOfficeStatusBar1->panelPlainText(2), expected);
    }

    // Each row gives the settings content, the expected slider value and the label of the
    // statement shown. 120 is accepted, while 300 and 40 fall back to 50. Key names match without
    // regard to case. A missing ADT_ID or an ID that is not in the library ends on Alpha, ID 1.
    void settingsAtCreation_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("slider");
        QTest::addColumn<QString>("label");
        QTest::newRow("120 and ID 2") << "[AlleUser]\r\nSLIDER-CodeList=120\r\nADT_ID=2\r\n" << 120 << "Charlie";
        QTest::newRow("300 out of range") << "[AlleUser]\r\nSLIDER-CodeList=300\r\nADT_ID=1\r\n" << 50 << "Alpha";
        QTest::newRow("40 out of range") << "[AlleUser]\r\nSLIDER-CodeList=40\r\n" << 50 << "Alpha";
        QTest::newRow("lower-case names") << "[alleuser]\r\nadt_id=3\r\n" << 50 << "Bravo";
        QTest::newRow("deleted statement") << "[AlleUser]\r\nADT_ID=99\r\n" << 50 << "Alpha";
    }

    void settingsAtCreation()
    {
        QFETCH(QString, content);
        QFETCH(int, slider);
        QFETCH(QString, label);
        // The IDs are Alpha 1, Charlie 2, Bravo 3, so label order and ID order differ.
        Suite f({QStringLiteral("Alpha"), QStringLiteral("Charlie"), QStringLiteral("Bravo")});
        QFile file(f.suite().settings());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written as Latin-1 with CRLF line ends, the same form the close sequence writes.
        file.write(content.toLatin1());
        file.close();
        auto form = makeForm(f);
        QCOMPARE(form->Slider1->value(), slider);
        QCOMPARE(form->snippetItemHeight(), slider);
        QCOMPARE(form->EditBezeichnung->text(), label);
    }

    // Removes the library file so the "libraryConnection" step fails. Exactly one error is
    // expected, and the steps after it must not run.
    void failingStepShowsErrorAndSkipsTheRest()
    {
        Suite f({QStringLiteral("A")});
        QVERIFY(QFile::remove(f.suite().root() + QStringLiteral("/DATEN/lib.sqlite")));
        // The snippet file holds one block, yet the list later has no rows: this shows
        // "snippetList" was skipped.
        QVERIFY(TextFile::writeLines(SnippetFile::fileName(), {SnippetFile::separator(), QStringLiteral("Cap"),
                                                               QStringLiteral("x"), SnippetFile::separator()}));
        // These values differ from the defaults, so any rewrite at close would show in the
        // comparison.
        const QByteArray stored("[AlleUser]\r\nSLIDER-CodeList=120\r\nADT_ID=7\r\n");
        QVERIFY(TextFile::writeBytes(f.suite().settings(), stored));
        auto form = makeForm(f);
        QCOMPARE(f.prompts.texts(PromptRecorder::Kind::Error).size(), 1);
        // The library file is missing: nothing was created in its place, later steps did not run.
        QVERIFY(!QFile::exists(f.suite().root() + QStringLiteral("/DATEN/lib.sqlite")));
        QVERIFY(form->sPfadMemosLocal.isEmpty());
        QCOMPARE(form->AdvCodeList1Blocks->rowCount(), 0);
        // The editor still offers its completion list.
        QCOMPARE(form->DBAdvMemo1->completionEntries().size(), 193);
        // Closing after such a start keeps what the settings file and the snippet file held, even
        // after a key in the editor: the list never held the file's blocks.
        const QByteArray snippets = TestSupport::readFile(SnippetFile::fileName());
        // The window must be shown for the key click to reach the editor.
        QVERIFY(f.show());
        QTest::keyClick(form->DBAdvMemo1, Qt::Key_Right);
        // The key sets the changed flag, which after a normal start makes close write the snippet
        // file; here the file must stay as it was.
        QVERIFY(form->L_SQLCodeListe_wurde_verändert);
        QVERIFY(form->FormClose());
        const QByteArray bytes = TextFile::readBytes(f.suite().settings()).valueOr({});
        QCOMPARE(bytes, stored);
        QCOMPARE(TestSupport::readFile(SnippetFile::fileName()), snippets);
    }

    // A separator, a caption line, a body line and a closing separator make one block, with the
    // caption on the first line after the separator.
    void snippetFileReadAtCreation()
    {
        Suite f({QStringLiteral("A")});
        QVERIFY(TextFile::writeLines(SnippetFile::fileName(), {SnippetFile::separator(), QStringLiteral("Cap"),
                                                               QStringLiteral("select 1"), SnippetFile::separator()}));
        auto form = makeForm(f);
        QCOMPARE(form->AdvCodeList1Blocks->rowCount(), 1);
        QCOMPARE(form->AdvCodeList1Blocks->block(0).caption, QStringLiteral("Cap"));
    }

    // Each row pairs a button's object name with its expected tool tip.
    void toolButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        const char *rows[][2] = {{"spbNew", "New"}, {"spbOpen", "Open"}, {"spbSave", "Save"}, {"spbCut", "Cut"},
                                 {"spbCopy", "Copy"}, {"spbPaste", "Paste"}, {"spbUndo", "Undo"},
                                 {"spbRedo", "Redo"}, {"SpeedButton1", "Find"},
                                 {"SpeedButton2", "Find and replace"}, {"SpeedButton3", "Print"},
                                 {"SpeedButton5", "Set AutoCodeFolding"}, {"BtnMarker", "Marker setzen"}};
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }

    void toolButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        Suite f({QStringLiteral("A")});
        auto form = makeForm(f);
        auto *button = form->findChild<QToolButton *>(name);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), hint);
        // Every tool button must have no focus policy.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }

    void markerAndNewButtonsActOnTheEditor()
    {
        Suite f({QStringLiteral("A"), QStringLiteral("B")});
        auto form = makeForm(f);
        QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("BtnMarker")), Qt::LeftButton);
        QVERIFY(form->DBAdvMemo1->hasMarker(0));
        // Another statement becoming current takes the markers away.
        QVERIFY(form->Tbl_SQLDatenbank->next());
        QVERIFY(!form->DBAdvMemo1->hasMarker(0));
        QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("spbNew")), Qt::LeftButton);
        // New empties the editor. The record stays in Browse, so prior() reloads the stored text.
        QCOMPARE(form->DBAdvMemo1->textLines().join(QString()), QString());
        // New does not touch the record: the stored text comes back with the next load.
        QCOMPARE(form->Tbl_SQLDatenbank->state(), StatementTable::State::Browse);
        QVERIFY(form->Tbl_SQLDatenbank->prior());
        QCOMPARE(form->DBAdvMemo1->textLines(), QStringList{QStringLiteral("select 'A'")});
    }

    void tableHooksDriveLabelAndAliasChooser()
    {
        Suite f({QStringLiteral("Only")});
        auto form = makeForm(f);
        QCOMPARE(form->ColumnComboBoxAliase->selectedAlias(), QStringLiteral("VERKAUF"));

        // A new record: placeholder label, "QAR_GLOBAL" shown, the current alias untouched.
        QVERIFY(form->Tbl_SQLDatenbank->insert());
        QVERIFY(QRegularExpression(QStringLiteral("^Beschreibung \\?\\?\\? \\((0|[1-9]\\d{0,3})\\)$"))
                    .match(form->EditBezeichnung->text())
                    .hasMatch());
        QCOMPARE(form->ColumnComboBoxAliase->selectedAlias(), QStringLiteral("QAR_GLOBAL"));
        QCOMPARE(form->sAlias, QStringLiteral("QAR_GLOBAL"));
        form->Tbl_SQLDatenbank->cancel();
        QCOMPARE(form->EditBezeichnung->text(), QStringLiteral("Only"));

        // Deleting the last statement clears the label field; the chooser keeps its selection.
        QVERIFY(form->Tbl_SQLDatenbank->deleteRecord());
        QCOMPARE(form->EditBezeichnung->text(), QString());
        QCOMPARE(form->ColumnComboBoxAliase->selectedAlias(), QStringLiteral("VERKAUF"));
    }

    // last() moves to ID 2 and the slider is set to 120. Because no key was pressed, close writes
    // the settings file alone, with exactly these bytes, and plays no sound.
    void closeWithoutKeyPressWritesOnlySettings()
    {
        Suite f({QStringLiteral("Alpha"), QStringLiteral("Bravo")});
        auto form = makeForm(f);
        QVERIFY(form->Tbl_SQLDatenbank->last());
        form->Slider1->setValue(120);
        QVERIFY(form->FormClose());
        QVERIFY(!QFile::exists(SnippetFile::fileName()));
        const QByteArray bytes = TextFile::readBytes(f.suite().settings()).valueOr({});
        QCOMPARE(bytes, QByteArray("[AlleUser]\r\nSLIDER-CodeList=120\r\nADT_ID=2\r\n"));
        QVERIFY(f.sounds.played().isEmpty());
    }

    // Typing in the editor puts the table into Edit. Close posts the record back to Browse, plays
    // GESPEICHERT and writes the snippet file, and the stored SQL_BEFEHL then holds the typed "
    // x".
    void closeAfterTypingPostsAndWritesSnippets()
    {
        Suite f({QStringLiteral("Alpha")});
        auto form = makeForm(f);
        QVERIFY(f.show());
        form->DBAdvMemo1->setFocus();
        QTest::keyClick(form->DBAdvMemo1, Qt::Key_End);
        QTest::keyClicks(form->DBAdvMemo1, QStringLiteral(" x"));
        QVERIFY(form->L_SQLCodeListe_wurde_verändert);
        QCOMPARE(form->Tbl_SQLDatenbank->state(), StatementTable::State::Edit);
        QVERIFY(form->FormClose());
        QCOMPARE(form->Tbl_SQLDatenbank->state(), StatementTable::State::Browse);
        QCOMPARE(f.sounds.played(), QStringList{QStringLiteral("GESPEICHERT")});
        const QByteArray snippets = TextFile::readBytes(SnippetFile::fileName()).valueOr({});
        // With no blocks in the list, the snippet file holds exactly fifty asterisks and CRLF.
        QCOMPARE(snippets, QByteArray(50, '*') + "\r\n");
        QVERIFY(form->Tbl_SQLDatenbank->fieldAsBytes(QStringLiteral("SQL_BEFEHL")).contains(" x"));
    }

    // "leave" is the answer to the confirm shown when the post fails. Yes closes the window and
    // keeps the text as a draft; no keeps the window open and writes nothing.
    void closeWhosePostFailsKeepsTheText_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("user leaves: text kept as a draft") << true;
        QTest::newRow("user stays: window open, nothing written") << false;
    }

    void closeWhosePostFailsKeepsTheText()
    {
        QFETCH(bool, leave);
        Suite f({QStringLiteral("Alpha")});
        auto form = makeForm(f);
        QVERIFY(f.show());
        form->DBAdvMemo1->setFocus();
        QTest::keyClick(form->DBAdvMemo1, Qt::Key_End);
        QTest::keyClicks(form->DBAdvMemo1, QStringLiteral(" -- neu"));
        QCOMPARE(form->Tbl_SQLDatenbank->state(), StatementTable::State::Edit);
        // The library connection is gone: no post can succeed.
        form->AdsConnection_GLOBAL->disconnectFromDatabase();
        f.prompts.confirmAnswer = leave;
        // FormClose returns the user's answer. Exactly one confirm is shown, and it names the
        // statement's label.
        QCOMPARE(form->FormClose(), leave);
        QCOMPARE(f.prompts.texts(PromptRecorder::Kind::Confirm).size(), 1);
        QVERIFY(f.prompts.texts(PromptRecorder::Kind::Confirm).at(0).contains(QStringLiteral("Alpha")));
        if (!leave)
            return;
        // The window goes without its journal being told: the change stays and is offered next time.
        f.destroyForm();
        makeForm(f);
        QVERIFY(f.show());
        QTRY_COMPARE(f.draftOffers.shown.size(), 1);
        const QList<DraftOffer> offers = f.draftOffers.shown.at(0);
        QCOMPARE(offers.size(), 1);
        QCOMPARE(offers.at(0).entry.label, QStringLiteral("Alpha"));
        QVERIFY(offers.at(0).entry.fields.value(QStringLiteral("SQL_BEFEHL")).startsWith("select 'Alpha' -- neu"));
        // The preview marks the new line with "+ ".
        QVERIFY2(offers.at(0).preview.contains(QStringLiteral("+ select 'Alpha' -- neu")), qPrintable(offers.at(0).preview));
    }

    // With an empty library, ADT_ID=0 is written.
    void closeWithEmptyTableWritesZero()
    {
        Suite f({});
        auto form = makeForm(f);
        QVERIFY(form->FormClose());
        const QByteArray bytes = TextFile::readBytes(f.suite().settings()).valueOr({});
        QVERIFY(bytes.contains("ADT_ID=0\r\n"));
    }

    // Without the MEMOS folder the settings file cannot be written. The widget's close is refused,
    // the window stays visible, and one error names the settings path.
    void closeWithoutMemosFolderKeepsWindowOpen()
    {
        Suite f({QStringLiteral("A")}, false);
        auto form = makeForm(f);
        form->show();
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QCOMPARE(f.prompts.texts(PromptRecorder::Kind::Error),
                 QStringList{QStringLiteral("In %1 kann nicht geschrieben werden").arg(f.suite().settings())});
        // The next close runs the whole sequence again.
        QDir(f.suite().root()).mkpath(QStringLiteral("MEMOS"));
        // Once MEMOS exists, a second close runs the whole sequence and writes the settings file.
        QVERIFY(form->close());
        QVERIFY(QFile::exists(f.suite().settings()));
    }
};

// QTEST_MAIN runs every private slot. The moc include is needed because TestFrmlMain declares
// Q_OBJECT inside this .cpp.
QTEST_MAIN(TestFrmlMain)
#include "tst_frmlmain.moc"
