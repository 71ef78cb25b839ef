#pragma once
// The formatting, dialog and search commands of the description editor, shared by its context
// menu and by the "Edit Rich Text" window. Each works on the editor's selection or cursor.

class QTextEdit;
class QWidget;

namespace RichTextCommands {

void chooseFont(QTextEdit *editor, QWidget *parent);       // "Schrift": font dialog
void toggleBullets(QTextEdit *editor);                      // "Aufzählung"
void toggleBold(QTextEdit *editor);                         // "Fett"
void toggleItalic(QTextEdit *editor);                       // "&Italic"
void toggleUnderline(QTextEdit *editor);                    // "&Unterstreichen"
bool editParagraph(QTextEdit *editor, QWidget *parent);     // dialog "Absatz"; true when applied
bool editTabs(QTextEdit *editor, QWidget *parent);          // dialog "Tab"; true when applied
void find(QTextEdit *editor, QWidget *parent);              // "finden"
void findNext(QTextEdit *editor, QWidget *parent);          // "weitersuchen"
void replace(QTextEdit *editor, QWidget *parent);           // "&austauschen"
bool insertPicture(QTextEdit *editor, QWidget *parent);     // "Einfügen &Object..."
bool hasPictureAtCursor(const QTextEdit *editor);           // enables "Object P&roperties"
void editPictureProperties(QTextEdit *editor, QWidget *parent); // "Object P&roperties"

} // namespace RichTextCommands
