#pragma once
// German spelling for the description editor: misspelt words are underlined as the user types,
// and a check walks through them with suggestions.

class QTextEdit;
class QWidget;
class UserPrompts;

namespace SpellCheck {

// Underlines misspelt words in `editor` from now on (does nothing without a German dictionary).
void attach(QTextEdit *editor);

// Walks through the misspellings of `editor` with suggestions, ignore and add-to-dictionary; ends
// with "Die Rechtschreibprüfung wurde erfolgreich durchgeführt!", or shows "Microsoft
// Rechtschreibmodul nicht gefunden" when no German dictionary is installed.
void check(QTextEdit *editor, UserPrompts *prompts, QWidget *parent);

} // namespace SpellCheck
