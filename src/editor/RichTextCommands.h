#pragma once
// The formatting, dialog and search commands of the description editor, shared by its context
// menu and by the "Edit Rich Text" window. Each works on the editor's selection or cursor.

#include <QList>
#include <QString>
#include <QTextCursor>

class QTextEdit;
class QWidget;
struct ParagraphSettings;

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

// The steps behind the dialogs, for callers that already know the answer.
void applyParagraph(QTextEdit *editor, const ParagraphSettings &settings); // every selected paragraph
void applyTabs(QTextEdit *editor, const QList<double> &positionsCm);       // every selected paragraph
// Embeds the picture file as a document resource at the cursor; false when it is no readable image.
bool insertPictureFile(QTextEdit *editor, const QString &path);
// A cursor selecting the picture at (or just before) the cursor; null when there is none.
QTextCursor pictureCursor(const QTextEdit *editor);

} // namespace RichTextCommands
