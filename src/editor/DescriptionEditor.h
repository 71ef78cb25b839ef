#pragma once
// wwDBRichEdit1, the description editor: a rich-text editor bound to BESCHREIBUNG of the current
// statement. It shows RTF (or plain text) from the field, stores RTF, and every user change first
// asks the statement table for edit state and is not made when that is refused.

#include "FieldLink.h"

#include <QByteArray>
#include <QTextEdit>

#include <functional>
#include <utility>

class QMenu;
class UserPrompts;

class DescriptionEditor : public QTextEdit, public FieldLink
{
    Q_OBJECT

public:
    explicit DescriptionEditor(QWidget *parent = nullptr);
    ~DescriptionEditor() override;

    // --- binding (FieldLink) ---
    void setFieldLinkHost(FieldLinkHost *host) { m_host = host; }
    FieldLinkHost *fieldLinkHost() const { return m_host; }
    QString fieldName() const override;
    void reloadFromField(const QByteArray &stored) override;
    bool isModified() const override { return m_modified; }
    QByteArray contentForPost() const override;

    // Replaces the whole content with plain text (one paragraph per line) as a user change;
    // false when edit state was refused and nothing changed.
    bool replaceWithPlainText(const QString &text);

    // Boxes of the editor window and the spelling check.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    UserPrompts *prompts() const { return m_prompts; }

    // The context menu with its entries enabled for the current selection and cursor.
    QMenu *createDescriptionMenu(QWidget *parent);

    // "Ansicht": tabs, blanks and paragraph ends shown as marks.
    bool showsFormattingMarks() const;
    void setShowFormattingMarks(bool on);

    // "Editor aufrufen": edits a copy in the "Edit Rich Text" window; a copy taken back there
    // replaces the content as a user change. False when nothing changed.
    bool openEditorWindow();
    // Stands in for the window (tests): edits the copy, true when it is to be taken back.
    using EditorWindow = std::function<bool(QTextDocument *copy)>;
    void setEditorWindow(EditorWindow window) { m_editorWindow = std::move(window); }

    // Runs `edit` as one user change when the host grants edit state; false when refused.
    bool asUserChange(const std::function<void()> &edit);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    friend class DescriptionUserChange;
    void applySettings();
    bool keyMayEdit(const QKeyEvent *e) const;
    // Asks the host for edit state unless a change is already granted or pending.
    bool beginUserChange();
    // A document edit that came in without asking first (a command that changed the text on its
    // own): asks now and takes the edit back when refused.
    void onDocumentModified(bool modified);
    void load(const QByteArray &stored);

    FieldLinkHost *m_host = nullptr;
    UserPrompts *m_prompts = nullptr;
    QByteArray m_shown;          // the field's bytes last loaded
    bool m_modified = false;     // holds a user change for the next post
    int m_grantDepth = 0;        // inside a user change the host granted
    bool m_loading = false;
    bool m_asking = false;       // requestEdit runs inside a document signal
    bool m_hasPendingReload = false;
    QByteArray m_pendingReload;
    EditorWindow m_editorWindow;
};

// One user change on the description editor: asks the host for edit state when it opens.
class DescriptionUserChange
{
public:
    explicit DescriptionUserChange(DescriptionEditor *editor);
    ~DescriptionUserChange();
    DescriptionUserChange(const DescriptionUserChange &) = delete;
    DescriptionUserChange &operator=(const DescriptionUserChange &) = delete;

    bool allowed() const { return m_allowed; }

private:
    DescriptionEditor *m_editor;
    bool m_allowed;
};
