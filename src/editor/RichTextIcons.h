#pragma once
// The small pictures of the "Edit Rich Text" tool bars, drawn by the program itself.

#include <QIcon>

class QStyle;

namespace RichTextIcons {

// Known names: new, open, save, print, preview, find, cut, copy, paste, undo, redo, bold, italic,
// underline, color, highlight, left, center, right, justify, indent, numbering.
QIcon icon(const QString &name, const QStyle *style);

} // namespace RichTextIcons
