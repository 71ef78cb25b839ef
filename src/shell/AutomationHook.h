#pragma once
// A small remote control for process tests (environment OXNET_AUTOMATION=1): reads commands from
// standard input and answers on standard output, one line each.
//   type <text>   types the text into the SQL editor as key presses; answers "typed"
// When the window has shown and the drafts have been offered it prints "ready". Offered drafts
// are printed as "draft<TAB>label<TAB>SQL text in base64" and then discarded.

#include "DraftOfferDialog.h"

#include <QObject>

class QSocketNotifier;
class QWidget;

class AutomationHook : public QObject, public DraftOfferPrompt
{
    Q_OBJECT

public:
    // Null unless the environment asks for it.
    static AutomationHook *installIfRequested(QWidget *editor, QObject *parent);

    Choice choose(const QList<DraftOffer> &offers) override;
    void ready();

private:
    AutomationHook(QWidget *editor, QObject *parent);
    void readCommands();
    void type(const QString &text);
    static void say(const QByteArray &line);

    QWidget *m_editor;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
    bool m_printed = false;
};
