#pragma once
// The modal questions and boxes the logic needs, without any widget: the window layer shows
// them as dialogs, tests replace them with a recorder that answers as told.

#include <QString>

class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // The application's standard error box with the error's text.
    virtual void showError(const QString &text) = 0;
    // An information box with an OK button.
    virtual void showInformation(const QString &title, const QString &text) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool confirm(const QString &title, const QString &text) = 0;
};
