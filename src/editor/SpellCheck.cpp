/*
 * Spell checking for a QTextEdit. attach gives the editor one SpellHighlighter child bound to the
 * shared Speller. check runs a SpellCheckDialog over the editor and reports the outcome through
 * UserPrompts, and tests can replace the dialog's modal loop through s_runner.
 */
#include "SpellCheck.h"

#include "SpellCheckDialog.h"
#include "SpellHighlighter.h"
#include "Speller.h"
#include "UserPrompts.h"

#include <QTextEdit>

namespace {

// When set, this runs in place of dialog.exec() in check.
std::function<bool(SpellCheckDialog &)> s_runner;

const QString kTitle = QStringLiteral("Rechtschreibprüfung");

} // namespace

namespace SpellCheck {

void attach(QTextEdit *editor)
{
    // The highlighter is a direct child of the editor, so a second attach finds it and does
    // nothing.
    if (!editor || highlighterOf(editor))
        return;
    new SpellHighlighter(editor, Speller::shared());
}

SpellHighlighter *highlighterOf(const QTextEdit *editor)
{
    return editor ? editor->findChild<SpellHighlighter *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void check(QTextEdit *editor, UserPrompts *prompts, QWidget *parent)
{
    if (!editor || !prompts)
        return;
    Speller *speller = Speller::shared();
    // If loading fails, the check ends with an error.
    if (!speller->waitUntilLoaded()) {
        prompts->showError(QStringLiteral("Microsoft Rechtschreibmodul nicht gefunden"));
        return;
    }
    SpellCheckDialog dialog(editor, speller, prompts, parent ? parent : editor->window());
    // start returns false when there is no misspelling at all; the success message then shows at
    // once.
    if (dialog.start()) {
        const bool completed = s_runner ? s_runner(dialog) : dialog.exec() == QDialog::Accepted;
        // A cancelled check shows no message and leaves the caret as it is.
        if (!completed)
            return;
        // After the last word the caret stays there, without the selection.
        QTextCursor caret = editor->textCursor();
        caret.clearSelection();
        editor->setTextCursor(caret);
    }
    prompts->showInformation(kTitle, QStringLiteral("Die Rechtschreibprüfung wurde erfolgreich durchgeführt!"));
}

namespace testing {
void setDialogRunner(std::function<bool(SpellCheckDialog &)> runner)
{
    s_runner = std::move(runner);
}
} // namespace testing

} // namespace SpellCheck
