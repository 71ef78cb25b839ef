#pragma once
// DBAdvMemo1, the SQL editor: a QScintilla editor bound to SQL_BEFEHL of the current statement.
// Every user change first asks the statement table for edit state and is dropped when refused.
// Undo depth is Scintilla's (unbounded): it cannot drop its oldest steps, and more undo loses nothing.

#include "FieldLink.h"
#include "TextMarks.h"

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QStringList>

#include <functional>

class QMenu;
class QTimer;
class UserPrompts;

class DBAdvMemo : public QsciScintilla, public FieldLink
{
    Q_OBJECT

public:
    // Marker numbers: 0..3 are the pictures of ImageList1, then the bookmark and the change marks.
    enum Markers { BookmarkMarker = 4, ChangedMarker = 5, SavedMarker = 6 };
    // The three values of a line's change mark.
    enum class ChangeMark { Unchanged, Changed, Saved };

    explicit DBAdvMemo(QWidget *parent = nullptr);
    ~DBAdvMemo() override;

    // --- binding (FieldLink) ---
    void setFieldLinkHost(FieldLinkHost *host) { m_host = host; }
    FieldLinkHost *fieldLinkHost() const { return m_host; }
    QString fieldName() const override;
    void reloadFromField(const QByteArray &stored) override;
    bool isModified() const override { return m_fieldModified; }
    QByteArray contentForPost() const override;

    // --- text as lines: every line the editor shows; an empty editor holds no line ---
    QStringList textLines() const;
    QString lineText(int line) const; // without its line break
    int caretLine() const;
    // Whole-text replacement without asking for edit state and without marking a change.
    void replaceWholeText(const QStringList &lines);
    // New: drops every line, caret to the start, view to the top.
    void clearAllText();
    // Open's load: BOM handling, line split, tabs to 4 blanks, marks unchanged, fold pass.
    // On failure *error holds the system's reason; selection and undo are cleared either way.
    bool loadFile(const QString &path, QString *error);
    // Removes characters 0..32 from the end of every line, in place (not a user change).
    void trimTrailingBlanks();
    // Every line whose mark says changed now says changed and saved.
    void markChangesSaved();
    ChangeMark changeMark(int line) const;

    // Moves the caret under the point (viewport pixels) and inserts the text there as a user change.
    bool insertTextAtPoint(const QString &text, const QPoint &point);

    // --- markers and bookmarks ---
    // Adds marker picture `picture` (0..3) on the line; nothing when the line has a marker.
    void addMarker(int line, int picture = 3);
    void removeAllMarkers();
    bool hasMarker(int line) const;
    // Line numbers that carry a marker, in order.
    QList<int> markerLines() const;
    void toggleBookmark(int line);
    bool hasBookmark(int line) const;

    // --- folding ---
    void setAutoCodeFolding();
    void foldPass();

    // --- font and completion ---
    // Sets the editor font; a missing family falls back to the system's fixed-pitch face.
    void setEditorFont(const QString &family, int pointSize);
    QFont editorFont() const { return m_font; }
    void setCompletionEntries(const QStringList &entries) { m_completionEntries = entries; }
    QStringList completionEntries() const { return m_completionEntries; }
    void showCompletionList();
    void setLexer(QsciLexer *lexer = nullptr) override;

    // Positions (bytes) of highlighted web/mail address ranges, for tests and tooltips.
    QList<QPair<int, int>> addressRanges() const { return m_marks.addressRanges(); }
    // Positions (bytes) of the marked characters that will be stored as "?".
    QList<QPair<int, int>> unstorableRanges() const { return m_marks.unstorableRanges(); }

    // Editor error boxes (a failed default load of a dropped file).
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }

    QMenu *createEditContextMenu(QWidget *parent);
    // Scintilla's own answers are "no" while the change guard holds the document read-only.
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    bool isReadOnly() const;

    static QString openErrorText(const QString &path, const QString &reason);

public Q_SLOTS:
    void cut() override;
    void paste() override;
    void undo() override;
    void redo() override;
    void removeSelectedText() override;
    void replaceSelectedText(const QString &text) override;
    void replace(const QString &replaceStr) override;
    void insert(const QString &text) override;
    void insertAt(const QString &text, int line, int index) override;
    // Whole-text replacement by code: never asks for edit state.
    void setText(const QString &text) override;

Q_SIGNALS:
    // Any key released while the editor has the focus (DBAdvMemo1KeyUp).
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // A file dropped from the desktop; clear *defaultHandling to keep the editor from loading it,
    // set *stop to skip the remaining dropped files.
    void fileDropped(const QString &path, bool *defaultHandling, bool *stop);
    // Something other than a text move inside the editor was dropped (DBAdvMemo1DragDrop).
    void dropped(QObject *source, const QPoint &point);
    // Characters the stored code page cannot hold (stored as "?") came into the text; each is
    // named once per loaded text.
    void unstorableCharactersEntered(const QStringList &characters);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;

private:
    friend class ProgrammaticEdit;
    friend class UserChange;
    // Asks the host for edit state before a user change; false means the change must not be made.
    bool beginUserChange();
    void endUserChange();
    // Runs `edit` as one user change when the host grants edit state; false when refused.
    bool asUserChange(const std::function<void()> &edit);
    void applySettings();
    void applyMarginLook();
    void defineMarkers();
    void onModifyAttempt();
    void onModified(int position, int type, int length, int linesAdded);
    void onCharAdded(int ch);
    // Corrects the word that ends at `wordEnd`; returns where the word ends now.
    long autoCorrectBefore(long wordEnd);
    void markLines(int first, int last);
    // Reports characters that the marks found to be unstorable and not named before.
    void nameUnstorable(const QStringList &characters);
    void clearChangeMarks();
    void applyFontToLexer();
    void armReadOnly(bool on);
    bool keyMayEdit(const QKeyEvent *e) const;
    // Plain Tab: corrects the word it ends, then moves on by smart tab or to the next tab stop.
    void insertTab();

    FieldLinkHost *m_host = nullptr;
    UserPrompts *m_prompts = nullptr;
    bool m_fieldModified = false;
    bool m_granted = false;          // a user change was allowed and is in progress
    bool m_askingInsideEdit = false; // requestEdit runs while Scintilla is half-way into a change
    bool m_hasPendingReload = false;
    QByteArray m_pendingReload;
    int m_programmaticDepth = 0;
    bool m_loading = false;
    bool m_startingDrag = false; // inside a mouse move, where a selection drag begins
    QFont m_font;
    QStringList m_completionEntries;
    QTimer *m_completionTimer = nullptr;
    TextMarks m_marks;
};

// Lifts the user-change guard for edits the program makes itself (loads, trimming, corrections).
class ProgrammaticEdit
{
public:
    explicit ProgrammaticEdit(DBAdvMemo *editor);
    ~ProgrammaticEdit();
    ProgrammaticEdit(const ProgrammaticEdit &) = delete;
    ProgrammaticEdit &operator=(const ProgrammaticEdit &) = delete;

private:
    DBAdvMemo *m_editor;
};

// One user change: asks the host for edit state when it opens (or lets Scintilla ask on its first
// edit) and ends the change when it closes. Inside a change already in progress it leaves the end
// to the outer one.
class UserChange
{
public:
    enum class Ask { Now, OnFirstEdit };
    explicit UserChange(DBAdvMemo *editor, Ask ask = Ask::Now);
    ~UserChange();
    UserChange(const UserChange &) = delete;
    UserChange &operator=(const UserChange &) = delete;

    // False when the host refused edit state: the change must not be made.
    bool allowed() const { return m_allowed; }

private:
    DBAdvMemo *m_editor;
    bool m_outer;
    bool m_allowed = true;
};
