#pragma once
// EditorDialogs for tests: answers with the paths and printer settings it is given and records
// the filters it was shown.

#include "EditorDialogs.h"

#include <QPrinter>
#include <functional>

class FakeEditorDialogs : public EditorDialogs
{
public:
    QString openFileName(QWidget *, const QStringList &filters) override
    {
        openFilters = filters;
        ++openCalls;
        return openAnswer;
    }
    QString saveFileName(QWidget *, const QStringList &filters) override
    {
        saveFilters = filters;
        ++saveCalls;
        return saveAnswer;
    }
    bool setupPrinter(QPrinter *printer, QWidget *) override
    {
        ++printerCalls;
        if (configurePrinter)
            configurePrinter(printer);
        return printerAnswer;
    }

    QString openAnswer;
    QString saveAnswer;
    bool printerAnswer = true;
    std::function<void(QPrinter *)> configurePrinter;
    QStringList openFilters;
    QStringList saveFilters;
    int openCalls = 0;
    int saveCalls = 0;
    int printerCalls = 0;
};
