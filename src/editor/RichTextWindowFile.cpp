// The file and print commands of the "Edit Rich Text" window: new, load, save as (RTF or plain
// text), print, print preview and page setup.
#include "RichTextWindow.h"

#include "EditorDialogs.h"
#include "RichTextDialogRunner.h"
#include "RichTextPrinter.h"
#include "RtfTextDocument.h"
#include "TextFile.h"
#include "UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Loading also offers all files, because loadFile decides the format by content. Saving offers
// only the two formats saveFile can choose by suffix.
QStringList loadFilters()
{
    return {QStringLiteral("Rich Text Format (*.rtf)"), QStringLiteral("Textdateien (*.txt)"),
            QStringLiteral("Alle Dateien (*)")};
}

QStringList saveFilters()
{
    return {QStringLiteral("Rich Text Format (*.rtf)"), QStringLiteral("Textdateien (*.txt)")};
}

bool isPlainTextName(const QString &path)
{
    // The comparison ignores case: "notes.TXT" is plain text, while any other or missing suffix is
    // saved as RTF.
    return QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

} // namespace

void RichTextWindow::newDocument()
{
    // Clears the whole content as one undo step. Resetting the block and character formats keeps
    // the remaining empty paragraph free of the old list, indents and font.
    QTextCursor cursor(m_editor->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat()); // out of any list, no indents
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.endEditBlock();
    // Resets the typing format too, so new text does not take the old cursor format.
    m_editor->setCurrentCharFormat(QTextCharFormat());
    m_fileName.clear();
}

void RichTextWindow::load()
{
    const QString path = RichTextDialogRunner::fileDialogs()->openFileName(this, loadFilters());
    if (!path.isEmpty())
        loadFile(path);
}

bool RichTextWindow::loadFile(const QString &path)
{
    // On a read failure the editor content stays as it was and the native-style path is shown with
    // the error.
    const Result<QByteArray> bytes = TextFile::readBytes(path);
    if (!bytes) {
        m_prompts->showError(QStringLiteral("Die Datei %1 kann nicht geladen werden: %2")
                                 .arg(QDir::toNativeSeparators(path), bytes.error()));
        return false;
    }
    QTextDocument *document = m_editor->document();
    // RTF is recognised by content, not by suffix: after leading whitespace is trimmed, the bytes
    // must start with "{\rtf". Everything else is decoded as text.
    if (bytes->trimmed().startsWith("{\\rtf"))
        RtfTextDocument::load(document, *bytes);
    else
        // The file's last line break ends its last line; it opens no empty paragraph.
        document->setPlainText(TextFile::splitLines(TextFile::decode(*bytes)).join(QLatin1Char('\n')));
    document->setModified(true); // the description differs from what the window was opened with
    m_fileName = path;
    formatChanged();
    return true;
}

void RichTextWindow::saveAs()
{
    const QString path = RichTextDialogRunner::fileDialogs()->saveFileName(this, saveFilters());
    if (!path.isEmpty())
        saveFile(path);
}

bool RichTextWindow::saveFile(const QString &path)
{
    const QTextDocument &document = *m_editor->document();
    Status written;
    // The suffix alone picks the format, so a name without ".txt" is written as RTF.
    if (isPlainTextName(path)) {
        // Line breaks inside a paragraph are lines of their own in a text file.
        const QString text = document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
        written = TextFile::writeLines(path, TextFile::splitLines(text));
    } else {
        written = TextFile::writeBytes(path, RtfTextDocument::save(document));
    }
    if (!written) {
        m_prompts->showError(QStringLiteral("Die Datei %1 kann nicht gespeichert werden: %2")
                                 .arg(QDir::toNativeSeparators(path), written.error()));
        return false;
    }
    // Only a successful save records the name that later becomes the print header.
    m_fileName = path;
    return true;
}

QString RichTextWindow::printHeader() const
{
    // Only the file name goes into the header, without the directory.
    return m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).fileName();
}

void RichTextWindow::printDocument()
{
    // A declined printer setup prints nothing.
    if (!RichTextDialogRunner::fileDialogs()->setupPrinter(printer(), this))
        return;
    QString error;
    // A result of 0 counts as failure and shows the error text the printer filled in.
    if (RichTextPrinter::print(*m_editor->document(), printer(), printHeader(), &error) == 0)
        m_prompts->showError(error);
}

void RichTextWindow::printPreview()
{
    // Each paint request renders the editor's current document onto the preview's target with the
    // same header as printing.
    QPrintPreviewDialog preview(printer(), this);
    preview.setObjectName(QStringLiteral("PrintPreviewDialog"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) {
        RichTextPrinter::print(*m_editor->document(), target, printHeader());
    });
    RichTextDialogRunner::exec(&preview);
}

void RichTextWindow::pageSetup()
{
    QPageSetupDialog dialog(printer(), this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    RichTextDialogRunner::exec(&dialog);
}
