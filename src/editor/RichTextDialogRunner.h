#pragma once
// Where the rich-text commands run their modal dialogs, ask for files and show their boxes.
// The program uses the real dialogs; tests install a runner that fills a dialog in and answers it
// without a modal loop, plus fake file dialogs and a prompt recorder.

#include <functional>

class EditorDialogs;
class QDialog;
class UserPrompts;

namespace RichTextDialogRunner {

using Runner = std::function<int(QDialog *)>;

// Runs `dialog` modally (QDialog::exec) or through the installed runner; the dialog's result code.
int exec(QDialog *dialog);
// An empty runner restores QDialog::exec.
void setRunner(Runner runner);

// File names and printer setup; Qt's own dialogs unless replaced (nullptr restores them).
EditorDialogs *fileDialogs();
void setFileDialogs(EditorDialogs *dialogs);

// The boxes of the commands (unreadable picture, text not found); message boxes unless replaced.
UserPrompts *prompts();
void setPrompts(UserPrompts *prompts);

} // namespace RichTextDialogRunner
