// The access lock as step of the window's creation: who is asked, what each answer does to the
// rest of the sequence, and the prompt dialog itself.

#include "AccessLock.h"
#include "AccessLockDialog.h"
#include "FormFixture.h"
#include "StatementTable.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The form gets this fixed time as its clock, so codeOfDay gives the same code in the data rows
// and inside the form.
const QDateTime kNow(QDate(2026, 3, 4), QTime(14, 30));

// Answers the prompt as told and counts how often it was asked.
struct PromptAnswer : AccessCodePrompt
{
    // Returned unchanged from every ask().
    Answer answer;
    // Counts the calls, so a test can tell whether the lock asked at all.
    int asked = 0;
    Answer ask() override
    {
        ++asked;
        return answer;
    }
};

} // namespace

class TestAccessLockStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcome_data();
    void outcome();
    void siteQueryErrorStopsTheSequence();
    void dialogLooksAsDesigned();
    void dialogLeavesOnlyThroughItsButtons_data();
    void dialogLeavesOnlyThroughItsButtons();
    void typedLowerCaseCodeOfTheDayOpensTheWindow();
};

// Columns: marker keeps the workstation marker file, company inserts an Anwender row into
// VARIABLEOXN, button and entered are the prompt's answer, the rest are the expected results.
void TestAccessLockStep::outcome_data()
{
    QTest::addColumn<bool>("marker");
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("abbruch");
    QTest::addColumn<bool>("terminates");
    QTest::addColumn<QStringList>("sounds");

    const int ok = AccessLock::ButtonOk;
    const int abbruch = AccessLock::ButtonAbbruch;
    const QString code = AccessLock::codeOfDay(kNow);
    const QStringList refusal{QStringLiteral("ERROR"), QStringLiteral("ABGEBROCHEN")};
    // A marked workstation or the maker's own company lets the window open without asking; any
    // other case asks.
    QTest::newRow("marked workstation") << true << QString() << ok << QString() << false << false << false
                                        << QStringList{};
    QTest::newRow("our company") << false << AccessLock::defaultMakerCompany() << ok << QString() << false << false
                                 << false << QStringList{};
    QTest::newRow("code of the day") << false << QStringLiteral("Kunde GmbH") << ok << code << true << false << false
                                     << QStringList{};
    // The untouched pre-filled text and the code in lower case are both refused with two sounds
    // and termination, while the code as given passes.
    QTest::newRow("pre-filled text") << false << QString() << ok << QStringLiteral("???") << true << false << true
                                     << refusal;
    QTest::newRow("code of the day in lower case") << false << QString() << ok << code.toLower() << true << false
                                                   << true << refusal;
    // ABBRUCH terminates and sets L_Abbruch even with the right code, and plays no sound.
    QTest::newRow("ABBRUCH with the right code") << false << QString() << abbruch << code << true << true << true
                                                 << QStringList{};
}

// Whatever the lock decides, the statement table is still opened and the snippets still loaded.
void TestAccessLockStep::outcome()
{
    QFETCH(bool, marker);
    QFETCH(QString, company);
    QFETCH(int, button);
    QFETCH(QString, entered);
    QFETCH(bool, asked);
    QFETCH(bool, abbruch);
    QFETCH(bool, terminates);
    QFETCH(QStringList, sounds);

    FormFixture f;
    QVERIFY(f.isValid());
    QVERIFY(f.suite().addStatements({{QStringLiteral("Alpha"), QStringLiteral("VERKAUF"), "select 1"}}));
    // Without its marker file the workstation counts as unmarked, so the company decides.
    if (!marker)
        QVERIFY(QFile::remove(f.suite().internalMarker()));
    // An empty company inserts nothing, so the lock finds no Anwender row.
    if (!company.isEmpty())
        QVERIFY(f.suite().execBusiness({QStringLiteral("INSERT INTO VARIABLEOXN VALUES ('Anwender', '%1')").arg(company)}));
    // Opening for writing creates the file empty; the temporary QFile closes it at once.
    QVERIFY(QFile(f.suite().work() + QStringLiteral("/SQL-CodeList.MEM")).open(QIODevice::WriteOnly));

    PromptAnswer prompt;
    prompt.answer = {button, entered};
    // The callback sets the startup hooks before the form is built, so the lock step asks this
    // prompt and reads this clock.
    TForm1 &form = f.create([&](TForm1Startup &s) {
        s.accessCodePrompt = &prompt;
        s.clock = [] { return kNow; };
    });

    QCOMPARE(prompt.asked, asked ? 1 : 0);
    QCOMPARE(form.L_Abbruch, abbruch);
    QCOMPARE(form.terminationRequested(), terminates);
    QCOMPARE(f.sounds.played(), sounds);
    // Every refusal shows itself through sounds; no message box may appear in any row.
    QVERIFY(f.prompts.entries.isEmpty());
    // The code of the day is worked out only when OK is pressed.
    QCOMPARE(form.sTagespasswort, asked && button == AccessLock::ButtonOk ? AccessLock::codeOfDay(kNow) : QString());
    // The one statement added above is there in every row, so the table was opened after the lock
    // step whatever it decided.
    QVERIFY(form.Tbl_SQLDatenbank->isOpen());
    QCOMPARE(form.Tbl_SQLDatenbank->recordCount(), 1);
}

// Without VARIABLEOXN even a marked workstation stops: error box, no prompt, no statement table.
void TestAccessLockStep::siteQueryErrorStopsTheSequence()
{
    FormFixture f;
    QVERIFY(f.isValid());
    // Dropping the table makes the lock's site query fail before it can decide anything.
    QVERIFY(f.suite().execBusiness({QStringLiteral("DROP TABLE VARIABLEOXN")}));
    PromptAnswer prompt;
    TForm1 &form = f.create([&](TForm1Startup &s) { s.accessCodePrompt = &prompt; });
    QCOMPARE(prompt.asked, 0);
    // Exactly one error box, and its text names the missing table.
    const QStringList errors = f.prompts.texts(PromptRecorder::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("VARIABLEOXN"), Qt::CaseInsensitive), qPrintable(errors.first()));
    // Unlike a refusal, this stops creation before the statement table opens and requests no
    // termination.
    QVERIFY(!form.Tbl_SQLDatenbank->isOpen());
    QVERIFY(!form.terminationRequested());
}

void TestAccessLockStep::dialogLooksAsDesigned()
{
    QWidget owner;
    // The dialog is given a parent here; the later test builds one without a parent.
    AccessLockDialog dialog(&owner);
    QCOMPARE(dialog.objectName(), QStringLiteral("AdvInputTaskDialog1"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tagespasswort"));
    // The title bar has no close button, so the dialog can only be left through its buttons.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    auto *instruction = dialog.findChild<QLabel *>(QStringLiteral("Instruction"));
    QVERIFY(instruction);
    QCOMPARE(instruction->text(), QStringLiteral("Tagespasswort bitte"));
    auto *icon = dialog.findChild<QLabel *>(QStringLiteral("QuestionIcon"));
    QVERIFY(icon && !icon->pixmap().isNull());
    QStringList buttons;
    // findChildren lists the buttons in creation order, which the comparison expects to be OK then
    // ABBRUCH.
    for (const QPushButton *b : dialog.findChildren<QPushButton *>())
        buttons << b->text();
    QCOMPARE(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("ABBRUCH")}));

    QLineEdit *entry = dialog.entry();
    QCOMPARE(entry->text(), QStringLiteral("???"));
    QCOMPARE(entry->echoMode(), QLineEdit::Password);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    entry->clear();
    // Typed letters come out in upper case, while "-", "1" and "ß" stay as typed.
    QTest::keyClicks(entry, QStringLiteral("ab-1ß"));
    QCOMPARE(entry->text(), QStringLiteral("AB-1ß"));
    entry->setCursorPosition(1);
    // Typing in the middle is converted the same way and lands at the cursor, not at the end.
    QTest::keyClicks(entry, QStringLiteral("x"));
    QCOMPARE(entry->text(), QStringLiteral("AXB-1ß"));
}

void TestAccessLockStep::dialogLeavesOnlyThroughItsButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << QStringLiteral("ButtonOK") << AccessLock::ButtonOk;
    QTest::newRow("ABBRUCH") << QStringLiteral("ButtonABBRUCH") << AccessLock::ButtonAbbruch;
}

void TestAccessLockStep::dialogLeavesOnlyThroughItsButtons()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    AccessLockDialog dialog;
    bool stayedOpen = false;
    // The zero-delay timer fires once ask() has entered its modal loop: Escape and a close event
    // must both leave the dialog open, and only the named button ends it.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClick(dialog.entry(), Qt::Key_Escape);
        QCloseEvent close;
        QApplication::sendEvent(&dialog, &close);
        QTest::keyClicks(dialog.entry(), QStringLiteral("q7"));
        stayedOpen = dialog.isVisible();
        dialog.findChild<QPushButton *>(button)->click();
    });
    // ask() blocks until one of the buttons ends the dialog.
    const AccessCodePrompt::Answer answer = dialog.ask();
    QVERIFY(stayedOpen);
    QCOMPARE(answer.button, result);
    // The pre-filled text opens selected: the first key typed replaces it.
    QCOMPARE(answer.text, QStringLiteral("Q7"));
}

// The whole way a service technician takes: the real dialog, typed in lower case, Enter for OK.
void TestAccessLockStep::typedLowerCaseCodeOfTheDayOpensTheWindow()
{
    FormFixture f;
    QVERIFY(f.isValid());
    // Removing the marker makes the lock ask.
    QVERIFY(QFile::remove(f.suite().internalMarker()));
    QString seen;
    // Queued before create(), the timer fires inside the lock's modal loop; if no such dialog is
    // active it returns, seen stays empty and the comparison below fails.
    QTimer::singleShot(0, qApp, [&] {
        auto *dialog = qobject_cast<AccessLockDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = dialog->entry()->text();
        dialog->entry()->selectAll();
        QTest::keyClicks(dialog->entry(), AccessLock::codeOfDay(kNow).toLower());
        // Return counts as OK.
        QTest::keyClick(dialog->entry(), Qt::Key_Return);
    });
    TForm1 &form = f.create([](TForm1Startup &s) { s.clock = [] { return kNow; }; });
    QCOMPARE(seen, QStringLiteral("???"));
    QVERIFY(!form.terminationRequested());
    QVERIFY(!form.L_Abbruch);
    // The code typed in lower case is accepted, and the stored code of the day is the one
    // codeOfDay returns.
    QCOMPARE(form.sTagespasswort, AccessLock::codeOfDay(kNow));
    QVERIFY(f.sounds.played().isEmpty());
    // The dialog and its entry are gone with the step.
    QVERIFY(!form.findChild<AccessLockDialog *>());
}

QTEST_MAIN(TestAccessLockStep)
#include "tst_accesslock.moc"
