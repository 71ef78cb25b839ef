// The "Edit Rich Text" window: its menus, hints and indicators, leaving it with or without the
// changes, deleting with a question, save as / load, printing with its margins.
#include "CodePage.h"
#include "FakeEditorDialogs.h"
#include "PromptRecorder.h"
#include "RichTextCommands.h"
#include "RichTextDialogRunner.h"
#include "RichTextPrinter.h"
#include "RichTextWindow.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Collects the menus on the menu bar in bar order and skips bar actions that carry no menu. Both
// item() and the menu-order test depend on this order.
QList<QMenu *> menus(RichTextWindow *window)
{
    QList<QMenu *> out;
    const auto actions = window->menuBar()->actions();
    for (QAction *a : actions)
        if (a->menu())
            out << a->menu();
    return out;
}

// The menu item with this text; fails the test when there is none.
QAction *item(RichTextWindow *window, const QString &text)
{
    // Searches the menus in bar order. A menu whose title matches returns its own menu action, so
    // "F&ormat" finds the menu rather than an item. Otherwise the items are compared by exact
    // text, ampersands included, and the first match wins.
    for (QMenu *menu : menus(window)) {
        if (menu->title() == text)
            return menu->menuAction();
        const auto actions = menu->actions();
        for (QAction *a : actions)
            if (a->text() == text)
                return a;
    }
    // qFatal ends the whole process, so a wrong text stops every remaining test, not just the
    // current one. No return is needed after it because qFatal does not return.
    qFatal("no menu item %s", qPrintable(text));
}

// Moves the editor's own cursor to the end first, so the typed keys append after the existing
// text. keyClicks then sends real key events, so the document takes them as user edits and sets
// its modified flag.
void typeInto(QTextEdit *editor, const QString &text)
{
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);
    QTest::keyClicks(editor, text);
}

// A key press as the keyboard sends it, with the text the key produced.
void press(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Builds the event by hand so the text can differ from the key. Key_A with text "A" and no
    // Shift is what Caps Lock produces. sendEvent delivers the event synchronously, so the window
    // has reacted by the time the call returns.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
}

// Builds a 12×8 all-red image. saveAndExitHandsTheEditBack checks for this size to tell that the
// caller's picture reached the window and came back.
QImage redPicture()
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

class TestRichTextWindow : public QObject
{
    Q_OBJECT

private:
    // Holds the files the tests write. The directory is removed with everything in it when the
    // test object is destroyed.
    QTemporaryDir dir;
    // Records every question and error the window shows. Its confirmAnswer decides what each
    // confirm returns, and init resets both.
    PromptRecorder prompts;
    // Supplies the answers the window's file and print dialogs return and counts how often they
    // are called. init installs it through RichTextDialogRunner.
    FakeEditorDialogs dialogs;

    // Runs editDocument on `document`; `act` works in the open window, which it must leave.
    bool edit(QTextDocument *document, const std::function<void(RichTextWindow *)> &act)
    {
        bool acted = false;
        // A zero-delay timer fires only when an event loop runs, which here means while
        // editDocument below is showing its window. The lambda then looks among the top-level
        // widgets for the visible RichTextWindow and hands it to act.
        QTimer::singleShot(0, this, [&] {
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows)
                if (auto *window = qobject_cast<RichTextWindow *>(w); window && window->isVisible()) {
                    acted = true;
                    act(window);
                }
        });
        // The result tells whether the edit was handed back into document. The window's questions
        // go to prompts.
        const bool saved = RichTextWindow::editDocument(document, &prompts, nullptr);
        // If no visible window was found, act never ran and none of its checks happened, so the
        // run stops instead of passing silently.
        if (!acted)
            qFatal("the window did not open");
        return saved;
    }

    static void fillCaller(QTextDocument *document)
    {
        document->setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 12));
        QTextCursor cursor(document);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        cursor.insertText(QStringLiteral("Überschrift"));
        // The empty block format keeps the heading's centring from being copied into the second
        // paragraph.
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("Text mit Bild "));
        document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtfpicture:1")), redPicture());
        QTextImageFormat picture;
        picture.setName(QStringLiteral("rtfpicture:1"));
        cursor.insertImage(picture);
        document->clearUndoRedoStacks(); // as freshly loaded from the record
        // With the undo stacks and the modified flag cleared, isUndoAvailable and isModified later
        // report only what the window did.
        document->setModified(false);
    }

private Q_SLOTS:
    // Runs before every test function and every data row. It starts fresh prompt records, makes
    // confirms answer yes, resets the dialog answers and installs both objects in
    // RichTextDialogRunner.
    void init()
    {
        prompts.clear();
        prompts.confirmAnswer = true;
        dialogs = FakeEditorDialogs();
        RichTextDialogRunner::setFileDialogs(&dialogs);
        RichTextDialogRunner::setPrompts(&prompts);
    }
    // Runs after each test and uninstalls the objects and any runner. This keeps the static
    // settings from pointing at the state of a finished test.
    void cleanup()
    {
        RichTextDialogRunner::setFileDialogs(nullptr);
        RichTextDialogRunner::setPrompts(nullptr);
        RichTextDialogRunner::setRunner({});
    }

    // Each row is named after a menu title, ampersands included. Its list holds that menu's item
    // texts in order, separators left out; "Hilfe" has no items.
    void menusHoldTheirItemsInOrder_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::newRow("&Datei") << QStringList{"&Laden", "Speichern als", "&speichern und verlassen", "&Print Pre&view",
                                               "Drucken", "Seite konfigurieren", "V&erlassen"};
        QTest::newRow("&Editieren") << QStringList{"&rückgängig machen", "Rückgängig", "ausschneiden", "&kopieren",
                                                   "&kleben / Paste", "Löschen", "Alles selektieren", "&suchen",
                                                   "weitersuchen", "austauschen / Replace"};
        QTest::newRow("&Ansicht") << QStringList{"&Werkzeugleiste", "&Format  Menü", "&Status Menü", "&Ruler", "&Optionen"};
        QTest::newRow("&Insert") << QStringList{"Date and Time", "Grafik, Sound, Video ... einfügen"};
        QTest::newRow("F&ormat") << QStringList{"Schrift", "Aufzählung", "&Absatz", "&Tabulatoren"};
        QTest::newRow("Hilfe") << QStringList{};
        QTest::newRow("&Tools") << QStringList{"Check &Spelling"};
    }
    void menusHoldTheirItemsInOrder()
    {
        QFETCH(QStringList, items);
        RichTextWindow window(&prompts);
        QCOMPARE(window.windowTitle(), QStringLiteral("Edit Rich Text"));
        QStringList titles;
        for (QMenu *menu : menus(&window))
            titles << menu->title();
        QCOMPARE(titles, (QStringList{"&Datei", "&Editieren", "&Ansicht", "&Insert", "F&ormat", "Hilfe", "&Tools"}));
        // The data tag is a menu title, and its index in the bar's titles picks the menu. An
        // unknown tag gives indexOf -1, value(-1) then yields nullptr, and QVERIFY catches it.
        QMenu *menu = menus(&window).value(int(titles.indexOf(QString::fromUtf8(QTest::currentDataTag()))));
        QVERIFY(menu);
        QStringList shown;
        const auto actions = menu->actions();
        for (QAction *a : actions)
            if (!a->isSeparator())
                shown << a->text();
        QCOMPARE(shown, items);
    }

    // Each row expects one "tool tip | status tip" pair, and the row is named by that same string.
    void toolButtonsCarryShortAndLongHints_data()
    {
        QTest::addColumn<QString>("hint");
        for (const char *hint : {"Neu | ein neues Dokument erstellen", "laden | Von Datei laden", "Speichern als | Speichern als",
                                 "Drucken | Drucken des aktuellen Dokuments", "Print Preview | Print Preview the active document",
                                 "suchen | Sucht den vorgebenen Text",
                                 "Schneiden | Schneidet den markierten Text aus und legt den Inhalt in der Ablage ab.",
                                 "kopieren | Kopiert markierte Schrift und legt den Inhalt in der Ablage ab.",
                                 "Rückgängig | Letzte Aktion rückgängig machen", "Redo | Reverses the last undo action",
                                 "Paste | Aus der Zwischenablage einfügen", "Fett | Markierte Schrift in Fett-Schrift umwandeln",
                                 "Color | Formats the selection with a color", "Unterstreichen | Unterstreicht den selektierten Text",
                                 "Italic | Umschalter zwischen Italic und normaler Schrift", "Ausrichtung links | Links ausrichten",
                                 "Zentrieren | Schrift zentrieren", "Rechts | Rechtsbündig",
                                 "Justify | Full Justification for paragraph (toggle)",
                                 "Einrückung | Einrückung wird Ein- bzw. Ausgeschaltet", "Numbering | Makes the selection numbered",
                                 "Highlight Text | Makes the selection highlighted",
                                 "Schrift | Ändern der Schrift für markierten Bereich",
                                 "Schrift Größe | Ändern der Schriftgröße für den markierten Bereich"})
            QTest::newRow(hint) << QString::fromUtf8(hint);
    }
    void toolButtonsCarryShortAndLongHints()
    {
        QFETCH(QString, hint);
        RichTextWindow window(&prompts);
        QStringList shown;
        // Walks every toolbar of the window. Only whether the pair is present is checked, so the
        // order of bars and buttons does not matter.
        const auto bars = window.findChildren<QToolBar *>();
        for (QToolBar *bar : bars) {
            const auto actions = bar->actions();
            for (QAction *a : actions) {
                const QWidget *widget = bar->widgetForAction(a);
                // Skips separators and actions that have no widget in the bar.
                if (a->isSeparator() || !widget)
                    continue;
                // Buttons show their action's hints; the font boxes carry their own.
                const bool box = !qobject_cast<const QToolButton *>(widget);
                shown << (box ? widget->toolTip() + " | " + widget->statusTip() : a->toolTip() + " | " + a->statusTip());
            }
        }
        // On failure the message lists every pair found, one per line.
        QVERIFY2(shown.contains(hint), qPrintable(shown.join('\n')));
    }

    // Each row gives the text item() matches, the expected tool tip and the expected status tip.
    // An empty tool tip means the tool tip goes unchecked. "F&ormat" resolves to the menu's own
    // action because item() prefers menu titles.
    void menuItemsCarryTheirHints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("statusTip");
        QTest::newRow("speichern und verlassen") << "&speichern und verlassen" << "Speichern und verlassen" << "speichert und verläßt den Editor";
        QTest::newRow("Seite konfigurieren") << "Seite konfigurieren" << "Seiten-Optionen" << "Ändern des Seiten Layouts";
        QTest::newRow("Format") << "F&ormat" << "Format" << "Formats the current selection";
        QTest::newRow("Verlassen") << "V&erlassen" << "" << "Exit";
        QTest::newRow("Löschen") << "Löschen" << "" << "Löscht markierten Text";
        QTest::newRow("Alles selektieren") << "Alles selektieren" << "" << "Gesamten Text selektieren";
        QTest::newRow("weitersuchen") << "weitersuchen" << "" << "weiter suchen";
        QTest::newRow("austauschen") << "austauschen / Replace" << "" << "Ersetzen des Textes";
        QTest::newRow("Grafik") << "Grafik, Sound, Video ... einfügen" << "" << "Einfügen eines Objekts";
        QTest::newRow("Check Spelling") << "Check &Spelling" << "" << "Rechtschreibprüfung";
        QTest::newRow("Werkzeugleiste") << "&Werkzeugleiste" << "" << "zeigen oder verstecken der TOOLBAR";
        QTest::newRow("Format Menü") << "&Format  Menü" << "" << "Zeigt oder versteckt das Format - Menü";
        QTest::newRow("Status Menü") << "&Status Menü" << "" << "zeigt oder versteckt die STATUS-BAR";
        QTest::newRow("Optionen") << "&Optionen" << "" << "Optionen einstellen";
        QTest::newRow("Schrift") << "Schrift" << "" << "Auswahl Schrift für markierten Text";
        QTest::newRow("Absatz") << "&Absatz" << "" << "aktuellen Absatz formatieren";
        QTest::newRow("Tabulatoren") << "&Tabulatoren" << "" << "TAB setzen";
    }
    void menuItemsCarryTheirHints()
    {
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, statusTip);
        RichTextWindow window(&prompts);
        QAction *action = item(&window, text);
        QCOMPARE(action->statusTip(), statusTip);
        if (!toolTip.isEmpty())
            QCOMPARE(action->toolTip(), toolTip);
    }

    // Caps and num follow the key events. Upper-case text without Shift enables CAPS, lower-case
    // text disables it, and a keypad digit enables NUM. The window is shown and exposed first
    // because the labels' visibility is checked.
    void statusBarShowsCapsAndNum()
    {
        RichTextWindow window(&prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *caps = window.findChild<QLabel *>(QStringLiteral("LabelCaps"));
        auto *num = window.findChild<QLabel *>(QStringLiteral("LabelNum"));
        QVERIFY(caps && num);
        QCOMPARE(caps->text(), QStringLiteral("CAPS"));
        QCOMPARE(num->text(), QStringLiteral("NUM"));
        QVERIFY(caps->isVisible() && num->isVisible());
        QTextEdit *editor = window.editor();
        editor->setFocus();
        press(editor, Qt::Key_A, Qt::NoModifier, QStringLiteral("A")); // upper case without shift
        QVERIFY(caps->isEnabled());
        press(editor, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QVERIFY(!caps->isEnabled());
        press(editor, Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
        QVERIFY(num->isEnabled());
    }

    // The window changes the caller's text: bold " fett" goes at the end, a 30×10 PNG goes at the
    // start, then save and exit. The expected plain text is the new picture, the heading, a
    // newline, "Text mit Bild ", the original picture and " fett".
    void saveAndExitHandsTheEditBack()
    {
        QTextDocument caller;
        fillCaller(&caller);
        QVERIFY(dir.isValid());
        // The picture is written to a real file because insertPictureFile takes a path.
        const QString png = dir.filePath(QStringLiteral("neu.png"));
        QImage added(30, 10, QImage::Format_RGB32);
        added.fill(Qt::blue);
        QVERIFY(added.save(png));
        QImage shown;
        const bool saved = edit(&caller, [&shown, &png](RichTextWindow *window) {
            QTextEdit *editor = window->editor();
            // The copy shows the description's pictures too (and saves or prints them).
            shown = qvariant_cast<QImage>(editor->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtfpicture:1"))));
            QTextCursor cursor(editor->document());
            cursor.movePosition(QTextCursor::End);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.insertText(QStringLiteral(" fett"), bold);
            // With the cursor at the start, the picture lands before "Überschrift", at position 0
            // of the caller afterwards.
            window->editor()->moveCursor(QTextCursor::Start);
            QVERIFY(RichTextCommands::insertPictureFile(window->editor(), png));
            // Triggering the item leaves the window, so editDocument returns true.
            item(window, QStringLiteral("&speichern und verlassen"))->trigger();
        });
        QVERIFY(saved);
        QCOMPARE(shown.size(), QSize(12, 8));
        QVERIFY(prompts.entries.isEmpty()); // leaving by saving asks nothing
        QCOMPARE(caller.toPlainText(), QStringLiteral("\uFFFCÜberschrift\nText mit Bild \uFFFC fett"));
        // A picture inserted in the window comes back with its image.
        QTextCursor first(&caller);
        // A cursor reports the format of the character before it, so position 1 reads the image at
        // position 0.
        first.setPosition(1);
        // The added picture's resource name is not known in advance. It is read from the image
        // format and then looked up in the caller's resources.
        const QUrl addedName(first.charFormat().toImageFormat().name());
        QCOMPARE(qvariant_cast<QImage>(caller.resource(QTextDocument::ImageResource, addedName)).size(), QSize(30, 10));
        // The mask removes the vertical and absolute alignment flags, so only the horizontal
        // centring of the heading is compared.
        QCOMPARE(caller.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QTextCursor at(&caller);
        at.movePosition(QTextCursor::End);
        // At End, the cursor reports the last character's format, the "t" of " fett".
        QVERIFY(at.charFormat().fontWeight() >= QFont::Bold);
        const QImage picture = qvariant_cast<QImage>(caller.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtfpicture:1"))));
        QCOMPARE(picture.size(), QSize(12, 8));
        QVERIFY(caller.isUndoAvailable()); // one step the user can take back
    }

    // The first two blocks form one list and the third is a plain paragraph. After save and exit,
    // the first two must still share one list and the third must belong to none.
    void aDescriptionStartingWithAListKeepsIt()
    {
        QTextDocument caller;
        QTextCursor cursor(&caller);
        cursor.insertText(QStringLiteral("erster Punkt"));
        cursor.createList(QTextListFormat::ListDisc);
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("zweiter Punkt"));
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("danach"));
        QVERIFY(edit(&caller, [](RichTextWindow *window) { window->saveAndExit(); }));
        const QTextBlock first = caller.begin();
        QVERIFY(first.textList());
        QCOMPARE(first.next().textList(), first.textList());
        QVERIFY(!first.next().next().textList());
        QCOMPARE(caller.toPlainText(), QStringLiteral("erster Punkt\nzweiter Punkt\ndanach"));
    }

    // A change answered yes is saved, a change answered no is discarded, and no change leaves
    // without asking and reports false even though confirmAnswer is yes.
    void leavingAsksAboutChanges_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("changed, OK") << true << true << true;
        QTest::newRow("changed, Abbruch") << true << false << false;
        QTest::newRow("unchanged") << false << true << false;
    }
    void leavingAsksAboutChanges()
    {
        QFETCH(bool, change);
        QFETCH(bool, answer);
        QFETCH(bool, saved);
        QTextDocument caller;
        fillCaller(&caller);
        const QString before = caller.toPlainText();
        prompts.confirmAnswer = answer;
        QCOMPARE(edit(&caller, [change](RichTextWindow *window) {
                     if (change)
                         typeInto(window->editor(), QStringLiteral(" neu"));
                     item(window, QStringLiteral("V&erlassen"))->trigger();
                 }),
                 saved);
        // Exactly one confirm with this question appears when the text changed, and none appears
        // otherwise.
        QCOMPARE(prompts.texts(PromptRecorder::Kind::Confirm), change ? QStringList{"Änderungen speichern?"} : QStringList{});
        QCOMPARE(caller.toPlainText(), saved ? before + " neu" : before);
        // Undo is available only when the edit was handed back, since fillCaller cleared the
        // stacks.
        QCOMPARE(caller.isUndoAvailable(), saved);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("left");
        QTest::newRow("OK") << true << " zwei";
        QTest::newRow("Abbruch") << false << "eins zwei";
    }
    // Without a selection, delete neither asks nor removes anything. With "eins" selected it asks
    // once and removes the text only on yes, leaving " zwei".
    void deleteAsksFirst()
    {
        QFETCH(bool, answer);
        QFETCH(QString, left);
        RichTextWindow window(&prompts);
        window.editor()->setPlainText(QStringLiteral("eins zwei"));
        QAction *remove = item(&window, QStringLiteral("Löschen"));
        remove->trigger(); // nothing selected: nothing to ask
        QVERIFY(prompts.entries.isEmpty());
        QTextCursor cursor(window.editor()->document());
        // A new cursor starts at 0, so setPosition(4, KeepAnchor) selects positions 0 to 4, which
        // is "eins".
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        window.editor()->setTextCursor(cursor);
        prompts.confirmAnswer = answer;
        remove->trigger();
        QCOMPARE(prompts.texts(PromptRecorder::Kind::Confirm), QStringList{"Löschen des markierten Textes?"});
        QCOMPARE(window.editor()->toPlainText(), left);
    }

    // Makes "zwei" (5–9) bold, selects "eins zwei" (0–9) and toggles highlight on, then off.
    // Turning it off must clear the yellow background while keeping bold on "zwei" only.
    void highlightGoesOffWithoutTouchingOtherFormats()
    {
        RichTextWindow window(&prompts);
        QTextEdit *editor = window.editor();
        editor->setPlainText(QStringLiteral("eins zwei drei"));
        QTextCursor cursor(editor->document());
        cursor.setPosition(5);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(bold);
        cursor.setPosition(0);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        QAction *highlight = window.findChild<QAction *>(QStringLiteral("tbHighlight"));
        // Adds 1 because a cursor reports the format of the character before it. formatAt(2) is
        // the "n" of "eins", 7 is the "e" of "zwei", and 11 is the "r" of "drei", which lies
        // outside the selection.
        auto formatAt = [editor](int position) {
            QTextCursor at(editor->document());
            at.setPosition(position + 1);
            return at.charFormat();
        };
        highlight->trigger();
        QCOMPARE(formatAt(2).background().color(), QColor(Qt::yellow));
        QCOMPARE(formatAt(7).background().color(), QColor(Qt::yellow));
        QCOMPARE(formatAt(11).background().style(), Qt::NoBrush);
        highlight->trigger();
        QCOMPARE(formatAt(2).background().style(), Qt::NoBrush);
        QCOMPARE(formatAt(7).background().style(), Qt::NoBrush);
        QVERIFY(formatAt(7).fontWeight() >= QFont::Bold);
        QVERIFY(formatAt(2).fontWeight() < QFont::Bold);
    }

    // The rows differ only in the file name's suffix and in whether bold is expected to survive
    // saving and loading.
    void saveAsAndLoadRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keepsFormat");
        QTest::newRow("RTF") << "beschreibung.rtf" << true;
        QTest::newRow("plain text") << "beschreibung.txt" << false;
    }
    void saveAsAndLoadRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(bool, keepsFormat);
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(name);
        RichTextWindow writer(&prompts);
        QTextCursor cursor(writer.editor()->document());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(QStringLiteral("Grüße"), bold);
        cursor.insertText(QStringLiteral(" aus Köln"), QTextCharFormat());
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("Zeile zwei"));
        // The save dialog answers with this path, and the first filter it was offered must be RTF.
        dialogs.saveAnswer = path;
        writer.findChild<QAction *>(QStringLiteral("tbSpeichernAls"))->trigger();
        QCOMPARE(dialogs.saveCalls, 1);
        QCOMPARE(dialogs.saveFilters.first(), QStringLiteral("Rich Text Format (*.rtf)"));
        const QByteArray bytes = TestSupport::readFile(path);
        if (keepsFormat)
            QVERIFY(bytes.startsWith("{\\rtf1"));
        else
            QCOMPARE(bytes, CodePage::fromUnicode(u"Grüße aus Köln\r\nZeile zwei\r\n"));

        RichTextWindow reader(&prompts);
        dialogs.openAnswer = path;
        // Loading goes through the open dialog, which answers with the file just written.
        item(&reader, QStringLiteral("&Laden"))->trigger();
        QCOMPARE(reader.editor()->toPlainText(), QStringLiteral("Grüße aus Köln\nZeile zwei"));
        QTextCursor at(reader.editor()->document());
        // Position 2 reads the "r" of "Grüße", which was written bold.
        at.setPosition(2);
        QCOMPARE(at.charFormat().fontWeight() >= QFont::Bold, keepsFormat);
        QVERIFY(reader.editor()->document()->isModified()); // a loaded file counts as a change
        QVERIFY(prompts.entries.isEmpty());
    }

    // A missing file makes loadFile return false and raise exactly one error prompt, and the
    // editor text stays as it was.
    void loadingAMissingFileSaysSo()
    {
        RichTextWindow window(&prompts);
        window.editor()->setPlainText(QStringLiteral("bleibt"));
        QVERIFY(!window.loadFile(dir.filePath(QStringLiteral("fehlt.rtf"))));
        QCOMPARE(prompts.texts(PromptRecorder::Kind::Error).size(), 1);
        QCOMPARE(window.editor()->toPlainText(), QStringLiteral("bleibt"));
    }

    // Uses 150 lines so the text runs over more than one page. configurePrinter turns the printer
    // the print dialog receives into a PDF writer in the temporary directory.
    void printingKeepsOneCentimetreMargins()
    {
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath(QStringLiteral("druck.pdf"));
        RichTextWindow window(&prompts);
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines << QStringLiteral("Zeile %1").arg(i);
        window.editor()->setPlainText(lines.join('\n'));
        dialogs.configurePrinter = [&pdf](QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
        };
        item(&window, QStringLiteral("Drucken"))->trigger();
        QCOMPARE(dialogs.printerCalls, 1);
        QVERIFY(TestSupport::readFile(pdf).startsWith("%PDF"));
        QVERIFY(prompts.entries.isEmpty());

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("zwei.pdf")));
        const QRectF body = RichTextPrinter::bodyRect(&printer);
        // Converts one centimetre to device pixels: the resolution in dots per inch divided by
        // 2.54 cm per inch. At 1200 dpi this gives about 472.4.
        const double cm = printer.resolution() / 2.54;
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        // The body rectangle is in device pixels of the paper. Its left and top edges lie 1 cm in
        // from the paper, and its right and bottom edges stop 1 cm short of the paper's width and
        // height.
        QCOMPARE(body.left(), cm);
        QCOMPARE(body.top(), cm);
        QCOMPARE(paper.width() - body.right(), cm);
        QCOMPARE(paper.height() - body.bottom(), cm);
        QVERIFY(RichTextPrinter::print(*window.editor()->document(), &printer, QString()) > 1);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot as a test, with
// init and cleanup around each one.
QTEST_MAIN(TestRichTextWindow)
#include "tst_richtextwindow.moc"
