#pragma once
// The separate description editor window "Edit Rich Text": menus, tool bar, ruler, status bar,
// load / save as, print, find and replace over a working copy of one description.

#include <QMainWindow>

class QTextDocument;
class UserPrompts;

class RichTextWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit RichTextWindow(UserPrompts *prompts, QWidget *parent = nullptr);
    ~RichTextWindow() override;

    // Opens the window modally on a copy of `document`. Returns true when the user left with
    // "&speichern und verlassen" (or answered "Änderungen speichern?" with OK): the copy's content
    // has then replaced the content of `document`. False leaves `document` untouched.
    static bool editDocument(QTextDocument *document, UserPrompts *prompts, QWidget *parent);
};
