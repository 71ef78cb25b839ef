/*
 * Carries out the editor's toolbar commands by forwarding them to the DBAdvMemo editor, asking
 * EditorDialogs for file names and printer setup, and reporting failures through UserPrompts when
 * prompts are set. Open and save are each split into a dialog step and a path step, so openPath
 * and savePath also work without a dialog. The find and replace dialogs are made on first use,
 * parented to the editor's window, and reused afterwards; the QPointers become null if that window
 * deletes them first.
 */
#include "EditorCommands.h"

#include "DBAdvMemo.h"
#include "EditorDialogs.h"
#include "EditorPrinter.h"
#include "FindDialog.h"
#include "ReplaceDialog.h"
#include "TextFile.h"
#include "UserPrompts.h"

#include <QPrinter>

EditorCommands::EditorCommands(DBAdvMemo *editor, EditorDialogs *dialogs, UserPrompts *prompts, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_dialogs(dialogs)
    , m_prompts(prompts)
{
}

EditorCommands::~EditorCommands()
{
    // Deleting through data() does nothing when the QPointer is already null, for example when the
    // parent window destroyed the dialog first.
    delete m_find.data();
    delete m_replace.data();
}

QStringList EditorCommands::openFilters()
{
    // Each entry is a description followed by its Qt pattern in the last parentheses.
    return {QStringLiteral("SQL  ( *.sql ) (*.sql)"), QStringLiteral("All files (*.*) (*)")};
}

QStringList EditorCommands::saveFilters()
{
    return {QStringLiteral("HTML files (*.htm) (*.htm)"), QStringLiteral("Pascal files (*.pas) (*.pas)"),
            QStringLiteral("All files (*.*) (*)")};
}

FindDialog *EditorCommands::findDialog() const
{
    return m_find.data();
}

ReplaceDialog *EditorCommands::replaceDialog() const
{
    return m_replace.data();
}

QWidget *EditorCommands::dialogParent() const
{
    // Dialogs are parented to the top-level window rather than to the editor widget itself.
    return m_editor->window();
}

void EditorCommands::newText()
{
    m_editor->clearAllText();
}

void EditorCommands::open()
{
    const QString path = m_dialogs->openFileName(dialogParent(), openFilters());
    // An empty path means the user cancelled, so nothing is loaded.
    if (path.isEmpty())
        return;
    openPath(path);
}

bool EditorCommands::openPath(const QString &path)
{
    QString reason;
    // loadFile fills `reason` on failure. Without prompts the failure is silent, and only the
    // return value reports it.
    if (m_editor->loadFile(path, &reason))
        return true;
    if (m_prompts)
        m_prompts->showError(DBAdvMemo::openErrorText(path, reason));
    return false;
}

void EditorCommands::save()
{
    const QString path = m_dialogs->saveFileName(dialogParent(), saveFilters());
    if (path.isEmpty())
        return;
    savePath(path);
}

bool EditorCommands::savePath(const QString &path)
{
    // Runs before the write, whatever the write's outcome turns out to be.
    m_editor->trimTrailingBlanks();
    if (const Status written = TextFile::writeLines(path, m_editor->textLines()); !written) {
        if (m_prompts)
            m_prompts->showError(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(path, written.error()));
        return false;
    }
    // The editor is marked as saved only after the write succeeded.
    m_editor->markChangesSaved();
    return true;
}

void EditorCommands::cut()
{
    m_editor->cut();
}

void EditorCommands::copy()
{
    m_editor->copy();
}

void EditorCommands::paste()
{
    m_editor->paste();
}

void EditorCommands::undo()
{
    m_editor->undo();
}

void EditorCommands::redo()
{
    m_editor->redo();
}

void EditorCommands::showFind()
{
    if (!m_find) {
        // Created only once; later calls reuse the hidden dialog.
        m_find = new FindDialog(m_editor, m_prompts, dialogParent());
    }
    // show, raise and activateWindow together bring an already open dialog to the front and give
    // it the focus.
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void EditorCommands::showReplace()
{
    if (!m_replace) {
        m_replace = new ReplaceDialog(m_editor, m_prompts, dialogParent());
    }
    m_replace->show();
    m_replace->raise();
    m_replace->activateWindow();
}

void EditorCommands::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled printer setup prints nothing.
    if (!m_dialogs->setupPrinter(&printer, dialogParent()))
        return;
    QString error;
    // A printer that cannot be started is reported only when prompts are set.
    if (!EditorPrinter::print(&printer, m_editor->textLines(), m_editor->editorFont(), &error) && m_prompts)
        m_prompts->showError(error);
}

void EditorCommands::setAutoCodeFolding()
{
    m_editor->setAutoCodeFolding();
}

void EditorCommands::addMarker()
{
    // Uses marker 3 on the caret line, the same index the toolbar uses for this button's picture
    // from ImageList1.
    m_editor->addMarker(m_editor->caretLine(), 3);
}
