// Program entry: guard first, then the application, the main window and the event loop.
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return 0;
}
