#include "SpellCheck.h"

// Placeholders until spelling is built.
namespace SpellCheck {
void attach(QTextEdit *) {}
void check(QTextEdit *, UserPrompts *, QWidget *) {}
} // namespace SpellCheck
