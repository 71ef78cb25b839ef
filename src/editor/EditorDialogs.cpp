/*
 * Runs Qt's modal file and print dialogs for the editor commands and shows UserPrompts as message
 * boxes. Open and save share one helper that differs only in accept mode and file mode; a
 * cancelled file dialog yields an empty path.
 */
#include "EditorDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

QString runFileDialog(QWidget *parent, const QStringList &filters, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // Open accepts only an existing file; save accepts any name, including one for a new file.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // Skipped for an empty filter list, which has no entry to preselect.
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    // No default suffix: a name typed without extension is saved as typed.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString QtEditorDialogs::openFileName(QWidget *parent, const QStringList &filters)
{
    return runFileDialog(parent, filters, QFileDialog::AcceptOpen);
}

QString QtEditorDialogs::saveFileName(QWidget *parent, const QStringList &filters)
{
    return runFileDialog(parent, filters, QFileDialog::AcceptSave);
}

bool QtEditorDialogs::setupPrinter(QPrinter *printer, QWidget *parent)
{
    QPrintDialog dialog(printer, parent);
    // Offers printing to a file in the print dialog.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

void MessageBoxPrompts::showError(const QString &text)
{
    // Error boxes take the application name as their title.
    QMessageBox::critical(m_parent, QApplication::applicationName(), text);
}

void MessageBoxPrompts::showInformation(const QString &title, const QString &text)
{
    QMessageBox::information(m_parent, title, text, QMessageBox::Ok);
}

bool MessageBoxPrompts::confirm(const QString &title, const QString &text)
{
    // Only Ok returns true; Cancel or closing the box returns false.
    return QMessageBox::question(m_parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}
