#pragma once
// The modal dialogs the editor commands need (open, save, printer setup) behind an interface,
// so tests answer them with a fake; plus the real implementations with Qt's dialogs and boxes.

#include "UserPrompts.h"

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

class EditorDialogs
{
public:
    virtual ~EditorDialogs() = default;

    // OpenDialog1: the chosen file, or an empty string when the user cancels.
    // `filters` are Qt name filters; the first one is preselected.
    virtual QString openFileName(QWidget *parent, const QStringList &filters) = 0;
    // SaveDialog1: as above; a name typed without extension gets none added.
    virtual QString saveFileName(QWidget *parent, const QStringList &filters) = 0;
    // PrinterSetupDialog1: configures `printer`; false when the user cancels.
    virtual bool setupPrinter(QPrinter *printer, QWidget *parent) = 0;
};

// The dialogs as the user sees them: QFileDialog and QPrintDialog.
class QtEditorDialogs : public EditorDialogs
{
public:
    QString openFileName(QWidget *parent, const QStringList &filters) override;
    QString saveFileName(QWidget *parent, const QStringList &filters) override;
    bool setupPrinter(QPrinter *printer, QWidget *parent) override;
};

// UserPrompts shown as message boxes over a parent window.
class MessageBoxPrompts : public UserPrompts
{
public:
    explicit MessageBoxPrompts(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }
    void showError(const QString &text) override;
    void showInformation(const QString &title, const QString &text) override;
    bool confirm(const QString &title, const QString &text) override;

private:
    QWidget *m_parent;
};
