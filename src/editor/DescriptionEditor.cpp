/*
 * A rich-text editor for a stored field value that asks its host for permission before user edits
 * change the document. Loads and saves pass through RtfTextDocument as byte arrays, and m_shown
 * keeps the last loaded bytes so a refused edit can be rolled back. Keys, typed input, pastes,
 * drops and whole-text replacements open a DescriptionUserChange guard. The guard asks once and
 * raises m_grantDepth, so nested steps and the modification signal they cause pass without asking
 * again. Changes made without a guard are checked afterwards in onDocumentModified, and a reload
 * arriving during that question is held in m_pendingReload.
 */
#include "DescriptionEditor.h"

#include "RichTextWindow.h"
#include "RtfTextDocument.h"
#include "SpellCheck.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <memory>
#include <utility>

DescriptionEditor::DescriptionEditor(QWidget *parent)
    : QTextEdit(parent)
{
    applySettings();
    // The modification signal drives the after-the-fact permission check in onDocumentModified.
    connect(document(), &QTextDocument::modificationChanged, this, &DescriptionEditor::onDocumentModified);
    SpellCheck::attach(this);
}

DescriptionEditor::~DescriptionEditor()
{
    // The document outlives this part of the object: its last signals must not reach the table.
    disconnect(document(), nullptr, this, nullptr);
    // m_host is cleared so nothing later in teardown can ask it for an edit.
    m_host = nullptr;
}

void DescriptionEditor::applySettings()
{
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(16);
    setFont(arial);
    document()->setDefaultFont(arial);
    document()->setDocumentMargin(10);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Web addresses stay plain text: no auto-formatting, and no link following by mouse.
    setAutoFormatting(QTextEdit::AutoNone);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setAcceptRichText(true);
    setTabChangesFocus(false);
    // The selection stays visible while another control has the focus.
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    setPalette(p);
}

// --- binding -------------------------------------------------------------------------------

QString DescriptionEditor::fieldName() const
{
    return QStringLiteral("BESCHREIBUNG");
}

void DescriptionEditor::reloadFromField(const QByteArray &stored)
{
    if (m_asking) {
        // The document is in the middle of an edit signal: replacing it now would pull the text
        // from under the command that is changing it.
        m_pendingReload = stored;
        m_hasPendingReload = true;
        return;
    }
    load(stored);
}

void DescriptionEditor::load(const QByteArray &stored)
{
    // Any pending reload is dropped because this load supersedes it.
    m_hasPendingReload = false;
    m_pendingReload.clear();
    m_shown = stored;
    m_loading = true;
    QTextDocument *doc = document();
    doc->setUndoRedoEnabled(false); // a load is no step the user can undo
    RtfTextDocument::load(doc, stored);
    doc->setUndoRedoEnabled(true);
    // The document is marked unmodified, so the next edit fires modificationChanged(true) again
    // and is checked.
    doc->setModified(false);
    m_loading = false;
    m_modified = false;
    // The caret and both scroll bars return to the start.
    setTextCursor(QTextCursor(doc));
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

QByteArray DescriptionEditor::contentForPost() const
{
    return RtfTextDocument::save(*document());
}

bool DescriptionEditor::replaceWithPlainText(const QString &text)
{
    return asUserChange([&] {
        QString lines = text;
        // "\r\n" is replaced before a lone "\r", so "a\r\nb\rc" gives three lines, not four. The
        // call returns false when the change is refused.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(u'\r', u'\n');
        document()->setPlainText(lines); // drops every earlier format, pictures and lists
        m_modified = true;
        setTextCursor(QTextCursor(document()));
    });
}

// --- the change guard ----------------------------------------------------------------------

DescriptionUserChange::DescriptionUserChange(DescriptionEditor *editor)
    : m_editor(editor)
    , m_allowed(editor->beginUserChange())
{
    // beginUserChange is called once in the initializer, and the depth is raised and later lowered
    // only when it was granted, so the count stays balanced.
    if (m_allowed)
        ++m_editor->m_grantDepth;
}

DescriptionUserChange::~DescriptionUserChange()
{
    if (m_allowed)
        --m_editor->m_grantDepth;
}

bool DescriptionEditor::beginUserChange()
{
    // Inside a granted change no new request is made, and without a host every change is allowed.
    if (m_grantDepth > 0)
        return true;
    return !m_host || m_host->requestEdit();
}

bool DescriptionEditor::asUserChange(const std::function<void()> &edit)
{
    DescriptionUserChange change(this);
    if (!change.allowed())
        return false;
    edit();
    return true;
}

void DescriptionEditor::onDocumentModified(bool modified)
{
    // Only the switch to modified matters, and changes made by a load are ignored.
    if (!modified || m_loading)
        return;
    // A change inside a guard, or one made after the document already counts as modified, was
    // granted earlier.
    if (m_grantDepth > 0 || m_modified) {
        m_modified = true;
        return;
    }
    // m_asking makes reloadFromField park its bytes while the host is being asked.
    m_asking = true;
    bool allowed = !m_host || m_host->requestEdit();
    m_asking = false;
    // The bytes to restore are the record that arrived during the question if there is one, else
    // the last loaded bytes.
    const QByteArray restore = m_hasPendingReload ? m_pendingReload : m_shown;
    if (m_hasPendingReload) {
        // The table started another record while asking: show that one, this edit is dropped.
        allowed = false;
    }
    if (allowed) {
        m_modified = true;
        return;
    }
    m_hasPendingReload = true;
    m_pendingReload = restore;
    // The reload waits until the current edit command has returned. If another load has run in the
    // meantime, it cleared the flag and nothing happens.
    QTimer::singleShot(0, this, [this] {
        if (m_hasPendingReload)
            load(std::exchange(m_pendingReload, QByteArray()));
    });
}

// --- user input ----------------------------------------------------------------------------

bool DescriptionEditor::keyMayEdit(const QKeyEvent *e) const
{
    // Decides whether a key could change the text, so only such keys ask for permission while
    // navigation and copying pass straight through.
    if (isReadOnly())
        return false;
    // Cut, paste, undo and redo count only when they would act. For example, Cut with no selection
    // asks nothing.
    if (e->matches(QKeySequence::Cut))
        return textCursor().hasSelection();
    if (e->matches(QKeySequence::Paste))
        return canPaste();
    if (e->matches(QKeySequence::Undo))
        return document()->isUndoAvailable();
    if (e->matches(QKeySequence::Redo))
        return document()->isRedoAvailable();
    for (QKeySequence::StandardKey key :
         {QKeySequence::Delete, QKeySequence::Backspace, QKeySequence::DeleteEndOfWord,
          QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
          QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator}) {
        if (e->matches(key))
            return true;
    }
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Tab:
        // Tab counts only when it does not move the focus and Ctrl is not held.
        return !tabChangesFocus() && !(e->modifiers() & Qt::ControlModifier);
    default:
        break;
    }
    const QString text = e->text();
    // Text keys must produce a printable character or a tab.
    if (text.isEmpty() || !(text.at(0).isPrint() || text.at(0) == u'\t'))
        return false;
    // Ctrl with a letter is a command; Ctrl+Alt is how some keyboards type characters.
    const Qt::KeyboardModifiers commandKeys = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl alone or Meta alone marks a command, while Ctrl+Alt, Alt alone or no modifier types.
    // For example, Ctrl+A does not count, but Ctrl+Alt with a letter does.
    return commandKeys != Qt::ControlModifier && commandKeys != Qt::MetaModifier;
}

void DescriptionEditor::keyPressEvent(QKeyEvent *e)
{
    if (!keyMayEdit(e)) {
        QTextEdit::keyPressEvent(e);
        return;
    }
    DescriptionUserChange change(this);
    if (!change.allowed()) {
        e->accept(); // refused: the key changes nothing
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void DescriptionEditor::inputMethodEvent(QInputMethodEvent *e)
{
    // Input-method events that carry no text pass through without asking.
    if (e->commitString().isEmpty() && e->preeditString().isEmpty()) {
        QTextEdit::inputMethodEvent(e);
        return;
    }
    DescriptionUserChange change(this);
    if (!change.allowed()) {
        e->accept();
        return;
    }
    QTextEdit::inputMethodEvent(e);
}

void DescriptionEditor::insertFromMimeData(const QMimeData *source)
{
    // A refused paste inserts nothing. During a drop the guard is already held, so this does not
    // ask a second time.
    asUserChange([&] { QTextEdit::insertFromMimeData(source); });
}

void DescriptionEditor::dropEvent(QDropEvent *e)
{
    // Drops the editor cannot take are passed on without asking.
    if (!canInsertFromMimeData(e->mimeData())) {
        QTextEdit::dropEvent(e);
        return;
    }
    // A move inside the editor removes the dragged text too: one change, asked once.
    DescriptionUserChange change(this);
    if (!change.allowed()) {
        // ignore() reports the drop as not accepted, so nothing is inserted.
        e->ignore();
        return;
    }
    QTextEdit::dropEvent(e);
}

void DescriptionEditor::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu is owned here and deleted when exec returns.
    const std::unique_ptr<QMenu> menu(createDescriptionMenu(this));
    menu->exec(e->globalPos());
}

// --- view and editor window ----------------------------------------------------------------

bool DescriptionEditor::showsFormattingMarks() const
{
    // Only the tabs-and-spaces flag is tested; setShowFormattingMarks sets it together with the
    // line and paragraph separator flag.
    return document()->defaultTextOption().flags().testFlag(QTextOption::ShowTabsAndSpaces);
}

void DescriptionEditor::setShowFormattingMarks(bool on)
{
    QTextOption option = document()->defaultTextOption();
    const QTextOption::Flags marks = QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
    option.setFlags(on ? option.flags() | marks : option.flags() & ~marks);
    document()->setDefaultTextOption(option);
}

bool DescriptionEditor::openEditorWindow()
{
    // The window edits a clone. m_editorWindow, when set, takes the place of RichTextWindow, and
    // the result comes back only when the window accepts and the change is granted.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    const bool takeBack = m_editorWindow ? m_editorWindow(copy.get())
                                         : RichTextWindow::editDocument(copy.get(), m_prompts, this);
    if (!takeBack)
        return false;
    return asUserChange([&] {
        // The clone's content is copied in through the RtfTextDocument model, so this editor keeps
        // its own document object.
        RtfTextDocument::fill(document(), RtfTextDocument::toModel(*copy));
        m_modified = true;
        setTextCursor(QTextCursor(document()));
    });
}
