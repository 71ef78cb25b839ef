/*
 * Keeps the installed runner, file dialogs and prompts in function-local statics, and falls back
 * to QDialog::exec, QtEditorDialogs and MessageBoxPrompts whenever nothing is installed. Installed
 * pointers are stored as given and never deleted here, so they have to outlive their installation
 * or be replaced with nullptr.
 */
#include "RichTextDialogRunner.h"

#include "EditorDialogs.h"

#include <QDialog>

namespace RichTextDialogRunner {

namespace {

Runner &runner()
{
    static Runner installed;
    return installed;
}

EditorDialogs *&installedDialogs()
{
    static EditorDialogs *dialogs = nullptr;
    return dialogs;
}

UserPrompts *&installedPrompts()
{
    static UserPrompts *prompts = nullptr;
    return prompts;
}

} // namespace

int exec(QDialog *dialog)
{
    // An empty std::function tests false, so after setRunner with an empty runner every dialog
    // runs modally again.
    if (runner())
        return runner()(dialog);
    return dialog->exec();
}

void setRunner(Runner r)
{
    runner() = std::move(r);
}

EditorDialogs *fileDialogs()
{
    static QtEditorDialogs qtDialogs;
    return installedDialogs() ? installedDialogs() : &qtDialogs;
}

void setFileDialogs(EditorDialogs *dialogs)
{
    installedDialogs() = dialogs;
}

UserPrompts *prompts()
{
    static MessageBoxPrompts boxes;
    return installedPrompts() ? installedPrompts() : &boxes;
}

void setPrompts(UserPrompts *p)
{
    installedPrompts() = p;
}

} // namespace RichTextDialogRunner
