#pragma once
// The prompt of the service access lock, `AdvInputTaskDialog1`: asks for the code of the day with a
// masked, upper-casing entry and can be left only through its two buttons OK and ABBRUCH.

#include "AccessLock.h"

#include <QDialog>

class QLineEdit;

class AccessLockDialog : public QDialog, public AccessCodePrompt
{
    Q_OBJECT

public:
    explicit AccessLockDialog(QWidget *parent = nullptr);

    // Shows the dialog modally; the button's number (100 or 101) and the entry's text.
    Answer ask() override;

    QLineEdit *entry() const { return m_entry; }

    // Only the two buttons end the dialog: Escape and the window manager's close do nothing.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *m_entry = nullptr;
};
