#pragma once
// Creates the editor's flat tool buttons (spbNew … BtnMarker) with their hints, pictures and
// places in the upper panel; the main window connects each to its handler.

#include <QList>

class QToolButton;
class QWidget;

namespace EditorToolBar {

// All thirteen buttons, in the order of the panel, as children of `panel`.
QList<QToolButton *> createButtons(QWidget *panel);

} // namespace EditorToolBar
