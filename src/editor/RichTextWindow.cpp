#include "RichTextWindow.h"

// Placeholder until the window is built.
RichTextWindow::RichTextWindow(UserPrompts *, QWidget *parent) : QMainWindow(parent) {}
RichTextWindow::~RichTextWindow() = default;
bool RichTextWindow::editDocument(QTextDocument *, UserPrompts *, QWidget *) { return false; }
