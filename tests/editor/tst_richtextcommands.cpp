// The rich-text commands shared by the description editor's context menu and its window:
// format toggles, bullets, the "Absatz" and "Tab" dialogs, find / replace, pictures, font.
#include "FakeEditorDialogs.h"
#include "ParagraphDialog.h"
#include "PromptRecorder.h"
#include "RichTextCommands.h"
#include "RichTextDialogRunner.h"
#include "RichTextSearchDialog.h"
#include "RtfTextDocument.h"
#include "TabStopDialog.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QtTest>

#include <functional>

namespace {

using Toggle = void (*)(QTextEdit *);
using Has = bool (*)(const QTextCharFormat &);

// Makes the editor's selection run from `from` to `to`, anchor first, so a later command sees
// exactly that range.
QTextCursor select(QTextEdit *editor, int from, int to)
{
    QTextCursor cursor(editor->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    return cursor;
}

// Returns the format of the character at `position` by placing the cursor just after it;
// `position` must lie below the document's end.
QTextCharFormat formatAt(QTextEdit *editor, int position)
{
    QTextCursor cursor(editor->document());
    cursor.setPosition(position + 1); // the format of the character before the cursor
    return cursor.charFormat();
}

// The label a form row shows for `field`.
QLabel *labelFor(QWidget *dialog, QWidget *field)
{
    // Returns the first label whose buddy is the field, or null when no label points to it.
    const auto labels = dialog->findChildren<QLabel *>();
    for (QLabel *label : labels)
        if (label->buddy() == field)
            return label;
    return nullptr;
}

template<typename T>
T *child(QWidget *parent, const char *name)
{
    // Stops the run on a missing child so a renamed widget fails at once.
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace

// Registers both function pointer types so QTest data columns can carry them.
Q_DECLARE_METATYPE(Toggle)
Q_DECLARE_METATYPE(Has)

class TestRichTextCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<QTextEdit> editor;
    PromptRecorder prompts;
    FakeEditorDialogs dialogs;

private Q_SLOTS:
    // The dialog runner, prompts and file dialogs are set through static calls and stay in force
    // until changed, so each test installs its own.
    void init()
    {
        editor = std::make_unique<QTextEdit>();
        prompts.clear();
        dialogs = FakeEditorDialogs();
        RichTextDialogRunner::setPrompts(&prompts);
        RichTextDialogRunner::setFileDialogs(&dialogs);
    }
    void cleanup()
    {
        // Clears the runner because runners capture a test's locals by reference; left set, a
        // later test would call into locals of a finished one.
        RichTextDialogRunner::setRunner({});
        RichTextDialogRunner::setPrompts(nullptr);
        RichTextDialogRunner::setFileDialogs(nullptr);
        editor.reset();
    }

    void togglesSwitchTheSelection_data()
    {
        QTest::addColumn<Toggle>("toggle");
        QTest::addColumn<Has>("has");
        // Bold counts as on from DemiBold upward.
        QTest::newRow("Fett") << Toggle(&RichTextCommands::toggleBold)
                              << Has([](const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; });
        QTest::newRow("Italic") << Toggle(&RichTextCommands::toggleItalic)
                                << Has([](const QTextCharFormat &f) { return f.fontItalic(); });
        QTest::newRow("Unterstreichen") << Toggle(&RichTextCommands::toggleUnderline)
                                        << Has([](const QTextCharFormat &f) { return f.fontUnderline(); });
    }
    void togglesSwitchTheSelection()
    {
        QFETCH(Toggle, toggle);
        QFETCH(Has, has);
        editor->setPlainText(QStringLiteral("eins zwei"));
        // Selects "zwei", positions 5 to 8; position 0 in "eins" must stay plain.
        select(editor.get(), 5, 9);
        toggle(editor.get());
        QVERIFY(has(formatAt(editor.get(), 5)));
        QVERIFY(has(formatAt(editor.get(), 8)));
        QVERIFY(!has(formatAt(editor.get(), 0)));
        // A selection that is only partly formatted gets the format everywhere, not removed.
        select(editor.get(), 0, 9);
        toggle(editor.get());
        QVERIFY(has(formatAt(editor.get(), 0)));
        QVERIFY(has(formatAt(editor.get(), 8)));
        toggle(editor.get());
        QVERIFY(!has(formatAt(editor.get(), 0)));
        QVERIFY(!has(formatAt(editor.get(), 8)));
    }

    void bulletsCoverEverySelectedParagraphAndGoAgain()
    {
        editor->setPlainText(QStringLiteral("eins\nzwei\ndrei"));
        select(editor.get(), 0, 6); // "eins" and part of "zwei"
        // Positions 0 to 3 are "eins", 4 is the break and 5 the "z", so two paragraphs are touched
        // and the third is not.
        RichTextCommands::toggleBullets(editor.get());
        const QTextBlock first = editor->document()->begin();
        QVERIFY(first.textList());
        QCOMPARE(first.textList()->format().style(), QTextListFormat::ListDisc);
        // Both paragraphs share one disc list rather than getting a list each.
        QCOMPARE(first.next().textList(), first.textList());
        QVERIFY(!first.next().next().textList());
        // A second toggle removes the list from both paragraphs.
        RichTextCommands::toggleBullets(editor.get());
        QVERIFY(!editor->document()->begin().textList());
        QVERIFY(!editor->document()->begin().next().textList());
    }

    void paragraphDialogTexts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("hint");
        // Each row names the field, the text of its buddy label and its tooltip; an empty hint
        // means the field has no tooltip.
        QTest::newRow("Links") << "EditLinks" << "Links" << "nach Links einrücken";
        QTest::newRow("rechts") << "EditRechts" << "rechts" << "Rechts einrücken";
        QTest::newRow("Erste Zeile") << "EditErsteZeile" << "Erste Zeile" << "1.Zeile Absatzeinrückung";
        QTest::newRow("davor") << "EditDavor" << "davor" << "";
        QTest::newRow("danach") << "EditDanach" << "danach" << "";
        QTest::newRow("Zeilen Abstand") << "ComboZeilenAbstand" << "Zeilen Abstand" << "";
        QTest::newRow("an") << "EditAn" << "an" << "";
        QTest::newRow("Ausrichtung") << "ComboAusrichtung" << "Ausrichtung" << "Ändert die Ausrichtung des Absatzes";
    }
    void paragraphDialogTexts()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(QString, hint);
        ParagraphDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Absatz"));
        auto *widget = dialog.findChild<QWidget *>(field);
        QVERIFY(widget);
        QLabel *text = labelFor(&dialog, widget);
        QVERIFY(text);
        QCOMPARE(text->text(), label);
        QCOMPARE(widget->toolTip(), hint);
        QCOMPARE(child<QGroupBox>(&dialog, "GroupEinruecken")->title(), QStringLiteral("einrücken"));
        QCOMPARE(child<QGroupBox>(&dialog, "GroupLeerschritt")->title(), QStringLiteral("Leerschritt"));
        auto *alignment = child<QComboBox>(&dialog, "ComboAusrichtung");
        QStringList choices;
        for (int i = 0; i < alignment->count(); ++i)
            choices << alignment->itemText(i);
        // The alignment choices must appear in exactly this order.
        QCOMPARE(choices, (QStringList{"Links", "Rechts", "Zentrieren", "Justify"}));
    }

    void paragraphDialogAppliesToEverySelectedParagraph()
    {
        editor->setPlainText(QStringLiteral("eins\nzwei\ndrei"));
        // Positions 2 to 7 reach from inside "eins" into "zwei", so both paragraphs change and
        // "drei" keeps its format.
        select(editor.get(), 2, 7);
        RichTextDialogRunner::setRunner([](QDialog *d) {
            // Lengths are entered in cm and stored in pixels at 96 dpi: 2.54 cm is one inch, 96
            // px; 1.27 cm gives 48 px; -1.27 cm a hanging indent of -48 px.
            child<QDoubleSpinBox>(d, "EditLinks")->setValue(2.54);
            child<QDoubleSpinBox>(d, "EditRechts")->setValue(1.27);
            child<QDoubleSpinBox>(d, "EditErsteZeile")->setValue(-1.27);
            // Spacing is entered in points: 6 pt × 96 / 72 = 8 px before, 12 pt gives 16 px after,
            // and the fixed line height of 18 pt gives 24 px.
            child<QDoubleSpinBox>(d, "EditDavor")->setValue(6);
            child<QDoubleSpinBox>(d, "EditDanach")->setValue(12);
            child<QComboBox>(d, "ComboZeilenAbstand")->setCurrentText(QStringLiteral("Genau"));
            child<QDoubleSpinBox>(d, "EditAn")->setValue(18);
            child<QComboBox>(d, "ComboAusrichtung")->setCurrentText(QStringLiteral("Zentrieren"));
            return int(QDialog::Accepted);
        });
        QVERIFY(RichTextCommands::editParagraph(editor.get(), nullptr));
        for (QTextBlock block : {editor->document()->begin(), editor->document()->begin().next()}) {
            const QTextBlockFormat f = block.blockFormat();
            QCOMPARE(f.leftMargin(), 96.0); // pixels at 96 dpi
            QCOMPARE(f.rightMargin(), 48.0);
            QCOMPARE(f.textIndent(), -48.0);
            QCOMPARE(f.topMargin(), 8.0);
            QCOMPARE(f.bottomMargin(), 16.0);
            QCOMPARE(f.lineHeightType(), int(QTextBlockFormat::FixedHeight));
            QCOMPARE(f.lineHeight(), 24.0);
            QCOMPARE(f.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
        QCOMPARE(editor->document()->lastBlock().blockFormat().leftMargin(), 0.0);

        // Opened again it shows what the paragraph has; cancelling changes nothing.
        QString shown;
        RichTextDialogRunner::setRunner([&shown](QDialog *d) {
            // Captured by reference, which is why cleanup clears the runner.
            shown = QStringLiteral("%1 %2 %3").arg(child<QDoubleSpinBox>(d, "EditLinks")->value())
                        .arg(child<QComboBox>(d, "ComboZeilenAbstand")->currentText(), child<QComboBox>(d, "ComboAusrichtung")->currentText());
            child<QDoubleSpinBox>(d, "EditLinks")->setValue(5);
            return int(QDialog::Rejected);
        });
        QVERIFY(!RichTextCommands::editParagraph(editor.get(), nullptr));
        // The shown values convert back from pixels: 96 px is shown as 2.54 cm.
        QCOMPARE(shown, QStringLiteral("2.54 Genau Zentrieren"));
        // Rejecting discards the 5 typed into the dialog.
        QCOMPARE(editor->document()->begin().blockFormat().leftMargin(), 96.0);
    }

    void lineSpacingMeasureFollowsItsKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("height");
        // Single height is stored as 100; proportional heights are percentages, 150 for one and a
        // half lines and 200 for double.
        QTest::newRow("Einfach") << "Einfach" << int(QTextBlockFormat::SingleHeight) << 100.0;
        QTest::newRow("1,5 Zeilen") << "1,5 Zeilen" << int(QTextBlockFormat::ProportionalHeight) << 150.0;
        QTest::newRow("Doppelt") << "Doppelt" << int(QTextBlockFormat::ProportionalHeight) << 200.0;
        // Minimum height keeps a point measure: 12 pt × 96 / 72 = 16 px.
        QTest::newRow("Mindestens: 12 pt") << "Mindestens" << int(QTextBlockFormat::MinimumHeight) << 16.0;
        // Coming from a measure in points, "Mehrfach" starts at one line, not at 12 lines.
        QTest::newRow("Mehrfach: 1 line") << "Mehrfach" << int(QTextBlockFormat::ProportionalHeight) << 100.0;
    }
    void lineSpacingMeasureFollowsItsKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, type);
        QFETCH(double, height);
        editor->setPlainText(QStringLiteral("eins"));
        RichTextDialogRunner::setRunner([&kind](QDialog *d) {
            auto *spacing = child<QComboBox>(d, "ComboZeilenAbstand");
            // Choosing "Genau" first makes every row change from a measure in points to its kind.
            spacing->setCurrentText(QStringLiteral("Genau"));
            spacing->setCurrentText(kind);
            return int(QDialog::Accepted);
        });
        QVERIFY(RichTextCommands::editParagraph(editor.get(), nullptr));
        const QTextBlockFormat f = editor->document()->begin().blockFormat();
        QCOMPARE(f.lineHeightType(), type);
        QCOMPARE(f.lineHeight(), height);
    }

    void tabDialogTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::newRow("entry") << "EditTabPosition" << "" << "Tab Position der Editor-Box";
        QTest::newRow("list") << "ListTabs" << "" << "Liste aller Tabulatoren und Positionen";
        QTest::newRow("TAB setzen") << "BtnTabSetzen" << "TAB setzen" << "Neuen TAB positionieren";
        QTest::newRow("löschen") << "BtnTabLoeschen" << "löschen" << "Löscht akt. TAB";
        QTest::newRow("Löscht alle") << "BtnTabsLoeschen" << "Löscht alle" << "Löscht alle TABS";
    }
    void tabDialogTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        TabStopDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tab"));
        QCOMPARE(child<QGroupBox>(&dialog, "GroupTabStopPosition")->title(), QStringLiteral("&Tab Stop Position"));
        auto *widget = dialog.findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->toolTip(), hint);
        // Only buttons carry a text to check; the entry and the list are checked by tooltip alone.
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->text(), text);
    }

    void tabDialogButtonsEditTheList()
    {
        TabStopDialog dialog;
        auto *entry = child<QDoubleSpinBox>(&dialog, "EditTabPosition");
        auto *list = child<QListWidget>(&dialog, "ListTabs");
        auto click = [&dialog](const char *name) { child<QPushButton>(&dialog, name)->click(); };
        // Stops are kept sorted, and setting 2.5 again adds no second stop.
        for (double cm : {2.5, 1.0, 2.5}) { // a position set twice is one stop
            entry->setValue(cm);
            click("BtnTabSetzen");
        }
        QCOMPARE(dialog.positions(), (QList<double>{1.0, 2.5}));
        QCOMPARE(list->count(), 2);
        // Each list entry shows the position in cm with two decimals.
        QCOMPARE(list->item(0)->text(), QStringLiteral("1.00 cm"));
        list->setCurrentRow(0);
        // Deleting acts on the current row, here the stop at 1.0.
        click("BtnTabLoeschen");
        QCOMPARE(dialog.positions(), (QList<double>{2.5}));
        entry->setValue(4);
        click("BtnTabSetzen");
        // The stop at 4 set just before goes too, leaving no stops.
        click("BtnTabsLoeschen");
        QVERIFY(dialog.positions().isEmpty());
        QCOMPARE(list->count(), 0);
    }

    void tabDialogSetsTheParagraphsTabStops()
    {
        editor->setPlainText(QStringLiteral("a\tb"));
        QTextCursor cursor(editor->document());
        QTextBlockFormat format;
        // A right tab at 2 cm, given in pixels: 96 / 2.54 × 2 ≈ 75.59.
        format.setTabPositions({QTextOption::Tab(96.0 / 2.54 * 2, QTextOption::RightTab)});
        cursor.setBlockFormat(format);
        editor->setTextCursor(cursor);
        QList<double> shown;
        RichTextDialogRunner::setRunner([&shown](QDialog *d) {
            auto *dialog = static_cast<TabStopDialog *>(d);
            shown = dialog->positions();
            child<QDoubleSpinBox>(d, "EditTabPosition")->setValue(4);
            // Adds a stop at 4 cm beside the one shown.
            dialog->setTab();
            return int(QDialog::Accepted);
        });
        QVERIFY(RichTextCommands::editTabs(editor.get(), nullptr));
        QCOMPARE(shown.size(), 1);
        // The dialog shows the existing stop converted back to 2 cm.
        QVERIFY(qAbs(shown.first() - 2.0) < 1e-9);
        const QList<QTextOption::Tab> tabs = editor->document()->begin().blockFormat().tabPositions();
        QCOMPARE(tabs.size(), 2);
        QCOMPARE(tabs.at(0).type, QTextOption::RightTab); // a stop that stays keeps its kind
        // The new stop lands at 4 cm, about 151.18 px, and gets the left kind.
        QVERIFY(qAbs(tabs.at(1).position - 96.0 / 2.54 * 4) < 1e-6);
        QCOMPARE(tabs.at(1).type, QTextOption::LeftTab);
    }

    void findWalksTheHitsAndWraps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QList<int>>("hits");
        // The text has "Alpha" at 0, "beta" at 6, "ALPHA" at 11 and "alphabet" at 17; after the
        // last hit the search wraps to the first without a message.
        QTest::newRow("any case") << "alpha" << false << false << QList<int>{0, 11, 17, 0};
        // Whole word drops "alphabet", so the third search wraps to 0.
        QTest::newRow("whole word") << "alpha" << false << true << QList<int>{0, 11, 0};
        // Match case finds only "ALPHA"; searching again wraps to that same hit at 11.
        QTest::newRow("match case") << "ALPHA" << true << false << QList<int>{11, 11};
        // A text that never occurs gives -1 and exactly one message.
        QTest::newRow("none") << "zeta" << false << false << QList<int>{-1};
    }
    void findWalksTheHitsAndWraps()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QList<int>, hits);
        editor->setPlainText(QStringLiteral("Alpha beta ALPHA alphabet"));
        RichTextCommands::find(editor.get(), nullptr);
        // The test expects this to return the dialog that find opened, already visible.
        auto *dialog = RichTextSearchDialog::forEditor(editor.get(), RichTextSearchDialog::Mode::Find, nullptr);
        child<QCheckBox>(dialog, "CheckGrossKlein")->setChecked(matchCase);
        child<QCheckBox>(dialog, "CheckGanzesWort")->setChecked(wholeWord);
        dialog->setFindText(text);
        QVERIFY(dialog->isVisible());
        QList<int> found;
        for (int i = 0; i < hits.size(); ++i) {
            // The first search runs in the window, the rest through "weitersuchen".
            if (i == 0)
                found << (dialog->findNext() ? editor->textCursor().selectionStart() : -1);
            else {
                RichTextCommands::findNext(editor.get(), nullptr);
                found << editor->textCursor().selectionStart();
            }
        }
        QCOMPARE(found, hits);
        // Only the row without a hit shows an information message; wrapping shows none.
        QCOMPARE(prompts.texts(PromptRecorder::Kind::Information).size(), hits == QList<int>{-1} ? 1 : 0);
    }

    void replaceKeepsFormatAndIsOneUndoStep()
    {
        editor->setPlainText(QStringLiteral("alpha beta alphabet alpha"));
        select(editor.get(), 0, 5);
        RichTextCommands::toggleBold(editor.get());
        RichTextCommands::replace(editor.get(), nullptr);
        auto *dialog = RichTextSearchDialog::forEditor(editor.get(), RichTextSearchDialog::Mode::Replace, nullptr);
        // The replace dialog starts with the selected text as its search text.
        QCOMPARE(child<QLineEdit>(dialog, "EditSuchen")->text(), QStringLiteral("alpha")); // the selection
        child<QCheckBox>(dialog, "CheckGanzesWort")->setChecked(true);
        dialog->setReplaceText(QStringLiteral("Omega"));
        // Whole word replaces "alpha" at 0 and at 20 but not the start of "alphabet", so 2
        // replacements.
        QCOMPARE(dialog->replaceAll(), 2);
        QCOMPARE(editor->toPlainText(), QStringLiteral("Omega beta alphabet Omega"));
        // The first "Omega" keeps the bold of the "alpha" it replaced; the one at 20 stays normal.
        QVERIFY(formatAt(editor.get(), 0).fontWeight() >= QFont::Bold);
        QVERIFY(formatAt(editor.get(), 20).fontWeight() < QFont::Bold);
        // A single undo takes back both replacements.
        editor->undo();
        QCOMPARE(editor->toPlainText(), QStringLiteral("alpha beta alphabet alpha"));

        // One at a time: the selected hit is replaced and the next one selected.
        select(editor.get(), 0, 0);
        // From an empty cursor at 0 the search selects the hit at 0.
        QVERIFY(dialog->findNext());
        QVERIFY(dialog->replaceOne());
        QCOMPARE(editor->toPlainText(), QStringLiteral("Omega beta alphabet alpha"));
        // "Omega beta alphabet " is 20 characters long, so the next whole-word hit selected is the
        // "alpha" at 20.
        QCOMPARE(editor->textCursor().selectionStart(), 20);
        QVERIFY(prompts.entries.isEmpty());
    }

    void pictureIsEmbeddedAndCanBeResized()
    {
        QVERIFY(dir.isValid());
        const QString png = dir.filePath(QStringLiteral("bild.png"));
        // A 40 by 20 picture, twice as wide as high.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(png));
        editor->setPlainText(QStringLiteral("vor nach"));
        // The cursor goes between "vor " and "nach", position 4.
        select(editor.get(), 4, 4);
        QVERIFY(!RichTextCommands::hasPictureAtCursor(editor.get()));
        dialogs.openAnswer = png;
        QVERIFY(RichTextCommands::insertPicture(editor.get(), nullptr));
        QVERIFY(RichTextCommands::hasPictureAtCursor(editor.get()));

        // Written as RTF the picture travels with the text and comes back with its size.
        const QByteArray rtf = RtfTextDocument::save(*editor->document());
        QVERIFY(rtf.contains("\\pngblip"));
        QTextDocument back;
        RtfTextDocument::load(&back, rtf);
        QTextCursor at(&back);
        // The picture is the character at position 4, read from a cursor placed after it.
        at.setPosition(5);
        QVERIFY(at.charFormat().isImageFormat());
        QCOMPARE(at.charFormat().toImageFormat().width(), 40.0);

        RichTextDialogRunner::setRunner([](QDialog *d) {
            child<QDoubleSpinBox>(d, "EditBreite")->setValue(80); // proportions kept: 40 high
            return int(QDialog::Accepted);
        });
        RichTextCommands::editPictureProperties(editor.get(), nullptr);
        // pictureCursor yields a cursor whose format is the picture's, so its size can be read
        // after the dialog.
        const QTextImageFormat resized = RichTextCommands::pictureCursor(editor.get()).charFormat().toImageFormat();
        QCOMPARE(resized.width(), 80.0);
        QCOMPARE(resized.height(), 40.0);

        // A file that is no picture is refused with a message and inserts nothing.
        const QString text = dir.filePath(QStringLiteral("kein.png"));
        // A file with a picture's extension but text content.
        QVERIFY(TestSupport::writeFile(text, "kein Bild"));
        dialogs.openAnswer = text;
        const QString before = editor->toPlainText();
        QVERIFY(!RichTextCommands::insertPicture(editor.get(), nullptr));
        QCOMPARE(editor->toPlainText(), before);
        // The refused file gives exactly one error message.
        QCOMPARE(prompts.texts(PromptRecorder::Kind::Error).size(), 1);
    }

    void fontDialogSetsTheSelectionsFont()
    {
        editor->setPlainText(QStringLiteral("eins zwei"));
        select(editor.get(), 5, 9);
        QString title;
        RichTextDialogRunner::setRunner([&title](QDialog *d) {
            title = d->windowTitle();
            // Chooses the font as if picked in the dialog, then accepts.
            static_cast<QFontDialog *>(d)->setCurrentFont(QFont(QStringLiteral("Liberation Serif"), 20));
            return int(QDialog::Accepted);
        });
        RichTextCommands::chooseFont(editor.get(), nullptr);
        QCOMPARE(title, QStringLiteral("Schrift"));
        // Position 6 lies inside the selected "zwei"; position 0 in "eins" keeps its old font.
        const QFont font = formatAt(editor.get(), 6).font();
        QCOMPARE(font.family(), QStringLiteral("Liberation Serif"));
        QCOMPARE(font.pointSize(), 20);
        QVERIFY(formatAt(editor.get(), 0).font().family() != QStringLiteral("Liberation Serif"));
    }
};

QTEST_MAIN(TestRichTextCommands)
#include "tst_richtextcommands.moc"
