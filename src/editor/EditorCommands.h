#pragma once
// The logic behind the editor's tool buttons (new, open, save, clipboard, undo, print, folding,
// marker, find, replace). The main window's handlers call one method each.

#include <QObject>
#include <QPointer>
#include <QStringList>

class DBAdvMemo;
class EditorDialogs;
class FindDialog;
class ReplaceDialog;
class UserPrompts;

class EditorCommands : public QObject
{
    Q_OBJECT

public:
    EditorCommands(DBAdvMemo *editor, EditorDialogs *dialogs, UserPrompts *prompts, QObject *parent = nullptr);
    ~EditorCommands() override;

    // Qt name filters of OpenDialog1 and SaveDialog1 (first entry preselected).
    static QStringList openFilters();
    static QStringList saveFilters();

    void newText();             // spbNewClick
    void open();                // spbOpenClick
    void save();                // spbSaveClick
    void cut();                 // spbCutClick
    void copy();                // spbCopyClick
    void paste();               // spbPasteClick
    void undo();                // spbUndoClick
    void redo();                // spbRedoClick
    void showFind();            // SpeedButton1Click
    void showReplace();         // SpeedButton2Click
    void print();               // SpeedButton3Click
    void setAutoCodeFolding();  // SpeedButton5Click
    void addMarker();           // BtnMarkerClick

    // Open and save without the dialog; errors go to the error box. True on success.
    bool openPath(const QString &path);
    bool savePath(const QString &path);

    // The dialogs once opened (they stay alive, hidden, after the user closes them).
    FindDialog *findDialog() const;
    ReplaceDialog *replaceDialog() const;

private:
    QWidget *dialogParent() const;

    DBAdvMemo *m_editor;
    EditorDialogs *m_dialogs;
    UserPrompts *m_prompts;
    QPointer<FindDialog> m_find;
    QPointer<ReplaceDialog> m_replace;
};
