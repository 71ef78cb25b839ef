// TForm1's handlers of the SQL editor's tool buttons, each forwarding to the editor's commands,
// and the editor's notices in the message panel.

#include "FrmlMain.h"

#include "DBAdvMemo.h"
#include "EditorCommands.h"
#include "EditorToolBar.h"
#include "MessagePanel.h"
#include "StorableText.h"

#include <QLineEdit>
#include <QToolButton>

// Creates the editor's tool buttons in panel and connects each one to the handler whose entry has
// the same object name; a button whose name has no entry stays unconnected.
void TForm1::buildEditorToolBar(QWidget *panel)
{
    using Handler = void (TForm1::*)();
    const QList<QPair<QString, Handler>> handlers = {
        {QStringLiteral("spbNew"), &TForm1::spbNewClick},
        {QStringLiteral("spbOpen"), &TForm1::spbOpenClick},
        {QStringLiteral("spbSave"), &TForm1::spbSaveClick},
        {QStringLiteral("spbCut"), &TForm1::spbCutClick},
        {QStringLiteral("spbCopy"), &TForm1::spbCopyClick},
        {QStringLiteral("spbPaste"), &TForm1::spbPasteClick},
        {QStringLiteral("spbUndo"), &TForm1::spbUndoClick},
        {QStringLiteral("spbRedo"), &TForm1::spbRedoClick},
        {QStringLiteral("SpeedButton1"), &TForm1::SpeedButton1Click},
        {QStringLiteral("SpeedButton2"), &TForm1::SpeedButton2Click},
        {QStringLiteral("SpeedButton3"), &TForm1::SpeedButton3Click},
        {QStringLiteral("SpeedButton5"), &TForm1::SpeedButton5Click},
        {QStringLiteral("BtnMarker"), &TForm1::BtnMarkerClick},
    };
    // The pairing goes only by object name, so a button renamed on the toolbar side loses its
    // handler without notice, and a name listed twice would connect both handlers.
    for (QToolButton *button : EditorToolBar::createButtons(panel)) {
        for (const auto &[name, handler] : handlers) {
            if (button->objectName() == name)
                connect(button, &QToolButton::clicked, this, handler);
        }
    }
}

// Each handler forwards straight to m_editorCommands, so it must be set before any button can be
// clicked.
void TForm1::spbNewClick() { m_editorCommands->newText(); }
void TForm1::spbOpenClick() { m_editorCommands->open(); }
void TForm1::spbSaveClick() { m_editorCommands->save(); }
void TForm1::spbCutClick() { m_editorCommands->cut(); }
void TForm1::spbCopyClick() { m_editorCommands->copy(); }
void TForm1::spbPasteClick() { m_editorCommands->paste(); }
void TForm1::spbUndoClick() { m_editorCommands->undo(); }
void TForm1::spbRedoClick() { m_editorCommands->redo(); }
void TForm1::SpeedButton1Click() { m_editorCommands->showFind(); }
void TForm1::SpeedButton2Click() { m_editorCommands->showReplace(); }
void TForm1::SpeedButton3Click() { m_editorCommands->print(); }
void TForm1::SpeedButton5Click() { m_editorCommands->setAutoCodeFolding(); }
void TForm1::BtnMarkerClick() { m_editorCommands->addMarker(); }

// Reports in MessageMemo characters the code page cannot hold, once for the SQL editor through its
// own signal and once for the label field.
void TForm1::wireEditorNotices()
{
    // Text the code page cannot hold is stored with "?" in its place: say so when it is typed.
    connect(DBAdvMemo1, &DBAdvMemo::unstorableCharactersEntered, this, [this](const QStringList &characters) {
        MessageMemo->addLine(StorableText::notice(QStringLiteral("SQL-Text"), characters));
    });
    // The mutable capture named lives across calls and holds the label's unstorable characters
    // from the previous edit, so a character is announced once while it stays in the text.
    connect(EditBezeichnung, &QLineEdit::textEdited, this, [this, named = QStringList()](const QString &text) mutable {
        const QStringList now = StorableText::unstorableCharacters(text);
        QStringList fresh;
        // For example, if x and y are both unstorable, typing x gives now [x] and reports x; then
        // typing y gives now [x, y] and reports only y.
        for (const QString &character : now) {
            if (!named.contains(character))
                fresh << character;
        }
        // Replacing named instead of adding to it means a character that was deleted and typed
        // again is reported again.
        named = now;
        if (!fresh.isEmpty())
            MessageMemo->addLine(StorableText::notice(QStringLiteral("Bezeichnung"), fresh));
    });
}
