// The description editor's context menu: its entries in the order users know them.
#include "DescriptionEditor.h"

#include "RichTextCommands.h"
#include "SpellCheck.h"

#include <QMenu>

// Creates a new menu owned by `parent`. The enabled and checked states are read once here, from
// the selection, clipboard and cursor as they are now, so a menu built earlier keeps the states it
// had then.
QMenu *DescriptionEditor::createDescriptionMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Connects with `this` as context, so a handler is dropped if the editor goes first. Returns
    // the action so that callers can make it checkable or disabled.
    const auto add = [this, menu](const QString &text, auto &&run) {
        QAction *action = menu->addAction(text);
        connect(action, &QAction::triggered, this, std::forward<decltype(run)>(run));
        return action;
    };
    // Commands that always change the text or its format ask for edit state first. Dialogs ask
    // when they apply something (see onDocumentModified), so a cancelled dialog starts no edit.
    const auto change = [this](void (*command)(QTextEdit *)) {
        // Wraps a command so it runs inside asUserChange: when the host refuses edit state, the
        // command never runs and the text keeps its format.
        return [this, command] { asUserChange([this, command] { command(this); }); };
    };
    const auto dialog = [this](auto command) {
        // Passes the editor as both of the command's arguments; no edit state is asked before the
        // dialog opens.
        return [this, command] { command(this, this); };
    };
    const bool selected = textCursor().hasSelection();

    add(QStringLiteral("Editor aufrufen"), [this] { openEditorWindow(); });
    // The triggered(bool) signal carries the new check state, which goes straight to the
    // formatting-marks switch.
    QAction *view = add(QStringLiteral("Ansicht"), [this](bool on) { setShowFormattingMarks(on); });
    view->setCheckable(true);
    view->setChecked(showsFormattingMarks());
    // Cut removes text, so it asks for edit state first; copy only reads and runs directly. Paste
    // is not wrapped here: QTextEdit routes it through insertFromMimeData, which this class
    // overrides.
    add(QStringLiteral("schneiden"), [this] { asUserChange([this] { cut(); }); })->setEnabled(selected);
    add(QStringLiteral("kopieren"), [this] { copy(); })->setEnabled(selected);
    add(QStringLiteral("&kleben"), [this] { paste(); })->setEnabled(canPaste());
    add(QStringLiteral("Schrift"), dialog(&RichTextCommands::chooseFont));
    add(QStringLiteral("Aufzählung"), change(&RichTextCommands::toggleBullets));
    add(QStringLiteral("Fett"), change(&RichTextCommands::toggleBold));
    add(QStringLiteral("&Italic"), change(&RichTextCommands::toggleItalic));
    add(QStringLiteral("&Unterstreichen"), change(&RichTextCommands::toggleUnderline));
    add(QStringLiteral("A&bsatz"), dialog(&RichTextCommands::editParagraph));
    add(QStringLiteral("&Tabulator"), dialog(&RichTextCommands::editTabs));
    add(QStringLiteral("finden"), dialog(&RichTextCommands::find));
    add(QStringLiteral("&austauschen"), dialog(&RichTextCommands::replace));
    add(QStringLiteral("Einfügen &Object..."), dialog(&RichTextCommands::insertPicture));
    // Enabled only while a picture sits at the cursor.
    add(QStringLiteral("Object P&roperties"), dialog(&RichTextCommands::editPictureProperties))
        ->setEnabled(RichTextCommands::hasPictureAtCursor(this));
    add(QStringLiteral("Rechtschreibprüfung"), [this] { SpellCheck::check(this, m_prompts, this); });
    return menu;
}
