// The editor's file and edit commands: open, save, new, folding, marker, clipboard commands.
#include "DBAdvMemo.h"
#include "EditorCommands.h"
#include "FakeEditorDialogs.h"
#include "FakeFieldLinkHost.h"
#include "PromptRecorder.h"

#include <QClipboard>
#include <QTemporaryDir>
#include <QtTest>

// Each test slot starts from a fresh editor bound to a fake record host holding two stored texts,
// so every test begins on record 0 showing the single line "stored 0" with no edit requests
// counted.
class TestEditorCommands : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves every slot of the run; writeFile overwrites by name, so a reused
    // name such as "a.sql" holds only the bytes of the latest call.
    QTemporaryDir dir;
    std::unique_ptr<DBAdvMemo> editor;
    std::unique_ptr<FakeFieldLinkHost> host;
    // Reset by assignment in init so answers a test sets, such as openAnswer or saveAnswer, do not
    // carry into the next test; the address handed to commands stays the same.
    FakeEditorDialogs dialogs;
    PromptRecorder prompts;
    std::unique_ptr<EditorCommands> commands;

    // Opens in binary mode so the bytes, line breaks and NUL bytes included, reach the disk
    // unchanged; a short or failed write ends the whole run, since every later check would read
    // the wrong fixture.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
        return path;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // An unreadable file yields a marker text instead of empty bytes, so a failed comparison
        // shows the cause and an expected empty content cannot pass by accident.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        editor = std::make_unique<DBAdvMemo>();
        // The host's texts are indexed records: index 0 is shown first, and moveTo switches
        // between 0 and 1, reloading the editor from the stored text.
        host = std::make_unique<FakeFieldLinkHost>(QByteArrayList{"stored 0\r\n", "stored 1\r\n"});
        editor->setFieldLinkHost(host.get());
        host->attach(editor.get());
        // Shown and focused before any test runs because QTest::keyClicks sends keys to the
        // widget, and the typing tests rely on them reaching the editor.
        editor->show();
        editor->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        dialogs = FakeEditorDialogs();
        prompts.clear();
        commands = std::make_unique<EditorCommands>(editor.get(), &dialogs, &prompts);
    }
    void cleanup()
    {
        // Commands go first because they hold the editor's pointer, and the editor goes before the
        // host it was given through setFieldLinkHost.
        commands.reset();
        editor.reset();
        host.reset();
    }

    void openConvertsTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        // Every tab becomes exactly four blanks wherever it stands: the tab after "A" sits at
        // column 5 once the first tab is expanded, yet it still gives four blanks, not the three
        // up to column 8.
        QTest::newRow("tabs become four blanks") << QByteArray("\tA\tB\r\nC\t\r\n") << QStringList{"    A    B", "C    "};
        QTest::newRow("utf-8 mark is not text") << QByteArray("\xEF\xBB\xBFSELECT \xC3\xA4\r\nX")
                                                << QStringList{QStringLiteral("SELECT ä"), "X"};
        // The length is passed because the bytes contain NULs; without a size the constructor
        // would stop at the first NUL and drop the rest of the text.
        QTest::newRow("utf-16 le mark") << QByteArray("\xFF\xFE" "A\0\r\0\n\0B\0", 10) << QStringList{"A", "B"};
        QTest::newRow("utf-16 be mark") << QByteArray("\xFE\xFF\0A\0\n\0B", 8) << QStringList{"A", "B"};
        QTest::newRow("no mark is windows-1252") << QByteArray("Gr\xFC\xDF\x80") << QStringList{QStringLiteral("Grüß€")};
        // A lone CR, a lone LF and a CRLF each end exactly one line, giving three lines here.
        QTest::newRow("lone cr and lf") << QByteArray("a\rb\nc\r\n") << QStringList{"a", "b", "c"};
        // Only the final break adds no line: "a\r\n\r\n" holds "a", an empty line and a closing
        // break, so two lines remain.
        QTest::newRow("final break adds no line") << QByteArray("a\r\n\r\n") << QStringList{"a", ""};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void openConvertsTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        dialogs.openAnswer = writeFile(QStringLiteral("in.sql"), bytes);
        commands->open();
        // Compared verbatim, so the filter strings handed to the open dialog, double blank
        // included, must not change.
        QCOMPARE(dialogs.openFilters, QStringList({"SQL  ( *.sql ) (*.sql)", "All files (*.*) (*)"}));
        QCOMPARE(editor->textLines(), lines);
        QVERIFY(prompts.entries.isEmpty());
    }

    void openIsAWholeTextReplacement()
    {
        // Types "x" after column 3, giving "stoxred 0", posts it to record 0 and leaves a
        // selection, so open has edit state to clear.
        editor->setCursorPosition(0, 3);
        QTest::keyClicks(editor.get(), "x");
        host->post();
        editor->setSelection(0, 0, 0, 4);
        QCOMPARE(host->editRequests, 1);
        dialogs.openAnswer = writeFile(QStringLiteral("a.sql"), "SELECT 1\r\nFROM T\r\n");
        commands->open();
        // The count stays at 1: opening replaces the whole text without a further edit request,
        // and leaves no modification, selection, undo step or change mark behind.
        QCOMPARE(host->editRequests, 1);
        QVERIFY(!editor->isModified());
        QVERIFY(!editor->hasSelectedText());
        QVERIFY(!editor->isUndoAvailable());
        QCOMPARE(editor->caretLine(), 0);
        QCOMPARE(editor->changeMark(0), DBAdvMemo::ChangeMark::Unchanged);

        // Moving away and back brings the stored text back; the opened text is gone.
        host->moveTo(1);
        host->moveTo(0);
        // Record 0 shows the text posted before open; the opened file never reached the record.
        QCOMPARE(editor->textLines(), QStringList({"stoxred 0"}));
    }

    void openThenTypeStoresOpenedTextWithTheChange()
    {
        dialogs.openAnswer = writeFile(QStringLiteral("a.sql"), "SELECT 1\r\nFROM T");
        commands->open();
        editor->setCursorPosition(1, 6);
        QTest::keyClicks(editor.get(), "2");
        host->post();
        // The stored text gets CRLF after every line, the last one included, although the file had
        // no final break.
        QCOMPARE(host->stored(0), QByteArray("SELECT 1\r\nFROM T2\r\n"));
    }

    void openCancelledOrFailing()
    {
        // With no openAnswer set the command leaves the record's text as it was.
        commands->open();
        QCOMPARE(editor->textLines(), QStringList({"stored 0"}));

        editor->setCursorPosition(0, 3);
        QTest::keyClicks(editor.get(), "x");
        const QString missing = dir.filePath(QStringLiteral("missing.sql"));
        dialogs.openAnswer = missing;
        commands->open();
        // Exactly one error, starting with the fixed German sentence and the path and longer than
        // that sentence, so some reason text follows it.
        QCOMPARE(prompts.texts(PromptRecorder::Kind::Error).size(), 1);
        QVERIFY2(prompts.texts(PromptRecorder::Kind::Error).at(0).startsWith(
                     QStringLiteral("Datei %1 kann nicht geöffnet werden. ").arg(missing)),
                 qPrintable(prompts.texts(PromptRecorder::Kind::Error).at(0)));
        QVERIFY(prompts.texts(PromptRecorder::Kind::Error).at(0).size()
                > QStringLiteral("Datei %1 kann nicht geöffnet werden. ").arg(missing).size());
        // The text stays; undo history is already gone and the caret is at the start.
        QCOMPARE(editor->textLines(), QStringList({"stoxred 0"}));
        QVERIFY(!editor->isUndoAvailable());
        QCOMPARE(editor->caretLine(), 0);
    }

    void saveWritesPlainTrimmedLines_data()
    {
        QTest::addColumn<QString>("name");
        // One name with an extension and one without; the listing check shows each file is written
        // under exactly that name, with no extension added and no second file left.
        QTest::newRow("htm name") << "x.htm";
        QTest::newRow("no extension") << "plain";
    }
    void saveWritesPlainTrimmedLines()
    {
        QFETCH(QString, name);
        // The single record mixes trailing blanks, a tab and a control byte after "FROM T", a
        // blank-only line and one non-ASCII byte, to show what saving trims and what it keeps byte
        // for byte.
        host = std::make_unique<FakeFieldLinkHost>(QByteArrayList{"SELECT *   \r\nFROM T\t\x01\r\n  \r\nWHERE a = '\xE4' \r\n"});
        editor->setFieldLinkHost(host.get());
        host->attach(editor.get());
        editor->setCursorPosition(1, 0);
        QTest::keyClicks(editor.get(), "-");
        // Taken after the typed "-" so the later comparison proves that saving itself makes no
        // edit request.
        const int requests = host->editRequests;
        // A folder of its own so the file listing sees only what save wrote.
        QTemporaryDir target;
        dialogs.saveAnswer = target.filePath(name);
        commands->save();

        QCOMPARE(dialogs.saveFilters, QStringList({"HTML files (*.htm) (*.htm)", "Pascal files (*.pas) (*.pas)",
                                                   "All files (*.*) (*)"}));
        // Every line loses its trailing blanks, tab and control byte, the blank-only line becomes
        // empty, lines end in CRLF and the non-ASCII byte is written back unchanged.
        QCOMPARE(readFile(target.filePath(name)), QByteArray("SELECT *\r\n-FROM T\r\n\r\nWHERE a = '\xE4'\r\n"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList({name}));
        QCOMPARE(editor->textLines(), QStringList({"SELECT *", "-FROM T", "", QStringLiteral("WHERE a = 'ä'")}));
        QCOMPARE(host->editRequests, requests);
        QCOMPARE(editor->changeMark(1), DBAdvMemo::ChangeMark::Saved);
        QVERIFY(prompts.entries.isEmpty());
    }

    void saveCancelledOrFailing()
    {
        editor->setText(QStringLiteral("a  "));
        // With no saveAnswer the save is cancelled and the trailing blanks stay.
        commands->save();
        QCOMPARE(editor->text(), QStringLiteral("a  "));

        const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.htm"));
        dialogs.saveAnswer = bad;
        commands->save();
        const QStringList errors = prompts.texts(PromptRecorder::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).startsWith(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. ").arg(bad)),
                 qPrintable(errors.at(0)));
        // Even the failed save trimmed the editor's text from "a  " to "a".
        QCOMPARE(editor->text(), QStringLiteral("a"));
    }

    void newEmptiesWithoutTouchingTheRecord()
    {
        // Emptying the editor is not an edit of the record: no edit request is made and the editor
        // is not marked modified.
        commands->newText();
        QCOMPARE(editor->textLines(), QStringList());
        QCOMPARE(editor->caretLine(), 0);
        QCOMPARE(host->editRequests, 0);
        QVERIFY(!editor->isModified());
        host->moveTo(1);
        QCOMPARE(editor->textLines(), QStringList({"stored 1"}));
        host->moveTo(0);
        // The stored text of record 0 is untouched and comes back on return.
        QCOMPARE(host->stored(0), QByteArray("stored 0\r\n"));
        QCOMPARE(editor->textLines(), QStringList({"stored 0"}));
    }

    void autoCodeFoldingChangesNothing()
    {
        editor->setText(QStringLiteral("SELECT *\r\n  FROM T\r\n  WHERE (\r\n    a = 1\r\n  )\r\nORDER BY 1"));
        const QString before = editor->text();
        commands->setAutoCodeFolding();
        QCOMPARE(editor->folding(), QsciScintilla::BoxedTreeFoldStyle);
        QCOMPARE(editor->text(), before);
        // SCI_GETLINEVISIBLE is nonzero for every line, so the command only switched the fold
        // style and collapsed nothing.
        for (int line = 0; line < editor->lines(); ++line)
            QVERIFY(editor->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line));
        QCOMPARE(host->editRequests, 0);
    }

    void markerGoesOnTheCaretLineOnce()
    {
        editor->setText(QStringLiteral("a\r\nb\r\nc"));
        editor->setCursorPosition(1, 1);
        commands->addMarker();
        commands->addMarker();
        QCOMPARE(editor->markerLines(), QList<int>({1}));
        // markersAtLine returns a bit mask; masked to markers 0 to 3 the value 8 means marker 3
        // alone is set, and the second addMarker added nothing.
        QCOMPARE(editor->markersAtLine(1) & 0x0F, 1 << 3);
        QCOMPARE(host->editRequests, 0);
    }

    void clipboardCommandsFollowTheGuard()
    {
        // Selects the first six characters, "stored" of "stored 0".
        editor->setSelection(0, 0, 0, 6);
        commands->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("stored"));
        QCOMPARE(host->editRequests, 0);
        // With the host refusing edits, cut and paste must leave the text as it was; the copy
        // before needed no edit request at all.
        host->acceptEdits = false;
        commands->cut();
        commands->paste();
        QCOMPARE(editor->textLines(), QStringList({"stored 0"}));
        host->acceptEdits = true;
        commands->cut();
        // Cut now removes "stored", leaving " 0", and puts "stored" on the clipboard.
        QCOMPARE(editor->textLines(), QStringList({" 0"}));
        commands->undo();
        QCOMPARE(editor->textLines(), QStringList({"stored 0"}));
        commands->redo();
        QCOMPARE(editor->textLines(), QStringList({" 0"}));
        // Column 2 is the end of " 0", so paste appends and gives " 0stored".
        editor->setCursorPosition(0, 2);
        commands->paste();
        QCOMPARE(editor->textLines(), QStringList({" 0stored"}));
        QVERIFY(editor->isModified());
    }
};

QTEST_MAIN(TestEditorCommands)
#include "tst_editorcommands.moc"
