#pragma once
// Qt's own texts (standard buttons, file dialogs, the edit menus of entry fields) in German, as
// every other text of the window.

class QCoreApplication;

namespace QtGermanTexts {

// Loads Qt's German translation into the application; false when it is not installed, and the
// texts stay English.
bool install(QCoreApplication *application);

} // namespace QtGermanTexts
