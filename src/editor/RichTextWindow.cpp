/*
 * Runs the modal description editor: a rich text edit under a ruler, with tool bars, menus and a
 * status bar showing CAPS and NUM indicators. editDocument builds the window on the stack and
 * clones the caller's document into the editor through setDocumentContent. It then spins a local
 * event loop until closeEvent emits closed. Only if the user left by saving does it copy the
 * working copy back with copyContentInto. saveAndExit and closeEvent share m_saveOnExit and
 * m_leaving, which decide whether changes are taken and whether a question is asked. Key presses
 * in the editor pass through eventFilter, which keeps the lock indicators current.
 */
#include "RichTextWindow.h"

#include "EditorDialogs.h"
#include "RichTextDialogRunner.h"
#include "RichTextRuler.h"
#include "UserPrompts.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Adds to `target` every picture resource the content of `source` shows.
void copyPictures(const QTextDocument &source, QTextDocument *target)
{
    // Visits every fragment of every block; only fragments with an image format name a picture
    // resource.
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            // A picture the source cannot supply comes back as an invalid QVariant and is skipped,
            // so target keeps whatever it already has under that name.
            const QVariant picture = source.resource(QTextDocument::ImageResource, name);
            if (picture.isValid())
                target->addResource(QTextDocument::ImageResource, name, picture);
        }
    }
}

} // namespace

// A null `prompts` falls back to the runner's shared prompts, so every ask and error goes through
// m_prompts.
RichTextWindow::RichTextWindow(UserPrompts *prompts, QWidget *parent)
    : QMainWindow(parent)
    , m_prompts(prompts ? prompts : RichTextDialogRunner::prompts())
{
    setObjectName(QStringLiteral("RichTextWindow"));
    setWindowTitle(QStringLiteral("Edit Rich Text"));
    resize(820, 600);

    auto *central = new QWidget(this);
    m_editor = new QTextEdit(central);
    m_editor->setObjectName(QStringLiteral("RichEdit"));
    m_editor->setAcceptRichText(true);
    m_editor->setTabChangesFocus(false);
    m_ruler = new RichTextRuler(m_editor, central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_ruler);
    // Stretch factor 1 gives the editor all extra height; the ruler keeps its own.
    layout->addWidget(m_editor, 1);
    setCentralWidget(central);
    // The filter routes the editor's key presses to eventFilter for the lock indicators.
    m_editor->installEventFilter(this);

    // Tool bars come before menus because the view toggles in buildMenus take m_toolBar and
    // m_formatBar. formatChanged returns early until m_bold exists, so the explicit call below is
    // the first real sync.
    buildToolBars();
    buildMenus();
    buildStatusBar();
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &RichTextWindow::formatChanged);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &RichTextWindow::formatChanged);
    formatChanged();
}

RichTextWindow::~RichTextWindow() = default;

bool RichTextWindow::editDocument(QTextDocument *document, UserPrompts *prompts, QWidget *parent)
{
    // Application modality blocks the other windows while the local loop below stands in for a
    // dialog's exec.
    RichTextWindow window(prompts, parent);
    window.setWindowModality(Qt::ApplicationModal);
    window.setDocumentContent(*document);
    QEventLoop loop;
    connect(&window, &RichTextWindow::closed, &loop, &QEventLoop::quit);
    window.show();
    window.m_editor->setFocus();
    // Returns once closeEvent emits closed; the window still lives on the stack, so its decision
    // can be read.
    loop.exec(QEventLoop::DialogExec);
    if (!window.savedOnExit())
        return false;
    // Reached only on a save-exit; on any other way out the caller's document is never written.
    window.copyContentInto(document);
    return true;
}

void RichTextWindow::setDocumentContent(const QTextDocument &source)
{
    // The editor's child: it goes with the window (the editor drops its own first document itself).
    QTextDocument *copy = source.clone(m_editor);
    m_editor->setDocument(copy);
    // Starting unmodified means closeEvent asks its question only after an edit in this window.
    copy->setModified(false);
    // With no file name the print header stays empty until a load or save.
    m_fileName.clear();
    formatChanged();
    m_ruler->update();
}

void RichTextWindow::copyContentInto(QTextDocument *target) const
{
    const QTextDocument &source = *m_editor->document();
    copyPictures(source, target);
    // Selecting the whole target and inserting the fragment replaces all its content; the edit
    // block makes it one undo step.
    QTextCursor cursor(target);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertFragment(QTextDocumentFragment(&source));
    // The first paragraph is merged into the one it lands in: give it its own format back.
    QTextCursor first(target);
    // All block properties come from the source's first paragraph except the object index, which
    // keeps the list the inserted block was put into.
    QTextBlockFormat format = source.begin().blockFormat();
    format.setObjectIndex(target->begin().blockFormat().objectIndex()); // list membership as inserted
    first.setBlockFormat(format);
    cursor.endEditBlock();
}

bool RichTextWindow::ask(const QString &text)
{
    // Message boxes of the application show Qt's own buttons; this window has its own.
    if (!dynamic_cast<MessageBoxPrompts *>(m_prompts))
        return m_prompts->confirm(windowTitle(), text);
    // Only with MessageBoxPrompts does the window build its own box; any other prompts answer
    // through confirm.
    QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::NoButton, this);
    QPushButton *ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    QPushButton *cancel = box.addButton(QStringLiteral("Abbruch"), QMessageBox::RejectRole);
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.exec();
    // Escape and closing the box give the cancel button or none, so anything but OK is false.
    return box.clickedButton() == ok;
}

void RichTextWindow::saveAndExit()
{
    // m_leaving is set before close(), so closeEvent asks nothing and leaves m_saveOnExit true.
    m_saveOnExit = true;
    m_leaving = true;
    close();
}

void RichTextWindow::closeEvent(QCloseEvent *event)
{
    // "Abbruch" leaves without taking the changes; only OK carries them back.
    if (!m_leaving && m_editor->document()->isModified())
        m_saveOnExit = ask(QStringLiteral("Änderungen speichern?"));
    // Once set, a second close asks no second question.
    m_leaving = true;
    // The close is always accepted; emitting closed ends the loop in editDocument.
    event->accept();
    Q_EMIT closed();
}

void RichTextWindow::deleteSelection()
{
    // Without a selection nothing is asked and nothing changes.
    if (!m_editor->textCursor().hasSelection())
        return;
    if (ask(QStringLiteral("Löschen des markierten Textes?")))
        m_editor->textCursor().removeSelectedText();
}

void RichTextWindow::buildStatusBar()
{
    auto indicator = [this](const QString &text, const char *name) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        // Each label is at least its text width plus 12 pixels, so a greyed label keeps its size.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 12);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    m_caps = indicator(QStringLiteral("CAPS"), "LabelCaps");
    m_num = indicator(QStringLiteral("NUM"), "LabelNum");
    updateLockIndicators();
}

void RichTextWindow::updateLockIndicators()
{
    // An indicator is greyed out while its lock is off.
    m_caps->setEnabled(m_capsOn);
    m_num->setEnabled(m_numOn);
}

bool RichTextWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the editor update the state. A single cased character sets CAPS: it is
    // on when the letter's case disagrees with Shift. For example, 'A' without Shift is true !=
    // false, so on; 'a' with Shift is false != true, so also on; 'A' with Shift is off.
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        // The lock states are not readable here: they follow the lock keys and what they produce.
        if (key->key() == Qt::Key_CapsLock)
            m_capsOn = !m_capsOn;
        else if (key->key() == Qt::Key_NumLock)
            m_numOn = !m_numOn;
        else if (key->text().size() == 1 && key->text().at(0).isUpper() != key->text().at(0).isLower())
            m_capsOn = key->text().at(0).isUpper() != shift;
        else if (key->modifiers() & Qt::KeypadModifier) {
            // Keypad digits, comma and period mean NumLock is on. Keypad Home through PageDown
            // (the arrows included), Insert and Delete mean it is off.
            const int k = key->key();
            if ((k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Comma || k == Qt::Key_Period)
                m_numOn = true;
            else if ((k >= Qt::Key_Home && k <= Qt::Key_PageDown) || k == Qt::Key_Insert || k == Qt::Key_Delete)
                m_numOn = false;
        }
        updateLockIndicators();
    }
    // The event always goes on to the editor; the filter never consumes it.
    return QMainWindow::eventFilter(watched, event);
}

QPrinter *RichTextWindow::printer()
{
    // The printer is made on first use and kept, so page setup choices carry over to printing and
    // the preview.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setDocName(windowTitle());
    }
    return m_printer.get();
}
