#pragma once
// German spelling for the description editor: misspelt words are underlined as the user types,
// and a check walks through them with suggestions.

#include <functional>

class QTextEdit;
class QWidget;
class SpellCheckDialog;
class SpellHighlighter;
class UserPrompts;

namespace SpellCheck {

// Underlines misspelt words in `editor` from now on (does nothing without a German dictionary).
void attach(QTextEdit *editor);

// The underliner attach() gave `editor`, if any.
SpellHighlighter *highlighterOf(const QTextEdit *editor);

// Walks through the misspellings of `editor` with suggestions, ignore and add-to-dictionary; ends
// with "Die Rechtschreibprüfung wurde erfolgreich durchgeführt!", or shows "Microsoft
// Rechtschreibmodul nicht gefunden" when no German dictionary is installed.
void check(QTextEdit *editor, UserPrompts *prompts, QWidget *parent);

namespace testing {
// Runs the check dialog instead of its modal loop; returns true when the check went to the end.
// An empty function restores the modal loop.
void setDialogRunner(std::function<bool(SpellCheckDialog &)> runner);
} // namespace testing

} // namespace SpellCheck
