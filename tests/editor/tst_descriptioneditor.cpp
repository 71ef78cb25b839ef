// The description editor on its own, bound to a stand-in table: what it shows of the field, how a
// user change asks for edit state first (and is not made when refused), what a post stores, and
// its fixed settings and context menu.

#include "DescriptionEditor.h"

#include "FakeFieldLinkHost.h"
#include "PromptRecorder.h"
#include "RtfReader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using EditorAct = std::function<void(DescriptionEditor *)>;
// The metatype registration makes the lambda type usable as a QtTest column.
Q_DECLARE_METATYPE(EditorAct)

namespace {

// What a Windows rich-edit control writes: font and colour tables, umlauts as \'xx, a bullet
// paragraph with its \pntext, a coloured and a bold run.
const QByteArray kRichEdit =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 Gr\\'fc\\'dfe \\b fett\\b0  \\cf1 rot\\cf0\\par\r\n"
    "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 Punkt\\par\r\n"
    "}\r\n";

// A table whose first edit request starts a new record, which reloads the bound editor.
class InsertingHost : public FieldLinkHost
{
public:
    // The first call with a link set reloads the bound editor with empty bytes, as a newly started
    // record would, before granting the edit. Every call counts and grants.
    bool requestEdit() override
    {
        ++requests;
        if (!inserted && link) {
            inserted = true;
            link->reloadFromField(QByteArray());
        }
        return true;
    }
    // The editor to reload. The test sets it, and may reset inserted to make the next request
    // reload again.
    FieldLink *link = nullptr;
    bool inserted = false;
    int requests = 0;
};

// The format returned is the one at the cursor after find() has selected the word. It comes from
// the match's last character, or is a default format when the word is absent.
QTextCharFormat formatAt(const QTextDocument &document, const QString &word)
{
    QTextCursor cursor = document.find(word);
    return cursor.isNull() ? QTextCharFormat() : cursor.charFormat();
}

QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << action->text();
    return texts;
}

} // namespace

// init builds a fresh editor and fake table for every test. Record 0 is the rich-edit RTF, and
// record 1 is plain bytes that merely contain braces and backslashes.
class TestDescriptionEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<DescriptionEditor> editor;
    std::unique_ptr<FakeFieldLinkHost> host;
    PromptRecorder prompts;

    // The editor is tied to the host before the host attaches it, and after that it shows record
    // 0. It is shown and focused so that QTest key events reach it.
    void makeEditor(const QByteArrayList &records)
    {
        editor = std::make_unique<DescriptionEditor>();
        host = std::make_unique<FakeFieldLinkHost>(records);
        editor->setFieldLinkHost(host.get());
        editor->setPrompts(&prompts);
        host->attach(editor.get());
        editor->resize(500, 300);
        editor->show();
        editor->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    }

    QString text() const { return editor->toPlainText(); }

private Q_SLOTS:
    void init() { makeEditor({kRichEdit, QByteArray("C:\\Daten\\{neu}.sql")}); }
    // Members are destroyed in reverse order, which would remove the host first. Resetting the
    // editor explicitly ensures it never outlives the host it was given.
    void cleanup()
    {
        editor.reset();
        host.reset();
        prompts.clear();
    }

    // Loading a field must not request edit state, set the modified flag or leave anything to
    // undo.
    void showsFieldWithoutCountingAsChange()
    {
        QCOMPARE(text(), QStringLiteral("Grüße fett rot\nPunkt"));
        const QTextDocument &doc = *editor->document();
        QCOMPARE(formatAt(doc, QStringLiteral("fett")).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(doc, QStringLiteral("Grüße")).fontWeight(), int(QFont::Normal));
        QCOMPARE(formatAt(doc, QStringLiteral("rot")).foreground().color(), QColor(255, 0, 0));
        // The bullet paragraph from the RTF has become a list in the document.
        QVERIFY(doc.lastBlock().textList());
        // The hanging first line is the bullet's place: the item's lines all start at one edge.
        QCOMPARE(doc.lastBlock().blockFormat().textIndent(), 0.0);
        QCOMPARE(host->editRequests, 0);
        QVERIFY(!editor->isModified());
        QVERIFY(!doc.isUndoAvailable());

        // Bytes without "{\rtf" are plain text, braces and backslashes included.
        host->moveTo(1);
        QCOMPARE(text(), QStringLiteral("C:\\Daten\\{neu}.sql"));
        QVERIFY(!editor->isModified());
        QCOMPARE(host->editRequests, 0);
    }

    // The settings are checked after a reload, and the same values must hold there. The inactive
    // highlight equals the active one, so a selection looks the same when the editor loses focus.
    void fixedSettings()
    {
        const QTextDocument &doc = *editor->document();
        host->moveTo(1); // a reload keeps the settings
        QCOMPARE(doc.defaultFont().family(), QStringLiteral("Arial"));
        QCOMPARE(doc.defaultFont().pixelSize(), 16);
        QCOMPARE(doc.documentMargin(), 10.0);
        QCOMPARE(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(editor->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(editor->autoFormatting(), QTextEdit::AutoNone);
        QVERIFY(!(editor->textInteractionFlags() & Qt::LinksAccessibleByMouse));
        const QPalette p = editor->palette();
        QCOMPARE(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(p.color(QPalette::Inactive, QPalette::HighlightedText),
                 p.color(QPalette::Active, QPalette::HighlightedText));
    }

    // Ctrl+End then Return starts a new paragraph after "Punkt". The first keystroke must obtain
    // edit state from the host before anything changes.
    void typingAsksAndPostStoresRtf()
    {
        QTest::keyClick(editor.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor.get(), Qt::Key_Return);
        QTest::keyClicks(editor.get(), QStringLiteral("Öl"));
        QVERIFY(host->editRequests >= 1);
        QVERIFY(host->editing());
        QVERIFY(editor->isModified());

        host->post();
        const QByteArray stored = host->stored(0);
        QVERIFY(stored.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
        // Each paragraph of the stored RTF ends in a newline, so its plain text carries a trailing
        // "\n" that the editor's text lacks.
        QCOMPARE(Rtf::plainText(stored), QStringLiteral("Grüße fett rot\nPunkt\nÖl\n"));
        const Rtf::Document model = Rtf::read(stored);
        QCOMPARE(model.paragraphs[1].list, Rtf::ListKind::Bullet);
        // The bullet paragraph keeps its -360 first-line and 720 left indent from the original
        // RTF.
        QCOMPARE(model.paragraphs[1].firstLineIndent, -360);
        QCOMPARE(model.paragraphs[1].leftIndent, 720);
        QCOMPARE(text(), QStringLiteral("Grüße fett rot\nPunkt\nÖl"));
        QCOMPARE(formatAt(*editor->document(), QStringLiteral("fett")).fontWeight(), int(QFont::Bold));
        QVERIFY(!editor->isModified());
        // What was stored reads back as stored: the formatting went through unchanged.
        QCOMPARE(editor->contentForPost(), stored);
    }

    // Cancel reloads the stored field, which drops the typing and the undo history. After the
    // reload the cursor is at the start, which is why "z" lands before "Grüße".
    void moveAndCancelReload()
    {
        QTest::keyClicks(editor.get(), QStringLiteral("xy"));
        host->cancel();
        QCOMPARE(text(), QStringLiteral("Grüße fett rot\nPunkt"));
        QVERIFY(!editor->isModified());
        QVERIFY(!editor->document()->isUndoAvailable()); // the discarded typing cannot come back

        QTest::keyClicks(editor.get(), QStringLiteral("z"));
        host->moveTo(1); // the fake posts a pending change before it moves
        QCOMPARE(text(), QStringLiteral("C:\\Daten\\{neu}.sql"));
        QCOMPARE(Rtf::plainText(host->stored(0)), QStringLiteral("zGrüße fett rot\nPunkt\n"));
    }

    // Each row tries a change by a different path, and every one must be undone when the host
    // refuses edit state.
    void refusedChangesLeaveTextAlone_data()
    {
        QTest::addColumn<EditorAct>("act");
        using Act = EditorAct;
        QTest::newRow("typing") << Act([](DescriptionEditor *e) { QTest::keyClicks(e, QStringLiteral("abc")); });
        QTest::newRow("return") << Act([](DescriptionEditor *e) { QTest::keyClick(e, Qt::Key_Return); });
        QTest::newRow("delete") << Act([](DescriptionEditor *e) { QTest::keyClick(e, Qt::Key_Delete); });
        QTest::newRow("paste") << Act([](DescriptionEditor *e) {
            QGuiApplication::clipboard()->setText(QStringLiteral("eingefügt"));
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        });
        QTest::newRow("cut") << Act([](DescriptionEditor *e) {
            e->selectAll();
            QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
        });
        QTest::newRow("plain text replacement") << Act([](DescriptionEditor *e) {
            QVERIFY(!e->replaceWithPlainText(QStringLiteral("SELECT 1")));
        });
        // A command that edits the document directly, as a dialog does: taken back afterwards.
        QTest::newRow("direct document edit") << Act([](DescriptionEditor *e) {
            QTextCursor(e->document()).insertText(QStringLiteral("dialog"));
            // This gives the event loop one turn. QTRY_COMPARE in the test keeps polling if the
            // take-back needs longer.
            QTest::qWait(0);
        });
    }

    // With edits refused, the text must return to what it was, and the bold on "fett" must return
    // too.
    void refusedChangesLeaveTextAlone()
    {
        QFETCH(EditorAct, act);
        host->acceptEdits = false;
        const QString before = text();
        act(editor.get());
        QTRY_COMPARE(text(), before);
        QVERIFY(host->editRequests >= 1);
        QVERIFY(!editor->isModified());
        QCOMPARE(formatAt(*editor->document(), QStringLiteral("fett")).fontWeight(), int(QFont::Bold));
    }

    void directDocumentEditAsksOnce()
    {
        QTextCursor cursor(editor->document());
        cursor.insertText(QStringLiteral("A"));
        cursor.insertText(QStringLiteral("B"));
        // Two inserts make one request. Once the first has been granted, the second does not ask
        // again.
        QCOMPARE(host->editRequests, 1);
        QVERIFY(editor->isModified());
        host->post();
        QVERIFY(text().startsWith(QStringLiteral("ABGrüße")));
    }

    // This is a standalone editor on InsertingHost. Granting the first keystroke reloads an empty
    // record, and the typed keys then go into that record.
    void editOnEmptyTableStartsRecordAndKeepsTyping()
    {
        editor = std::make_unique<DescriptionEditor>();
        InsertingHost inserting;
        inserting.link = editor.get();
        editor->setFieldLinkHost(&inserting);
        editor->reloadFromField(kRichEdit);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        QTest::keyClicks(editor.get(), QStringLiteral("neu"));
        QCOMPARE(text(), QStringLiteral("neu"));
        QVERIFY(editor->isModified());

        // The same when a command edits the document directly: the new record shows, empty.
        editor->reloadFromField(kRichEdit);
        // Clearing inserted makes the next request reload again. This time the direct insert is
        // discarded by the reload, and the empty record is left unmodified.
        inserting.inserted = false;
        QTextCursor(editor->document()).insertText(QStringLiteral("x"));
        QTRY_COMPARE(text(), QString());
        QVERIFY(!editor->isModified());
        // The editor lives on until cleanup, while inserting is a local. The link is therefore
        // dropped before inserting goes out of scope.
        editor->setFieldLinkHost(nullptr);
    }

    void plainTextReplacesEverything()
    {
        // CRLF becomes LF, and the whole content is replaced with unformatted text that has no
        // lists.
        QVERIFY(editor->replaceWithPlainText(QStringLiteral("SELECT *\r\nFROM T\n  WHERE {x}")));
        QVERIFY(editor->isModified());
        QCOMPARE(text(), QStringLiteral("SELECT *\nFROM T\n  WHERE {x}"));
        const QTextDocument &doc = *editor->document();
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            QVERIFY(!block.textList());
        QCOMPARE(formatAt(doc, QStringLiteral("FROM")).fontWeight(), int(QFont::Normal));
        host->post();
        // Even plain replacement text is posted as RTF, not as raw text.
        QVERIFY(host->stored(0).startsWith("{\\rtf1"));
        QCOMPARE(Rtf::plainText(host->stored(0)), QStringLiteral("SELECT *\nFROM T\n  WHERE {x}\n"));
    }

    void contextMenuEntries()
    {
        const std::unique_ptr<QMenu> menu(editor->createDescriptionMenu(editor.get()));
        // Texts are compared as they stand, with their "&" mnemonic marks included.
        QCOMPARE(actionTexts(*menu),
                 (QStringList{"Editor aufrufen", "Ansicht", "schneiden", "kopieren", "&kleben", "Schrift",
                              "Aufzählung", "Fett", "&Italic", "&Unterstreichen", "A&bsatz", "&Tabulator",
                              "finden", "&austauschen", "Einfügen &Object...", "Object P&roperties",
                              "Rechtschreibprüfung"}));
        // The cast gives the lambda's two return statements the same type, QAction *.
        const auto action = [&](const QString &text) {
            for (QAction *a : menu->actions())
                if (a->text() == text)
                    return a;
            return static_cast<QAction *>(nullptr);
        };
        // Nothing selected, no picture: nothing to cut, copy or inspect.
        QVERIFY(!action(QStringLiteral("schneiden"))->isEnabled());
        QVERIFY(!action(QStringLiteral("kopieren"))->isEnabled());
        QVERIFY(!action(QStringLiteral("Object P&roperties"))->isEnabled());

        editor->selectAll();
        const std::unique_ptr<QMenu> selected(editor->createDescriptionMenu(editor.get()));
        // Indices 2 and 3 are "schneiden" and "kopieren" in the order checked above.
        QVERIFY(selected->actions().at(2)->isEnabled());
        QVERIFY(selected->actions().at(3)->isEnabled());
        // Cutting through the menu is a user change.
        selected->actions().at(2)->trigger();
        QCOMPARE(text(), QString());
        QVERIFY(editor->isModified());
        QCOMPARE(host->editRequests, 1);
    }

    // takeBack is what the editor window returns, and acceptEdit is the host's answer. changed is
    // true only when the copy is taken back and the edit is granted.
    void editorWindowResultIsUserChange_data()
    {
        QTest::addColumn<bool>("takeBack");
        QTest::addColumn<bool>("acceptEdit");
        QTest::addColumn<bool>("changed");
        QTest::newRow("taken back") << true << true << true;
        QTest::newRow("left without saving") << false << true << false;
        QTest::newRow("taken back, edit refused") << true << false << false;
    }

    void editorWindowResultIsUserChange()
    {
        QFETCH(bool, takeBack);
        QFETCH(bool, acceptEdit);
        QFETCH(bool, changed);
        host->acceptEdits = acceptEdit;
        int opened = 0;
        bool copyFormatted = false;
        // The window receives a copy of the document, appends " neu" to it, and reports whether to
        // take the copy back.
        editor->setEditorWindow([&](QTextDocument *copy) {
            ++opened;
            copyFormatted = formatAt(*copy, QStringLiteral("fett")).fontWeight() == QFont::Bold;
            QTextCursor cursor(copy);
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral(" neu"));
            return takeBack;
        });
        const QString before = text();
        QCOMPARE(editor->openEditorWindow(), changed);
        QCOMPARE(opened, 1);
        QVERIFY(copyFormatted); // the window works on a copy with the description's formatting
        QCOMPARE(host->editRequests, takeBack ? 1 : 0); // asked only for taking the copy back
        QCOMPARE(text(), changed ? before + QStringLiteral(" neu") : before);
        QCOMPARE(editor->isModified(), changed);
        QCOMPARE(formatAt(*editor->document(), QStringLiteral("fett")).fontWeight(), int(QFont::Bold));
        if (changed) {
            host->post();
            // " neu" was appended to the last paragraph, so "Punkt" becomes "Punkt neu" and stays
            // a bullet item.
            QCOMPARE(Rtf::plainText(host->stored(0)), QStringLiteral("Grüße fett rot\nPunkt neu\n"));
            QVERIFY(editor->document()->lastBlock().textList());
        }
    }

    // "Ansicht" is checkable and changes only the display: no edit request and no modification.
    // Its state survives a reload and shows as checked in a newly built menu.
    void viewTogglesFormattingMarks()
    {
        const std::unique_ptr<QMenu> menu(editor->createDescriptionMenu(editor.get()));
        QAction *view = menu->actions().at(1);
        QVERIFY(view->isCheckable());
        QVERIFY(!view->isChecked());
        view->trigger();
        QVERIFY(editor->showsFormattingMarks());
        QVERIFY(!editor->isModified()); // only the view changed
        QCOMPARE(host->editRequests, 0);
        host->moveTo(1);
        QVERIFY(editor->showsFormattingMarks());
        const std::unique_ptr<QMenu> again(editor->createDescriptionMenu(editor.get()));
        QVERIFY(again->actions().at(1)->isChecked());
        again->actions().at(1)->trigger();
        QVERIFY(!editor->showsFormattingMarks());
    }
};

// QTEST_MAIN creates a full QApplication, which widgets and the clipboard need.
QTEST_MAIN(TestDescriptionEditor)
#include "tst_descriptioneditor.moc"
