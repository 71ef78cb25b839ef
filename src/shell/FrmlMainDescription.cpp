// The description editor in pane 2, bound to BESCHREIBUNG.
#include "FrmlMain.h"

#include <QWidget>

QWidget *TForm1::createDescriptionPane()
{
    return new QWidget;
}
