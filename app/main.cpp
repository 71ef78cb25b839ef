// Program entry: guard first, then the application, the main window and the event loop.
#include "AppFonts.h"
#include "FrmlMain.h"
#include "QtGermanTexts.h"
#include "Unit_Mutext.h"

#include <QApplication>
#include <QMetaObject>

int main(int argc, char *argv[])
{
    // The guard runs before the application object exists and may refuse this start.
    if (Unit_Mutext::initialization(argc, argv) == Unit_Mutext::Decision::Refuse)
        return Unit_Mutext::refuseStart(argc, argv);

    int exitCode = 0;
    {
        QApplication app(argc, argv);
        QtGermanTexts::install(&app);
        AppFonts::registerDesignedFaces();
        TForm1 form;
        if (!form.terminationRequested()) {
            form.show();
        } else {
            // Leave the loop as soon as it starts; exit() rather than quit(), which would close
            // the windows and so run the close sequence.
            QMetaObject::invokeMethod(
                &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        }
        exitCode = QApplication::exec();
    }
    Unit_Mutext::finalization();
    return exitCode;
}
