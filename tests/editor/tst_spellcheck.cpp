// Spelling in a rich-text editor: the underlines (only misspelt words, never in the stored RTF,
// never a change of the document) and the check that walks through the misspellings.

#include "PromptRecorder.h"
#include "RtfTextDocument.h"
#include "SpellCheck.h"
#include "SpellCheckDialog.h"
#include "SpellHighlighter.h"
#include "Speller.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

namespace {

// The words a highlighter has underlined, in document order.
QStringList underlinedWords(const QTextDocument *doc)
{
    // Reads the format ranges of each block's layout, not the document's character formats, so it
    // sees only marks laid over the text; each wave-underlined range is cut out of the block text.
    QStringList words;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                words << b.text().mid(r.start, r.length);
    return words;
}

void click(SpellCheckDialog &dialog, const char *button)
{
    // Buttons are looked up by object name; a name that is not found stops the whole run with that
    // name in the message.
    auto *b = dialog.findChild<QPushButton *>(QLatin1String(button));
    if (!b)
        qFatal("no button %s", button);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestSpellCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void underlinesMisspeltWordsOnly();
    void underlinesLeaveTheDocumentAlone();
    void longTextIsCheckedInSlices();
    void typingAndIgnoringUpdateUnderlines();
    void checkWalksThroughEveryMisspelling();
    void checkWithoutMistakesOnlyReports();
    void cancelledCheckEndsSilently();
    void missingDictionary();

private:
    // Each test that needs the German dictionary asks this first and skips when none is found in
    // the default folders.
    bool haveDictionary() const { return !Speller::findDictionary(Speller::defaultFolders()).isEmpty(); }
};

void TestSpellCheck::init()
{
    // Each test starts with a fresh shared speller and an empty personal dictionary.
    QFile::remove(Speller::defaultPersonalPath());
    // Resets the shared folders and the dialog runner so that one test's scripted dialog or
    // temporary folder does not reach the next.
    Speller::setSharedFolders({});
    SpellCheck::testing::setDialogRunner({});
}

void TestSpellCheck::cleanup()
{
    // Runs again after each test, since missingDictionary points the shared folders at a temporary
    // directory that is deleted when that test ends.
    SpellCheck::testing::setDialogRunner({});
    Speller::setSharedFolders({});
}

void TestSpellCheck::underlinesMisspeltWordsOnly()
{
    if (!haveDictionary())
        QSKIP("no German dictionary installed");
    QTextEdit editor;
    // Underscored identifiers, a web address and the abbreviation "usw." must stay unmarked, while
    // a hyphenated compound with a typo is marked as a single word.
    editor.setPlainText(QStringLiteral("Die Größe der Tabelle ist fasch.\nSQL_ABFRAGEN und www.beispiel.de sind Absicht.\n"
                                       "Ein Datenbnak-Fehler, usw. und Grüsse"));
    SpellCheck::attach(&editor);
    SpellCheck::attach(&editor); // a second call adds no second underliner
    QCOMPARE(editor.findChildren<SpellHighlighter *>().size(), 1);
    // Checking is not finished when attach returns, so the test polls until the highlighter
    // reports it is settled before reading any underlines.
    QTRY_VERIFY(SpellCheck::highlighterOf(&editor)->isSettled());
    QCOMPARE(underlinedWords(editor.document()), (QStringList{"fasch", "Datenbnak-Fehler", "Grüsse"}));
}

void TestSpellCheck::underlinesLeaveTheDocumentAlone()
{
    if (!haveDictionary())
        QSKIP("no German dictionary installed");
    QTextEdit editor;
    // Loaded from RTF with bold text and an escaped ü, so the saved bytes would show any format
    // the underlines left in the document.
    RtfTextDocument::load(editor.document(),
                          "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 Ein {\\b fetter} Tset mit \\'fcbel Fehlrn.\\par}");
    editor.document()->setModified(false);
    const QByteArray before = RtfTextDocument::save(*editor.document());
    // Bytes, modified flag, undo count and textChanged are captured before attaching; after
    // checking, all four must be unchanged.
    const int undoSteps = editor.document()->availableUndoSteps();
    QSignalSpy changed(&editor, &QTextEdit::textChanged);

    SpellCheck::attach(&editor);
    QTRY_VERIFY(SpellCheck::highlighterOf(&editor)->isSettled());
    QCOMPARE(underlinedWords(editor.document()), (QStringList{"Tset", "Fehlrn"}));
    QCOMPARE(RtfTextDocument::save(*editor.document()), before);
    QVERIFY(!editor.document()->isModified());
    QCOMPARE(editor.document()->availableUndoSteps(), undoSteps);
    QCOMPARE(changed.count(), 0);
}

void TestSpellCheck::longTextIsCheckedInSlices()
{
    if (!haveDictionary())
        QSKIP("no German dictionary installed");
    // Many distinct wrong words, so the look-ups cannot all fit into one slice.
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("Zeile mit Qwertz%1%2%3zahl").arg(QChar(u'a' + i % 26), QChar(u'a' + i / 26 % 26), QChar(u'a' + i / 676));
    QTextEdit editor;
    editor.setPlainText(lines.join(u'\n'));
    // The dictionary is loaded before attaching, so an unfinished state after one pass of events
    // comes from the slicing and not from loading.
    Speller::shared()->waitUntilLoaded();
    SpellCheck::attach(&editor);
    SpellHighlighter *highlighter = SpellCheck::highlighterOf(&editor);
    QCoreApplication::processEvents();
    QVERIFY(!highlighter->isSettled());
    QTRY_VERIFY_WITH_TIMEOUT(highlighter->isSettled(), 60000);
    const QStringList words = underlinedWords(editor.document());
    // Exactly one mark per line, on the Qwertz word; "Zeile", "mit" and "zahl" inside the word are
    // not marked separately.
    QCOMPARE(words.size(), 5000);
    QVERIFY(words.first().startsWith(u"Qwertz"));
}

void TestSpellCheck::typingAndIgnoringUpdateUnderlines()
{
    if (!haveDictionary())
        QSKIP("no German dictionary installed");
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("Erste Zeile\nZweite Zeile"));
    SpellCheck::attach(&editor);
    SpellHighlighter *highlighter = SpellCheck::highlighterOf(&editor);
    QTRY_VERIFY(highlighter->isSettled());
    QVERIFY(underlinedWords(editor.document()).isEmpty());

    editor.show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.setFocus();
    editor.moveCursor(QTextCursor::End);
    // The word being typed waits until the caret leaves it.
    QTest::keyClicks(&editor, QStringLiteral(" mit Tippfelher"));
    QTRY_VERIFY(highlighter->isSettled());
    QVERIFY(underlinedWords(editor.document()).isEmpty());
    QTest::keyClick(&editor, Qt::Key_Space);
    // No waiting here: the space moves the caret off the word and it is marked straight away.
    QCOMPARE(underlinedWords(editor.document()), QStringList{"Tippfelher"});
    // A word typed in the middle of the text is marked when the caret moves on.
    editor.moveCursor(QTextCursor::Start);
    // The space after "Feler" moves the caret on, so it is marked at once, ahead of the later word
    // in document order.
    QTest::keyClicks(&editor, QStringLiteral("Feler "));
    QCOMPARE(underlinedWords(editor.document()), (QStringList{"Feler", "Tippfelher"}));

    // Ignoring the word on the shared speller rechecks the editor; once settled, only "Feler" is
    // left marked.
    Speller::shared()->ignoreAll(QStringLiteral("Tippfelher"));
    QTRY_VERIFY(highlighter->isSettled());
    QCOMPARE(underlinedWords(editor.document()), QStringList{"Feler"});
}

void TestSpellCheck::checkWalksThroughEveryMisspelling()
{
    if (!haveDictionary())
        QSKIP("no German dictionary installed");
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("Ein Tset und noch ein Tset.\nDann Fehlrn und Wortxyz, wieder Wortxyz."));
    PromptRecorder prompts;
    QStringList seen;
    QString selected;
    // The runner is called once with the dialog and drives it through replace, ignore, add and
    // ignore all, recording after each click the word the dialog asks about next.
    SpellCheck::testing::setDialogRunner([&](SpellCheckDialog &dialog) {
        dialog.show();
        seen << dialog.currentWord();
        selected = editor.textCursor().selectedText();
        dialog.findChild<QLineEdit *>(QStringLiteral("Ersetzen_durch"))->setText(QStringLiteral("Test"));
        // Replace changes only the occurrence being asked about, so the second "Tset" is the next
        // word and stays in the text.
        click(dialog, "BtnErsetzen");
        seen << dialog.currentWord();
        click(dialog, "BtnIgnorieren");
        seen << dialog.currentWord();
        // Adds "Fehlrn" to the personal dictionary, which is also written to the personal file
        // checked below.
        click(dialog, "BtnHinzufuegen");
        seen << dialog.currentWord();
        // Ignore all covers both "Wortxyz", so no misspelling is left and the check closes with
        // its success message.
        click(dialog, "BtnAlleIgnorieren");
        return dialog.result() == QDialog::Accepted;
    });
    SpellCheck::check(&editor, &prompts, nullptr);

    QCOMPARE(seen, (QStringList{"Tset", "Tset", "Fehlrn", "Wortxyz"}));
    QCOMPARE(selected, QStringLiteral("Tset")); // the editor shows the word being asked about
    QCOMPARE(editor.toPlainText(), QStringLiteral("Ein Test und noch ein Tset.\nDann Fehlrn und Wortxyz, wieder Wortxyz."));
    QCOMPARE(prompts.entries.size(), 1);
    QCOMPARE(prompts.texts(PromptRecorder::Kind::Information),
             QStringList{"Die Rechtschreibprüfung wurde erfolgreich durchgeführt!"});
    QCOMPARE(Speller::shared()->personalWords(), QStringList{"Fehlrn"});
    QVERIFY(QFile::exists(Speller::defaultPersonalPath()));
    QVERIFY(Speller::shared()->isCorrect(u"Wortxyz"));
    // One undo takes the replacement back.
    editor.undo();
    // The replacement is undone with a single undo step.
    QVERIFY(editor.toPlainText().startsWith(u"Ein Tset und"));
}

void TestSpellCheck::checkWithoutMistakesOnlyReports()
{
    if (!haveDictionary())
        QSKIP("no German dictionary installed");
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("Alles richtig geschrieben, auch SQL_BEFEHL und www.test.de."));
    PromptRecorder prompts;
    bool dialogShown = false;
    // The assignment yields true, so a call would both be recorded and count as accepted.
    SpellCheck::testing::setDialogRunner([&](SpellCheckDialog &) { return dialogShown = true; });
    SpellCheck::check(&editor, &prompts, nullptr);
    QVERIFY(!dialogShown);
    QCOMPARE(prompts.texts(PromptRecorder::Kind::Information),
             QStringList{"Die Rechtschreibprüfung wurde erfolgreich durchgeführt!"});
}

void TestSpellCheck::cancelledCheckEndsSilently()
{
    if (!haveDictionary())
        QSKIP("no German dictionary installed");
    QTextEdit editor;
    const QString text = QStringLiteral("Zwei Fehlre und Fehlrn");
    editor.setPlainText(text);
    PromptRecorder prompts;
    SpellCheck::testing::setDialogRunner([&](SpellCheckDialog &dialog) {
        dialog.show();
        // Cancelling leaves the text unchanged and shows no message, not even the success one.
        click(dialog, "BtnAbbruch");
        return dialog.result() == QDialog::Accepted;
    });
    SpellCheck::check(&editor, &prompts, nullptr);
    QCOMPARE(editor.toPlainText(), text);
    QVERIFY(prompts.entries.isEmpty());
}

void TestSpellCheck::missingDictionary()
{
    QTemporaryDir empty;
    // The only folder given is empty, so no dictionary is found; this test runs without the skip.
    Speller::setSharedFolders({empty.path()});
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("Ein Tset mit Fehlrn"));
    SpellCheck::attach(&editor);
    PromptRecorder prompts;
    bool dialogShown = false;
    SpellCheck::testing::setDialogRunner([&](SpellCheckDialog &) { return dialogShown = true; });
    SpellCheck::check(&editor, &prompts, nullptr);
    QVERIFY(!dialogShown);
    QCOMPARE(prompts.entries.size(), 1);
    QCOMPARE(prompts.texts(PromptRecorder::Kind::Error), QStringList{"Microsoft Rechtschreibmodul nicht gefunden"});
    // Lets any pending highlighting run; even after it, no word is marked.
    QCoreApplication::processEvents();
    QVERIFY(underlinedWords(editor.document()).isEmpty());
}

QTEST_MAIN(TestSpellCheck)
#include "tst_spellcheck.moc"
