#pragma once
// Controls of the find and replace windows, made with the object names tests look them up by.

#include <QCheckBox>
#include <QPushButton>

namespace DialogControls {

inline QCheckBox *checkBox(const QString &text, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A button never turns default by taking the focus: the window itself decides what Return does.
inline QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace DialogControls
