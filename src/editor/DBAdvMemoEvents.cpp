// DBAdvMemo: keyboard, input method, drag and drop, context menu and clipboard formats.
// Each path that changes text runs as one UserChange: edit state is asked for first.
#include "DBAdvMemo.h"

#include "DragOrigin.h"
#include "UserPrompts.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

// Completion, clipboard and undo keys; true when the key was one of them.
bool handleCommandKey(DBAdvMemo *editor, QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (e->key() == Qt::Key_Space && (mods & Qt::ControlModifier)) {
        // Ctrl+Space opens the completion list; Ctrl+Shift+Space asks for a parameter hint (none defined).
        if (!(mods & Qt::ShiftModifier))
            editor->showCompletionList();
        return true;
    }
    if (e->matches(QKeySequence::Cut))
        editor->cut();
    else if (e->matches(QKeySequence::Paste))
        editor->paste();
    else if (e->matches(QKeySequence::Undo))
        editor->undo();
    else if (e->matches(QKeySequence::Redo) || (e->key() == Qt::Key_Y && mods == Qt::ControlModifier))
        editor->redo();
    else
        return false;
    return true;
}

// Smart tab: the column of the next word start on the nearest non-blank line above the caret;
// -1 when there is none.
int smartTabColumn(const DBAdvMemo *editor)
{
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    const int column = int(editor->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN,
                                                 editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
    for (int above = line - 1; above >= 0; --above) {
        const QString text = editor->lineText(above);
        if (text.trimmed().isEmpty())
            continue;
        for (int c = column + 1; c < text.size(); ++c) {
            if (!text.at(c).isSpace() && text.at(c - 1).isSpace())
                return c;
        }
        return -1;
    }
    return -1;
}

} // namespace

// --- events ------------------------------------------------------------------------------------

bool DBAdvMemo::keyMayEdit(const QKeyEvent *e) const
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab and Alt+Tab belong to the window and the desktop, never to the text.
        return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    default:
        break;
    }
    const QString text = e->text();
    return !text.isEmpty() && text.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

bool DBAdvMemo::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab indent and unindent. Scintilla would hand them to the window's focus chain
    // while the document is read-only, which it is between user changes.
    Q_UNUSED(next);
    return false;
}

void DBAdvMemo::insertTab()
{
    SendScintilla(SCI_BEGINUNDOACTION);
    // A Tab ends a word: correct it first, so the blanks after it line up.
    SendScintilla(SCI_SETEMPTYSELECTION, autoCorrectBefore(SendScintilla(SCI_GETCURRENTPOS)));
    const int target = smartTabColumn(this);
    if (target < 0) {
        SendScintilla(SCI_TAB);
    } else {
        // Smart tab: on to the next word start of the nearest non-blank line above.
        const int column = int(SendScintilla(SCI_GETCOLUMN, SendScintilla(SCI_GETCURRENTPOS)));
        const QByteArray blanks(target - column, ' ');
        SendScintilla(SCI_ADDTEXT, blanks.size(), blanks.constData());
    }
    SendScintilla(SCI_ENDUNDOACTION);
}

void DBAdvMemo::keyPressEvent(QKeyEvent *e)
{
    if (handleCommandKey(this, e)) {
        e->accept();
        return;
    }
    // Keys that do not edit may still start a change inside Scintilla (key bindings): the scope
    // ends whatever was granted while the key was handled.
    UserChange change(this, keyMayEdit(e) ? UserChange::Ask::Now : UserChange::Ask::OnFirstEdit);
    if (!change.allowed()) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier && !isListActive() && !hasSelectedText()) {
        insertTab();
        e->accept();
        return;
    }
    // A line break is an undo step of its own, so typing is undone line by line.
    const bool lineBreak = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !isListActive();
    if (lineBreak)
        SendScintilla(SCI_BEGINUNDOACTION);
    QsciScintilla::keyPressEvent(e);
    if (lineBreak)
        SendScintilla(SCI_ENDUNDOACTION);
}

void DBAdvMemo::keyReleaseEvent(QKeyEvent *e)
{
    QsciScintilla::keyReleaseEvent(e);
    Q_EMIT keyReleased(e->key(), e->modifiers());
}

void DBAdvMemo::inputMethodEvent(QInputMethodEvent *e)
{
    const bool edits = !e->commitString().isEmpty() || !e->preeditString().isEmpty();
    UserChange change(this, edits ? UserChange::Ask::Now : UserChange::Ask::OnFirstEdit);
    if (!change.allowed()) {
        e->accept();
        return;
    }
    QsciScintilla::inputMethodEvent(e);
}

void DBAdvMemo::dragEnterEvent(QDragEnterEvent *e)
{
    if (!e->mimeData()->hasUrls()) {
        ProgrammaticEdit showCaret(this); // lets Scintilla track the drop caret over a read-only document
        QsciScintilla::dragEnterEvent(e);
    }
    e->acceptProposedAction();
}

void DBAdvMemo::dragMoveEvent(QDragMoveEvent *e)
{
    if (!e->mimeData()->hasUrls()) {
        ProgrammaticEdit showCaret(this);
        QsciScintilla::dragMoveEvent(e);
    }
    e->acceptProposedAction();
}

void DBAdvMemo::dropEvent(QDropEvent *e)
{
    const QMimeData *mime = e->mimeData();
    if (mime->hasUrls()) {
        e->acceptProposedAction();
        const QList<QUrl> urls = mime->urls();
        for (const QUrl &url : urls) {
            if (!url.isLocalFile())
                continue;
            const QString path = url.toLocalFile();
            bool defaultHandling = true;
            bool stop = false;
            Q_EMIT fileDropped(path, &defaultHandling, &stop);
            if (stop)
                break;
            if (!defaultHandling)
                continue;
            QString reason;
            if (!loadFile(path, &reason)) {
                if (m_prompts)
                    m_prompts->showError(openErrorText(path, reason));
                break;
            }
        }
        return;
    }
    QObject *source = DragOrigin::source(e);
    if (source == this || source == viewport()) {
        // Moving or copying a selection inside the editor is a user change.
        if (!asUserChange([&] { QsciScintilla::dropEvent(e); }))
            e->ignore();
        return;
    }
    e->acceptProposedAction();
    Q_EMIT dropped(source, e->position().toPoint());
}

void DBAdvMemo::mouseMoveEvent(QMouseEvent *e)
{
    // Scintilla starts a selection drag from here; its data then names this editor as the origin.
    m_startingDrag = true;
    QsciScintilla::mouseMoveEvent(e);
    m_startingDrag = false;
}

void DBAdvMemo::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createEditContextMenu(this);
    menu->exec(e->globalPos());
    delete menu;
}

QMenu *DBAdvMemo::createEditContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const bool selection = hasSelectedText();
    menu->addAction(QStringLiteral("Undo"), this, &DBAdvMemo::undo)->setEnabled(isUndoAvailable());
    menu->addAction(QStringLiteral("Redo"), this, &DBAdvMemo::redo)->setEnabled(isRedoAvailable());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Copy"), this, &DBAdvMemo::copy)->setEnabled(selection);
    menu->addAction(QStringLiteral("Cut"), this, &DBAdvMemo::cut)->setEnabled(selection);
    menu->addAction(QStringLiteral("Paste"), this, &DBAdvMemo::paste)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu->addAction(QStringLiteral("Delete"), this, &DBAdvMemo::removeSelectedText)->setEnabled(selection);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Select All"), this, [this] { selectAll(true); });
    return menu;
}

// Only plain text goes to and comes from the clipboard and drags.
bool DBAdvMemo::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

QByteArray DBAdvMemo::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    rectangular = false;
    return source->text().toUtf8();
}

QMimeData *DBAdvMemo::toMimeData(const QByteArray &text, bool rectangular) const
{
    Q_UNUSED(rectangular);
    auto *mime = new QMimeData;
    mime->setText(QString::fromUtf8(text));
    if (m_startingDrag)
        DragOrigin::stamp(mime, const_cast<DBAdvMemo *>(this));
    return mime;
}
