// The SQL editor widget: binding to the field, the change guard, markers, correction, completion.
#include "DBAdvMemo.h"
#include "FakeFieldLinkHost.h"
#include "PromptRecorder.h"

#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A table whose first edit request starts an insert, which reloads the bound editor.
class InsertingHost : public FieldLinkHost
{
public:
    // Reloads the bound editor with an empty field on the first request only, from inside the edit
    // check, so the editor sees its text replaced while it is still deciding whether a keystroke
    // may go ahead; every request, first or later, is granted.
    bool requestEdit() override
    {
        // The flag keeps the reload to a single time, and with no link set the request just
        // returns true.
        if (!inserted && link) {
            inserted = true;
            link->reloadFromField(QByteArray());
        }
        return true;
    }
    // Set by the test to the editor under test; the host only points at it.
    FieldLink *link = nullptr;
    bool inserted = false;
};

// Types text with characters beyond ASCII, which QTest::keyClicks cannot send.
void typeText(QWidget *w, const QString &text)
{
    // Each character goes as its own press and release that carry only the text, with key code 0,
    // so the widget has to act on the event text rather than on a key code.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &release);
    }
}

} // namespace

class TestSqlEditor : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBAdvMemo> editor;
    std::unique_ptr<FakeFieldLinkHost> host;

    // Builds a fresh editor bound to a fake host that holds the given records, then shows and
    // focuses it so key clicks reach it; the wait for exposure makes later key and drop events act
    // on a mapped window.
    void makeEditor(const QByteArrayList &records)
    {
        editor = std::make_unique<DBAdvMemo>();
        host = std::make_unique<FakeFieldLinkHost>(records);
        editor->setFieldLinkHost(host.get());
        host->attach(editor.get());
        editor->resize(600, 400);
        editor->show();
        editor->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    }

    // Qt delivers a drop only to a widget that accepted the drag entering it.
    void dropOnEditor(const QMimeData *mime)
    {
        QDragEnterEvent enter(QPoint(40, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(40, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &drop);
    }

private Q_SLOTS:
    // Two records with CRLF line ends; the first, with its trailing line break, is shown as the
    // two lines "SELECT *" and "FROM T".
    void init() { makeEditor({QByteArray("SELECT *\r\nFROM T\r\n"), QByteArray("other\r\n")}); }
    void cleanup()
    {
        // The editor goes first, while the host it points to still exists.
        editor.reset();
        host.reset();
    }

    void objectNameAndField()
    {
        QCOMPARE(editor->objectName(), QStringLiteral("DBAdvMemo1"));
        QCOMPARE(editor->fieldName(), QStringLiteral("SQL_BEFEHL"));
    }

    void reloadResetsEditorState()
    {
        editor->setCursorPosition(1, 2);
        QTest::keyClicks(editor.get(), "x");
        QVERIFY(editor->isModified());
        QCOMPARE(editor->changeMark(1), DBAdvMemo::ChangeMark::Changed);
        // Cancelling makes the host reload the stored field, and the test expects that reload to
        // drop the text change, the undo history, the caret, the selection and the change marks
        // together.
        host->cancel();
        QCOMPARE(editor->textLines(), QStringList({"SELECT *", "FROM T"}));
        QVERIFY(!editor->isModified());
        QVERIFY(!editor->isUndoAvailable());
        QCOMPARE(editor->caretLine(), 0);
        QVERIFY(!editor->hasSelectedText());
        QCOMPARE(editor->changeMark(1), DBAdvMemo::ChangeMark::Unchanged);
    }

    void postWritesWholeTextWithCrLfInWindows1252()
    {
        // Column 6 is the end of "FROM T", so the typed text is appended to the second line.
        editor->setCursorPosition(1, 6);
        typeText(editor.get(), QStringLiteral(" ä"));
        // Typing must have asked the host for an edit before the change went in.
        QCOMPARE(host->editRequests > 0, true);
        host->post();
        // The whole text is written back with CRLF line ends, and the ä is stored as its single
        // Windows-1252 byte 0xE4.
        QCOMPARE(host->stored(0), QByteArray("SELECT *\r\nFROM T \xE4\r\n"));
        QCOMPARE(editor->textLines(), QStringList({"SELECT *", QStringLiteral("FROM T ä")}));
    }

    // Each row names one way the user can change the text; the test runs each against a host that
    // refuses the edit.
    void everyUserChangeAsksFirstAndRefusedChangesAreNotMade_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("typing") << "type";
        QTest::newRow("enter") << "enter";
        QTest::newRow("backspace") << "backspace";
        QTest::newRow("delete over selection") << "delete";
        QTest::newRow("paste") << "paste";
        QTest::newRow("paste key") << "ctrl+v";
        QTest::newRow("cut") << "cut";
        QTest::newRow("cut key") << "ctrl+x";
        QTest::newRow("undo") << "undo";
        QTest::newRow("undo key") << "ctrl+z";
        QTest::newRow("duplicate line binding") << "ctrl+d";
        QTest::newRow("insert at point") << "point";
        QTest::newRow("tab") << "tab";
    }
    void everyUserChangeAsksFirstAndRefusedChangesAreNotMade()
    {
        QFETCH(QString, action);
        // Something to undo, made while edits were allowed, then the table refuses.
        editor->setCursorPosition(0, 0);
        QTest::keyClicks(editor.get(), "--");
        const QString before = editor->text();
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        editor->setSelection(0, 2, 0, 8);
        host->acceptEdits = false;
        // Requests are counted from here, so the check below sees only what the refused action
        // asked for.
        const int requestsBefore = host->editRequests;

        if (action == "type")
            QTest::keyClicks(editor.get(), "abc");
        else if (action == "enter")
            QTest::keyClick(editor.get(), Qt::Key_Return);
        else if (action == "backspace")
            QTest::keyClick(editor.get(), Qt::Key_Backspace);
        else if (action == "delete")
            QTest::keyClick(editor.get(), Qt::Key_Delete);
        else if (action == "paste")
            editor->paste();
        else if (action == "ctrl+v")
            QTest::keyClick(editor.get(), Qt::Key_V, Qt::ControlModifier);
        else if (action == "cut")
            editor->cut();
        else if (action == "ctrl+x")
            QTest::keyClick(editor.get(), Qt::Key_X, Qt::ControlModifier);
        else if (action == "undo")
            editor->undo();
        else if (action == "ctrl+z")
            QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
        else if (action == "ctrl+d")
            QTest::keyClick(editor.get(), Qt::Key_D, Qt::ControlModifier);
        else if (action == "point")
            QVERIFY(!editor->insertTextAtPoint(QStringLiteral("zz"), QPoint(60, 5)));
        else if (action == "tab")
            QTest::keyClick(editor.get(), Qt::Key_Tab);
        // Lets any queued events run before the text is checked, so a change made later in the
        // event loop would still be caught.
        QCoreApplication::processEvents();

        // A refused request must leave the text exactly as it was, including the hyphens that undo
        // would remove.
        QCOMPARE(editor->text(), before);
        QVERIFY(host->editRequests > requestsBefore);
        // A refused cut must not even put the selection on the clipboard, which still holds the
        // text set before.
        if (action == "cut" || action == "ctrl+x")
            QVERIFY(QGuiApplication::clipboard()->text() == QStringLiteral("pasted"));

        // The same action is made once the table lets the record be edited.
        host->acceptEdits = true;
        // The same selection is set again so typing replaces SELECT, which shows the edit goes
        // through once the host accepts it.
        editor->setSelection(0, 2, 0, 8);
        QTest::keyClicks(editor.get(), "abc");
        QVERIFY(editor->text() != before);
    }

    // Copying, moving the caret and extending the selection must neither ask the host nor mark the
    // text modified.
    void copyAndNavigationDoNotAsk()
    {
        editor->setSelection(0, 0, 0, 6);
        editor->copy();
        QTest::keyClick(editor.get(), Qt::Key_Down);
        QTest::keyClick(editor.get(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(host->editRequests, 0);
        QVERIFY(!editor->isModified());
        // Plain text only on the clipboard.
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        // Only the plain text format is offered on the clipboard, so a paste elsewhere carries no
        // formatting.
        QCOMPARE(mime->formats(), QStringList({"text/plain"}));
        QCOMPARE(mime->text(), QStringLiteral("SELECT"));
    }

    // Uses its own host instead of the fake one, so the first edit request reloads the editor in
    // the middle of a keystroke.
    void editThatStartsAnInsertKeepsTheKeystroke()
    {
        editor = std::make_unique<DBAdvMemo>();
        InsertingHost inserting;
        inserting.link = editor.get();
        editor->setFieldLinkHost(&inserting);
        // Starts from an empty field with no change recorded.
        editor->reloadFromField(QByteArray());
        editor->show();
        editor->setFocus();
        QTest::keyClicks(editor.get(), "x");
        QCoreApplication::processEvents();
        // The request did run the reload, and the typed x still lands in the reloaded, empty text
        // and counts as a change.
        QVERIFY(inserting.inserted);
        QCOMPARE(editor->text(), QStringLiteral("x"));
        QVERIFY(editor->isModified());

        // A change Scintilla starts on its own (duplicate line) while the table moves to a new
        // record: the new record is shown and the half-made change is dropped, not applied to it.
        editor->reloadFromField("abc");
        // Rearms the host so the next edit request reloads once more.
        inserting.inserted = false;
        // Ctrl+D duplicates the line; its edit request reloads the empty field, so the test
        // expects empty text with no modified flag rather than "abc" twice.
        QTest::keyClick(editor.get(), Qt::Key_D, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(inserting.inserted);
        QCOMPARE(editor->text(), QString());
        QVERIFY(!editor->isModified());
        // Unbinds the stack-local host before it goes out of scope, since the editor member lives
        // on until cleanup.
        editor->setFieldLinkHost(nullptr);
    }

    // The rows expect a misspelled key word typed in lower case to be corrected once a blank,
    // parenthesis, double quote, equals sign or bracket follows it, and expect a capital, a
    // leading letter, no following character or a following letter to leave it as typed.
    void autoCorrection_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("selct blank") << "selct " << "select ";
        QTest::newRow("slect paren") << "slect(" << "select(";
        QTest::newRow("quote") << "selct\"" << "select\"";
        QTest::newRow("equals") << "slect=" << "select=";
        QTest::newRow("bracket") << "selct[" << "select[";
        QTest::newRow("capital left alone") << "Selct " << "Selct ";
        QTest::newRow("part of a longer word") << "xselct " << "xselct ";
        QTest::newRow("no ender yet") << "selct" << "selct";
        QTest::newRow("letter is no ender") << "selcta" << "selcta";
    }
    void autoCorrection()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Each row starts from empty text, so the word stands at the start of the document.
        editor->clearAllText();
        QTest::keyClicks(editor.get(), typed);
        QCOMPARE(editor->text(), expected);
    }

    // Tab also ends the word; only the start is checked, because the number of blanks after it
    // depends on the alignment rules tested below.
    void autoCorrectionOnTab()
    {
        editor->clearAllText();
        QTest::keyClicks(editor.get(), "selct");
        QTest::keyClick(editor.get(), Qt::Key_Tab);
        QVERIFY2(editor->text().startsWith(QStringLiteral("select ")), qPrintable(editor->text()));
    }

    // Tab and Shift+Tab as they edit; the caret is given as line and column before the key.
    void tabKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        const int tab = Qt::Key_Tab;
        const int none = Qt::NoModifier;
        // From column 2 the next tab stop is column 4, so two blanks come before X.
        QTest::newRow("next tab stop") << "ab" << 0 << 2 << tab << none << "ab  X";
        QTest::newRow("under the next word above") << "SELECT a,\r\n" << 1 << 0 << tab << none
                                                   << "SELECT a,\r\n       X";
        QTest::newRow("blank line above skipped") << "x     y\r\n\r\n" << 2 << 0 << tab << none
                                                  << "x     y\r\n\r\n      X";
        QTest::newRow("past the words above: tab stop") << "SELECT a\r\nSELECT ab" << 1 << 9 << tab << none
                                                        << "SELECT a\r\nSELECT ab   X";
        // The correction comes first, so the blanks still line up with the word above.
        QTest::newRow("corrected word, then aligned") << "SELECT  a\r\nselct" << 1 << 5 << tab << none
                                                      << "SELECT  a\r\nselect  X";
        // Shift+Tab with the caret at column 8 removes four of the eight leading blanks, so X is
        // typed at column 4 before x.
        QTest::newRow("shift+tab unindents") << "        x" << 0 << 8 << tab << int(Qt::ShiftModifier)
                                             << "    Xx";
        // Shift+Tab can also arrive as Key_Backtab; that form must unindent the same way.
        QTest::newRow("backtab unindents") << "        x" << 0 << 8 << int(Qt::Key_Backtab)
                                           << int(Qt::ShiftModifier) << "    Xx";
        // Ctrl+Tab changes nothing, so X lands right after ab.
        QTest::newRow("ctrl+tab is no edit") << "ab" << 0 << 2 << tab << int(Qt::ControlModifier) << "abX";
    }
    void tabKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        editor->setText(text);
        editor->setCursorPosition(line, column);
        QTest::keyClick(editor.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Taken after the Tab key but before X, so for Ctrl+Tab it shows that neither setText nor
        // the key asked the host for an edit.
        const int requests = host->editRequests;
        QTest::keyClicks(editor.get(), "X");
        QCOMPARE(editor->text(), expected);
        if (modifiers & Qt::ControlModifier)
            QCOMPARE(requests, 0);
    }

    // Text the code page cannot hold stays as typed, is marked, and is named once per loaded text.
    void unstorableCharactersAreMarkedAndNamed()
    {
        // Each emission carries the newly found unstorable characters as a string list in its
        // first argument.
        QSignalSpy named(editor.get(), &DBAdvMemo::unstorableCharactersEntered);
        // Collects the first argument of every emission so far, in order.
        auto reports = [&named] {
            QList<QStringList> all;
            for (const QList<QVariant> &args : std::as_const(named))
                all << args.at(0).toStringList();
            return all;
        };
        editor->setCursorPosition(1, 6);
        // Ł, ź and ≤ have no Windows-1252 byte while ó has one; the second Ł must not be named
        // again.
        typeText(editor.get(), QStringLiteral(" Łódź ≤Ł"));
        QCOMPARE(editor->textLines().at(1), QStringLiteral("FROM T Łódź ≤Ł"));
        // Three emissions in order of first appearance, one for each new character as it is typed.
        QCOMPARE(reports(), (QList<QStringList>{{"Ł"}, {"ź"}, {"≤"}}));
        // Byte ranges: the line starts at 10; "FROM T " takes 7, "ó" and "ź" two each, "≤" three.
        QCOMPARE(editor->unstorableRanges(), (QList<QPair<int, int>>{{17, 2}, {22, 2}, {25, 5}}));
        // Posting stores each unstorable character as a question mark and ó as its code page byte;
        // in the ranges above, ≤ at byte 25 and the Ł after it merge into one range of five bytes.
        host->post();
        // The literal is split after \xF3 because the hex escape would otherwise take the
        // following d as one more hex digit.
        QCOMPARE(host->stored(0), QByteArray("SELECT *\r\nFROM T ?\xF3" "d? ??\r\n"));

        // Another record: nothing marked; a paste names its characters at once, one beyond 16 bits
        // as one character, and a character named for the last text is named again.
        host->moveTo(1);
        QVERIFY(editor->unstorableRanges().isEmpty());
        named.clear();
        editor->setCursorPosition(0, 0);
        // Ł and the emoji, four bytes in UTF-8, cannot be stored while € can, so the range covers
        // bytes 0 to 5 and the € stays unmarked.
        QGuiApplication::clipboard()->setText(QStringLiteral("Ł\U0001F600€"));
        editor->paste();
        // The paste names both characters in one emission, and the surrogate pair counts as one
        // character.
        QCOMPARE(reports(), (QList<QStringList>{{QStringLiteral("Ł"), QStringLiteral("\U0001F600")}}));
        QCOMPARE(editor->unstorableRanges(), (QList<QPair<int, int>>{{0, 6}}));
    }

    // Each typed line is its own undo step: the first undo removes "cd", the second the line
    // break, the third "ab".
    void typingIsUndoneLineByLine()
    {
        editor->clearAllText();
        QTest::keyClicks(editor.get(), "ab");
        QTest::keyClick(editor.get(), Qt::Key_Return);
        QTest::keyClicks(editor.get(), "cd");
        editor->undo();
        QCOMPARE(editor->text(), QStringLiteral("ab\r\n"));
        editor->undo();
        QCOMPARE(editor->text(), QStringLiteral("ab"));
        editor->undo();
        QCOMPARE(editor->text(), QString());
    }

    void markers()
    {
        editor->setText(QStringLiteral("l0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6"));
        editor->addMarker(5);
        // Adding a marker twice at the same line still gives one marked line.
        editor->addMarker(5);
        QCOMPARE(editor->markerLines(), QList<int>({5}));
        // Of the low four marker bits, only bit 3 is set on that line.
        QCOMPARE(editor->markersAtLine(5) & 0x0F, 1 << 3);
        editor->setCursorPosition(2, 2);
        QTest::keyClick(editor.get(), Qt::Key_Return);
        QCOMPARE(editor->markerLines(), QList<int>({6}));
        QTest::keyClick(editor.get(), Qt::Key_Backspace);
        QCOMPARE(editor->markerLines(), QList<int>({5}));

        // A reload keeps markers by line number; bookmarks go with their lines.
        editor->toggleBookmark(1);
        host->moveTo(1);
        host->moveTo(0);
        QCOMPARE(editor->markerLines(), QList<int>());
        editor->addMarker(1);
        editor->toggleBookmark(0);
        host->moveTo(0);
        QCOMPARE(editor->markerLines(), QList<int>({1}));
        QVERIFY(!editor->hasBookmark(0));
        editor->removeAllMarkers();
        QCOMPARE(editor->markerLines(), QList<int>());
    }

    void desktopFileDrops()
    {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("dropped.sql"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds a tab, which the loaded text is expected to show as blanks.
        file.write("SELECT\t1\r\n");
        file.close();
        const QString missing = dir.filePath(QStringLiteral("missing.sql"));
        PromptRecorder prompts;
        // The editor's error messages go to the recorder, so the failing file can be checked
        // below.
        editor->setPrompts(&prompts);

        // Wraps the paths as file URLs in one MIME object and sends the enter and drop events for
        // it.
        auto drop = [this](const QStringList &paths) {
            QList<QUrl> urls;
            for (const QString &p : paths)
                urls << QUrl::fromLocalFile(p);
            QMimeData mime;
            mime.setUrls(urls);
            dropOnEditor(&mime);
        };

        // A handler that takes the drop over keeps the editor from loading the file.
        QStringList seen;
        bool takeOver = true;
        // The handler records each path and sets defaultHandling to false while takeOver is true,
        // which keeps the editor from loading the file.
        connect(editor.get(), &DBAdvMemo::fileDropped, this, [&](const QString &path, bool *defaultHandling, bool *) {
            seen << path;
            *defaultHandling = !takeOver;
        });
        drop({good});
        QCOMPARE(seen, QStringList({good}));
        QCOMPARE(editor->textLines(), QStringList({"SELECT *", "FROM T"}));

        // Default handling loads it as Open does, without asking the table; a failing file stops the rest.
        takeOver = false;
        // The good file loads, the missing one fails, and the third path is never reached, so the
        // handler has seen two more paths, three in all.
        drop({good, missing, good});
        QCOMPARE(seen.size(), 3);
        QCOMPARE(editor->textLines(), QStringList({"SELECT    1"}));
        QCOMPARE(prompts.texts(PromptRecorder::Kind::Error).size(), 1);
        QVERIFY(prompts.texts(PromptRecorder::Kind::Error).at(0).startsWith(QStringLiteral("Datei %1 kann").arg(missing)));
        // Loading a dropped file neither asks the host for an edit nor leaves the text modified.
        QCOMPARE(host->editRequests, 0);
        QVERIFY(!editor->isModified());
        editor->setPrompts(nullptr);
    }

    void foreignTextDropIsLeftToTheOwner()
    {
        // A drop that is not a file list is passed on through this signal, whose second argument
        // is the drop point.
        QSignalSpy spy(editor.get(), &DBAdvMemo::dropped);
        QMimeData mime;
        mime.setText(QStringLiteral("dragged"));
        dropOnEditor(&mime);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toPoint(), QPoint(40, 10));
        QCOMPARE(editor->textLines(), QStringList({"SELECT *", "FROM T"}));
        QCOMPARE(host->editRequests, 0);
        // The owner inserts a snippet at the drop point as a user change.
        QVERIFY(editor->insertTextAtPoint(QStringLiteral("-- x\r\n"), QPoint(1, 1)));
        // Inserting at a point goes through the same edit request as typing, exactly one here, and
        // marks the text modified.
        QCOMPARE(host->editRequests, 1);
        QVERIFY(editor->isModified());
    }

    void keyReleaseOfAnyKeyIsReported_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("arrow") << int(Qt::Key_Left);
        QTest::newRow("shift") << int(Qt::Key_Shift);
        QTest::newRow("letter") << int(Qt::Key_A);
    }
    // A release of any key, a modifier key included, raises one keyReleased carrying the key code.
    void keyReleaseOfAnyKeyIsReported()
    {
        QFETCH(int, key);
        QSignalSpy spy(editor.get(), &DBAdvMemo::keyReleased);
        QTest::keyRelease(editor.get(), Qt::Key(key));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), key);
    }

    void contextMenuHasTheSevenCommands()
    {
        // The menu is created without a parent, so the unique_ptr owns and deletes it.
        std::unique_ptr<QMenu> menu(editor->createEditContextMenu(nullptr));
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        // Separators are skipped, so only the seven command texts are compared, in order.
        QCOMPARE(texts, QStringList({"Undo", "Redo", "Copy", "Cut", "Paste", "Delete", "Select All"}));
    }

    void fontFallsBackToAFixedFace()
    {
        // A face that cannot be found must still give a fixed-pitch font at the requested size.
        editor->setEditorFont(QStringLiteral("No Such Face Anywhere"), 10);
        QVERIFY(QFontInfo(editor->editorFont()).fixedPitch());
        QCOMPARE(editor->editorFont().pointSize(), 10);
    }

    void addressesAreMarked()
    {
        editor->setText(QStringLiteral("-- see http://example.org/x and mail ab.c@example.de\r\nSELECT 1"));
        // Each range is a start position and a length, so text(from, to) reads it back with start
        // plus length as the end.
        const auto ranges = editor->addressRanges();
        // Only the web address and the mail address are found; the rest of the comment and the
        // query stay unmarked.
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(editor->text(ranges.at(0).first, ranges.at(0).first + ranges.at(0).second),
                 QStringLiteral("http://example.org/x"));
        QCOMPARE(editor->text(ranges.at(1).first, ranges.at(1).first + ranges.at(1).second),
                 QStringLiteral("ab.c@example.de"));
    }

    void completionListKeepsOrderAndInsertsAsUserChange()
    {
        editor->clearAllText();
        // Entries keep the order given instead of being sorted, so ZETA comes first and is the
        // current entry.
        editor->setCompletionEntries({"ZETA", "ALPHA", "MIDDLE"});
        QTest::keyClick(editor.get(), Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(editor->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
        QCOMPARE(editor->SendScintilla(QsciScintillaBase::SCI_AUTOCGETCURRENT), 0L);
        const auto lists = editor->findChildren<QListWidget *>();
        QVERIFY(!lists.isEmpty());
        // The popup list uses an 11-pixel font.
        QCOMPARE(lists.first()->font().pixelSize(), 11);
        QCOMPARE(lists.first()->item(0)->text(), QStringLiteral("ZETA"));
        QCOMPARE(lists.first()->item(1)->text(), QStringLiteral("ALPHA"));
        // With edits refused, Return inserts nothing from the list.
        host->acceptEdits = false;
        QTest::keyClick(editor.get(), Qt::Key_Return);
        QCOMPARE(editor->text(), QString());
        host->acceptEdits = true;
        // The list is opened again before the accepted Return inserts ZETA.
        QTest::keyClick(editor.get(), Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClick(editor.get(), Qt::Key_Return);
        QCOMPARE(editor->text(), QStringLiteral("ZETA"));
        QVERIFY(editor->isModified());
    }

    void completionOpensAfterDot()
    {
        editor->clearAllText();
        editor->setCompletionEntries({"NAME", "ID"});
        // The list does not open at once after the dot; QTRY_VERIFY polls until it appears, up to
        // its default five-second limit.
        QTest::keyClicks(editor.get(), "T.");
        QVERIFY(!editor->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
        QTRY_VERIFY(editor->SendScintilla(QsciScintillaBase::SCI_AUTOCACTIVE));
    }
};

QTEST_MAIN(TestSqlEditor)
#include "tst_sqleditor.moc"
