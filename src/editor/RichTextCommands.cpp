#include "RichTextCommands.h"

// Placeholders until the commands are built.
namespace RichTextCommands {
void chooseFont(QTextEdit *, QWidget *) {}
void toggleBullets(QTextEdit *) {}
void toggleBold(QTextEdit *) {}
void toggleItalic(QTextEdit *) {}
void toggleUnderline(QTextEdit *) {}
bool editParagraph(QTextEdit *, QWidget *) { return false; }
bool editTabs(QTextEdit *, QWidget *) { return false; }
void find(QTextEdit *, QWidget *) {}
void findNext(QTextEdit *, QWidget *) {}
void replace(QTextEdit *, QWidget *) {}
bool insertPicture(QTextEdit *, QWidget *) { return false; }
bool hasPictureAtCursor(const QTextEdit *) { return false; }
void editPictureProperties(QTextEdit *, QWidget *) {}
} // namespace RichTextCommands
