#include "FrmlMain.h"

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
}

TForm1::~TForm1() = default;
