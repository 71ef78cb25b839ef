// The menus and tool bars of the "Edit Rich Text" window, with their hints, and the format
// commands that only the window offers.
#include "RichTextWindow.h"

#include "DialogControls.h"
#include "RichTextCommands.h"
#include "RichTextDialogRunner.h"
#include "RichTextIcons.h"
#include "RichTextRuler.h"
#include "RichTextUnits.h"
#include "SpellCheck.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace {

// A hint "short | long" puts the short text in the tool tip and the long one in the status bar;
// a hint without the bar is the status text alone.
void setHint(QAction *action, const QString &hint)
{
    // Splits at " | ": for "Neu | ein neues Dokument erstellen", the bar is at 3, so the tool tip
    // is "Neu" and the status tip starts 3 characters later. A hint without the bar sets only the
    // status tip and leaves the tool tip alone.
    const qsizetype bar = hint.indexOf(QLatin1String(" | "));
    if (bar < 0) {
        action->setStatusTip(hint);
        return;
    }
    action->setToolTip(hint.left(bar));
    action->setStatusTip(hint.mid(bar + 3));
}

QAction *addItem(QMenu *menu, const char *name, const QString &text, const QString &hint, QObject *context,
                 std::function<void()> run)
{
    // An empty hint sets nothing. The receiver `context` ties the connection's lifetime to that
    // object.
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        setHint(action, hint);
    QObject::connect(action, &QAction::triggered, context, [run = std::move(run)] { run(); });
    return action;
}

QAction *addTool(QToolBar *bar, const char *name, const char *icon, const QString &hint, QObject *context,
                 std::function<void()> run)
{
    // Without " | " indexOf gives -1, and left(-1) returns the whole hint, so the button text is
    // the short part or the entire hint.
    const QString shortText = hint.left(hint.indexOf(QLatin1String(" | ")));
    QAction *action = bar->addAction(RichTextIcons::icon(QLatin1String(icon), bar->style()), shortText);
    action->setObjectName(QLatin1String(name));
    setHint(action, hint);
    QObject::connect(action, &QAction::triggered, context, [run = std::move(run)] { run(); });
    return action;
}

QAction *viewToggle(QMenu *menu, const char *name, const QString &text, const QString &hint, QWidget *target)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    // The toggles start checked because every target is visible when the menus are built; toggling
    // calls setVisible on the target directly.
    action->setChecked(true);
    setHint(action, hint);
    QObject::connect(action, &QAction::toggled, target, &QWidget::setVisible);
    return action;
}

} // namespace

void RichTextWindow::buildToolBars()
{
    // Editor commands use the editor as the connection context and window commands use the window.
    // The editor pointer is captured by value.
    QTextEdit *e = m_editor;
    m_toolBar = addToolBar(QStringLiteral("Werkzeugleiste"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    addTool(m_toolBar, "tbNeu", "new", QStringLiteral("Neu | ein neues Dokument erstellen"), this, [this] { newDocument(); });
    addTool(m_toolBar, "tbLaden", "open", QStringLiteral("laden | Von Datei laden"), this, [this] { load(); });
    addTool(m_toolBar, "tbSpeichernAls", "save", QStringLiteral("Speichern als | Speichern als"), this, [this] { saveAs(); });
    addTool(m_toolBar, "tbDrucken", "print", QStringLiteral("Drucken | Drucken des aktuellen Dokuments"), this, [this] { printDocument(); });
    addTool(m_toolBar, "tbPrintPreview", "preview", QStringLiteral("Print Preview | Print Preview the active document"), this, [this] { printPreview(); });
    addTool(m_toolBar, "tbSuchen", "find", QStringLiteral("suchen | Sucht den vorgebenen Text"), this, [this, e] { RichTextCommands::find(e, this); });
    m_toolBar->addSeparator();
    addTool(m_toolBar, "tbSchneiden", "cut", QStringLiteral("Schneiden | Schneidet den markierten Text aus und legt den Inhalt in der Ablage ab."), e, [e] { e->cut(); });
    addTool(m_toolBar, "tbKopieren", "copy", QStringLiteral("kopieren | Kopiert markierte Schrift und legt den Inhalt in der Ablage ab."), e, [e] { e->copy(); });
    addTool(m_toolBar, "tbRueckgaengig", "undo", QStringLiteral("Rückgängig | Letzte Aktion rückgängig machen"), e, [e] { e->undo(); });
    addTool(m_toolBar, "tbRedo", "redo", QStringLiteral("Redo | Reverses the last undo action"), e, [e] { e->redo(); });
    addTool(m_toolBar, "tbPaste", "paste", QStringLiteral("Paste | Aus der Zwischenablage einfügen"), e, [e] { e->paste(); });

    // Starts a new tool bar row, so the format bar always sits below the main one.
    addToolBarBreak(); // the format bar gets a row of its own
    m_formatBar = addToolBar(QStringLiteral("Format"));
    m_formatBar->setObjectName(QStringLiteral("FormatBar"));
    m_fontBox = new QFontComboBox(m_formatBar);
    m_fontBox->setObjectName(QStringLiteral("ComboSchrift"));
    m_fontBox->setToolTip(QStringLiteral("Schrift"));
    m_fontBox->setStatusTip(QStringLiteral("Ändern der Schrift für markierten Bereich"));
    m_formatBar->addWidget(m_fontBox);
    // textActivated fires only when the user picks a font. Only the family is merged, so size and
    // style stay, and focus goes back to the editor.
    connect(m_fontBox, &QFontComboBox::textActivated, this, [e](const QString &family) {
        QTextCharFormat format;
        format.setFontFamilies(QStringList{family});
        e->mergeCurrentCharFormat(format);
        e->setFocus();
    });
    m_sizeBox = new QComboBox(m_formatBar);
    m_sizeBox->setObjectName(QStringLiteral("ComboSchriftGroesse"));
    // Editable so that sizes outside the list can be typed.
    m_sizeBox->setEditable(true);
    m_sizeBox->setToolTip(QStringLiteral("Schrift Größe"));
    m_sizeBox->setStatusTip(QStringLiteral("Ändern der Schriftgröße für den markierten Bereich"));
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_sizeBox->addItem(QString::number(size));
    m_formatBar->addWidget(m_sizeBox);
    connect(m_sizeBox, &QComboBox::textActivated, this, [e](const QString &text) {
        // Parsing follows the current locale, so "10,5" reads as 10.5 in a German locale.
        // Unparsable text gives 0, which the check drops along with negatives.
        const double size = QLocale().toDouble(text);
        if (size <= 0)
            return;
        QTextCharFormat format;
        format.setFontPointSize(size);
        e->mergeCurrentCharFormat(format);
        e->setFocus();
    });
    m_formatBar->addSeparator();

    // Bold, italic, underline and the alignment buttons are kept as members so formatChanged can
    // show their state.
    m_bold = addTool(m_formatBar, "tbFett", "bold", QStringLiteral("Fett | Markierte Schrift in Fett-Schrift umwandeln"), e, [e] { RichTextCommands::toggleBold(e); });
    addTool(m_formatBar, "tbColor", "color", QStringLiteral("Color | Formats the selection with a color"), this, [this] { chooseColor(); });
    m_underline = addTool(m_formatBar, "tbUnterstreichen", "underline", QStringLiteral("Unterstreichen | Unterstreicht den selektierten Text"), e, [e] { RichTextCommands::toggleUnderline(e); });
    m_italic = addTool(m_formatBar, "tbItalic", "italic", QStringLiteral("Italic | Umschalter zwischen Italic und normaler Schrift"), e, [e] { RichTextCommands::toggleItalic(e); });
    m_formatBar->addSeparator();
    m_alignLeft = addTool(m_formatBar, "tbLinks", "left", QStringLiteral("Ausrichtung links | Links ausrichten"), this, [this] { setAlignment(Qt::AlignLeft); });
    m_alignCenter = addTool(m_formatBar, "tbZentrieren", "center", QStringLiteral("Zentrieren | Schrift zentrieren"), this, [this] { setAlignment(Qt::AlignHCenter); });
    m_alignRight = addTool(m_formatBar, "tbRechts", "right", QStringLiteral("Rechts | Rechtsbündig"), this, [this] { setAlignment(Qt::AlignRight); });
    m_justify = addTool(m_formatBar, "tbJustify", "justify", QStringLiteral("Justify | Full Justification for paragraph (toggle)"), this, [this] { toggleJustify(); });
    m_formatBar->addSeparator();
    addTool(m_formatBar, "tbEinrueckung", "indent", QStringLiteral("Einrückung | Einrückung wird Ein- bzw. Ausgeschaltet"), this, [this] { toggleIndent(); });
    addTool(m_formatBar, "tbNumbering", "numbering", QStringLiteral("Numbering | Makes the selection numbered"), this, [this] { toggleNumbering(); });
    addTool(m_formatBar, "tbHighlight", "highlight", QStringLiteral("Highlight Text | Makes the selection highlighted"), this, [this] { toggleHighlight(); });
    // Only these seven reflect state; color, indent, numbering and highlight stay plain buttons.
    for (QAction *a : {m_bold, m_italic, m_underline, m_alignLeft, m_alignCenter, m_alignRight, m_justify})
        a->setCheckable(true);
}

// Must run after buildToolBars: the view menu's toggles take m_toolBar and m_formatBar as targets.
void RichTextWindow::buildMenus()
{
    QTextEdit *e = m_editor;
    QMenuBar *bar = menuBar();

    QMenu *file = bar->addMenu(QStringLiteral("&Datei"));
    addItem(file, "miLaden", QStringLiteral("&Laden"), QString(), this, [this] { load(); })->setShortcut(QKeySequence::Open);
    addItem(file, "miSpeichernAls", QStringLiteral("Speichern als"), QString(), this, [this] { saveAs(); });
    addItem(file, "miSpeichernUndVerlassen", QStringLiteral("&speichern und verlassen"),
            QStringLiteral("Speichern und verlassen | speichert und verläßt den Editor"), this, [this] { saveAndExit(); });
    file->addSeparator();
    addItem(file, "miPrintPreview", QStringLiteral("&Print Pre&view"), QString(), this, [this] { printPreview(); });
    addItem(file, "miDrucken", QStringLiteral("Drucken"), QString(), this, [this] { printDocument(); })->setShortcut(QKeySequence::Print);
    addItem(file, "miSeiteKonfigurieren", QStringLiteral("Seite konfigurieren"),
            QStringLiteral("Seiten-Optionen | Ändern des Seiten Layouts"), this, [this] { pageSetup(); });
    file->addSeparator();
    // Plain close() goes through closeEvent's question, unlike "&speichern und verlassen", which
    // saves without asking.
    addItem(file, "miVerlassen", QStringLiteral("V&erlassen"), QStringLiteral("Exit"), this, [this] { close(); });

    QMenu *edit = bar->addMenu(QStringLiteral("&Editieren"));
    addItem(edit, "miUndo", QStringLiteral("&rückgängig machen"), QString(), e, [e] { e->undo(); });
    addItem(edit, "miRedo", QStringLiteral("Rückgängig"), QString(), e, [e] { e->redo(); });
    edit->addSeparator();
    addItem(edit, "miAusschneiden", QStringLiteral("ausschneiden"), QString(), e, [e] { e->cut(); });
    addItem(edit, "miKopieren", QStringLiteral("&kopieren"), QString(), e, [e] { e->copy(); });
    addItem(edit, "miKleben", QStringLiteral("&kleben / Paste"), QString(), e, [e] { e->paste(); });
    addItem(edit, "miLoeschen", QStringLiteral("Löschen"), QStringLiteral("Löscht markierten Text"), this, [this] { deleteSelection(); });
    addItem(edit, "miAllesSelektieren", QStringLiteral("Alles selektieren"), QStringLiteral("Gesamten Text selektieren"), e, [e] { e->selectAll(); });
    edit->addSeparator();
    addItem(edit, "miSuchen", QStringLiteral("&suchen"), QString(), this, [this, e] { RichTextCommands::find(e, this); })->setShortcut(QKeySequence::Find);
    addItem(edit, "miWeitersuchen", QStringLiteral("weitersuchen"), QStringLiteral("weiter suchen"), this, [this, e] { RichTextCommands::findNext(e, this); })->setShortcut(QKeySequence::FindNext);
    // Replace gets Ctrl+H as an explicit key sequence.
    addItem(edit, "miAustauschen", QStringLiteral("austauschen / Replace"), QStringLiteral("Ersetzen des Textes"), this, [this, e] { RichTextCommands::replace(e, this); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    QMenu *view = bar->addMenu(QStringLiteral("&Ansicht"));
    viewToggle(view, "miWerkzeugleiste", QStringLiteral("&Werkzeugleiste"), QStringLiteral("zeigen oder verstecken der TOOLBAR"), m_toolBar);
    viewToggle(view, "miFormatMenue", QStringLiteral("&Format  Menü"), QStringLiteral("Zeigt oder versteckt das Format - Menü"), m_formatBar);
    viewToggle(view, "miStatusMenue", QStringLiteral("&Status Menü"), QStringLiteral("zeigt oder versteckt die STATUS-BAR"), statusBar());
    viewToggle(view, "miRuler", QStringLiteral("&Ruler"), QString(), m_ruler);
    view->addSeparator();
    addItem(view, "miOptionen", QStringLiteral("&Optionen"), QStringLiteral("Optionen einstellen"), this, [this] { showOptions(); });

    QMenu *insert = bar->addMenu(QStringLiteral("&Insert"));
    addItem(insert, "miDateAndTime", QStringLiteral("Date and Time"), QString(), this, [this] { insertDateTime(); });
    addItem(insert, "miGrafik", QStringLiteral("Grafik, Sound, Video ... einfügen"), QStringLiteral("Einfügen eines Objekts"), this, [this] { insertPicture(); });

    QMenu *format = bar->addMenu(QStringLiteral("F&ormat"));
    // The hint goes on the menu's own action, so it shows when the Format menu is hovered.
    setHint(format->menuAction(), QStringLiteral("Format | Formats the current selection"));
    addItem(format, "miSchrift", QStringLiteral("Schrift"), QStringLiteral("Auswahl Schrift für markierten Text"), this, [this, e] { RichTextCommands::chooseFont(e, this); });
    addItem(format, "miAufzaehlung", QStringLiteral("Aufzählung"), QString(), e, [e] { RichTextCommands::toggleBullets(e); });
    addItem(format, "miAbsatz", QStringLiteral("&Absatz"), QStringLiteral("aktuellen Absatz formatieren"), this, [this, e] { RichTextCommands::editParagraph(e, this); });
    addItem(format, "miTabulatoren", QStringLiteral("&Tabulatoren"), QStringLiteral("TAB setzen"), this, [this, e] { RichTextCommands::editTabs(e, this); });

    bar->addMenu(QStringLiteral("Hilfe"))->setObjectName(QStringLiteral("menuHilfe"));

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    // The spell check reports through the same prompts as the rest of the window.
    addItem(tools, "miCheckSpelling", QStringLiteral("Check &Spelling"), QStringLiteral("Rechtschreibprüfung"), this,
            [this, e] { SpellCheck::check(e, m_prompts, this); });
}

void RichTextWindow::formatChanged()
{
    // Editor signals can arrive before the format bar is built; until then there is nothing to
    // update.
    if (!m_bold)
        return;
    const QTextCharFormat f = m_editor->currentCharFormat();
    // Any weight from DemiBold up shows as bold.
    m_bold->setChecked(f.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(f.fontItalic());
    m_underline->setChecked(f.fontUnderline());
    const QFont font = f.font();
    {
        // Blocks the combo's own signals while it follows the cursor, so the sync is not taken as
        // a user change.
        const QSignalBlocker block(m_fontBox);
        m_fontBox->setCurrentFont(font);
    }
    // A font sized in pixels has no point size, so pixels are converted at 96 dpi with 72/96 =
    // 0.75. For example, 16 px gives 12 pt. With 'g' and 3 digits, 10.5 shows as "10,5" in a
    // German locale.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75; // 96 dpi
    m_sizeBox->setEditText(QLocale().toString(points, 'g', 3));
    // At most one alignment button is checked, in this order: justify first, then centre, then
    // right (AlignRight or AlignTrailing). Left covers everything else, AlignLeading included.
    const Qt::Alignment a = m_editor->alignment() & Qt::AlignHorizontal_Mask;
    m_justify->setChecked(a & Qt::AlignJustify);
    m_alignCenter->setChecked(!(a & Qt::AlignJustify) && (a & Qt::AlignHCenter));
    m_alignRight->setChecked(!(a & (Qt::AlignJustify | Qt::AlignHCenter)) && (a & (Qt::AlignRight | Qt::AlignTrailing)));
    m_alignLeft->setChecked(!m_justify->isChecked() && !m_alignCenter->isChecked() && !m_alignRight->isChecked());
}

void RichTextWindow::setAlignment(Qt::Alignment alignment)
{
    // formatChanged is called directly because a changed alignment may bring no cursor signal.
    m_editor->setAlignment(alignment);
    formatChanged();
}

void RichTextWindow::toggleJustify()
{
    // A justified paragraph goes back to left; any other alignment becomes justified.
    setAlignment((m_editor->alignment() & Qt::AlignJustify) ? Qt::AlignLeft : Qt::AlignJustify);
}

void RichTextWindow::chooseColor()
{
    // The dialog opens on the current text color. Only the foreground is merged, so other
    // formatting stays.
    QColorDialog dialog(m_editor->currentCharFormat().foreground().color(), this);
    if (RichTextDialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    QTextCharFormat format;
    format.setForeground(dialog.currentColor());
    m_editor->mergeCurrentCharFormat(format);
}

void RichTextWindow::toggleHighlight()
{
    const QTextCharFormat current = m_editor->currentCharFormat();
    // Any background brush counts as highlighted, whatever its color.
    const bool highlighted = current.background().style() != Qt::NoBrush;
    if (highlighted) {
        // Merging cannot remove a property: clear it on the selection (or the typing format).
        QTextCursor cursor = m_editor->textCursor();
        if (cursor.hasSelection()) {
            cursor.beginEditBlock();
            // Each fragment is clipped to the selection. For a selection of 5..12, a fragment at
            // 0..8 gives the part 5..8 and one at 8..15 gives 8..12.
            const int start = cursor.selectionStart();
            const int end = cursor.selectionEnd();
            QTextDocument *document = m_editor->document();
            // Ranges first: changing formats while walking the fragments would reshape them.
            struct Part { int from; int to; QTextCharFormat format; };
            QList<Part> parts;
            for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    const int from = qMax(start, fragment.position());
                    const int to = qMin(end, fragment.position() + fragment.length());
                    if (from < to)
                        parts.append({from, to, fragment.charFormat()});
                }
            }
            for (Part &part : parts) {
                QTextCursor range(document);
                range.setPosition(part.from);
                range.setPosition(part.to, QTextCursor::KeepAnchor);
                // Each part gets its own format minus the background, set whole, so the other
                // character properties are kept.
                part.format.clearBackground();
                range.setCharFormat(part.format);
            }
            cursor.endEditBlock();
        } else {
            // Without a selection only the typing format loses its background; no text changes.
            QTextCharFormat typing = m_editor->currentCharFormat();
            typing.clearBackground();
            m_editor->setCurrentCharFormat(typing);
        }
        return;
    }
    QTextCharFormat format;
    // Highlighting merges a yellow background into the selection or the typing format.
    format.setBackground(Qt::yellow);
    m_editor->mergeCurrentCharFormat(format);
}

void RichTextWindow::toggleIndent()
{
    // On: one step of 1.25 cm (the program's default tab width); off: back to the margin.
    QTextCursor cursor = m_editor->textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    // A paragraph counts as indented if it has either a left margin or an indent level. Both are
    // cleared, and turning the indent on sets 1.25 cm = 1.25 × 96 / 2.54 ≈ 47.2 px of margin.
    const bool indented = format.leftMargin() > 0 || format.indent() > 0;
    format.setIndent(0);
    format.setLeftMargin(indented ? 0 : RichTextUnits::cmToPixels(1.25));
    // Merging applies to every block the cursor's selection touches and keeps their other block
    // properties.
    cursor.mergeBlockFormat(format);
}

void RichTextWindow::toggleNumbering()
{
    QTextCursor cursor = m_editor->textCursor();
    // Only a decimal list counts as numbering; inside a bullet list the else path makes a new
    // decimal list.
    if (QTextList *list = cursor.currentList(); list && list->format().style() == QTextListFormat::ListDecimal) {
        cursor.beginEditBlock();
        // The last block is found before the loop, so every block from the selection's start
        // through it leaves its list and loses its indent level, all in one undo step.
        const QTextBlock last = m_editor->document()->findBlock(cursor.selectionEnd());
        for (QTextBlock block = m_editor->document()->findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
            if (QTextList *in = block.textList())
                in->remove(block);
            QTextCursor at(block);
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            at.setBlockFormat(format);
            if (block == last)
                break;
        }
        cursor.endEditBlock();
        return;
    }
    // Makes one new decimal list of the current paragraph or the selected paragraphs.
    cursor.createList(QTextListFormat::ListDecimal);
}

void RichTextWindow::insertDateTime()
{
    // Inserts plain text as two-digit day and month, a four-digit year and 24-hour time; it takes
    // the surrounding character format.
    m_editor->insertPlainText(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

void RichTextWindow::insertPicture()
{
    RichTextCommands::insertPicture(m_editor, this);
}

void RichTextWindow::showOptions()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OptionsDialog"));
    dialog.setWindowTitle(QStringLiteral("Optionen"));
    auto *wrap = new QCheckBox(QStringLiteral("Zeilenumbruch am Fensterrand"), &dialog);
    wrap->setObjectName(QStringLiteral("CheckZeilenumbruch"));
    // Any wrap mode other than NoWrap shows as checked. On OK the box maps back to WidgetWidth or
    // NoWrap only.
    wrap->setChecked(m_editor->lineWrapMode() != QTextEdit::NoWrap);
    QDialogButtonBox *buttons = DialogControls::okCancel(&dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(wrap);
    layout->addWidget(buttons);
    if (RichTextDialogRunner::exec(&dialog) == QDialog::Accepted)
        m_editor->setLineWrapMode(wrap->isChecked() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}
