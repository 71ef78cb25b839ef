#pragma once
// The find and the replace window of the description editor: modeless, searching its editor
// downwards from the cursor; a miss says so in an information box.

#include "RichTextSearch.h"

#include <QDialog>
#include <QPointer>
#include <QTextEdit>

class QCheckBox;
class QLineEdit;

class RichTextSearchDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Find, Replace };

    RichTextSearchDialog(QTextEdit *editor, Mode mode, QWidget *parent = nullptr);

    // The open window of this kind for `editor` under `parent`, made when there is none yet.
    static RichTextSearchDialog *forEditor(QTextEdit *editor, Mode mode, QWidget *parent);

    QTextEdit *editor() const { return m_editor; }
    Mode mode() const { return m_mode; }

    void setFindText(const QString &text);
    void setReplaceText(const QString &text);

    bool findNext();
    // Replaces the selected hit (when the selection is one) and finds the next.
    bool replaceOne();
    int replaceAll();

private:
    RichTextSearch::Options options() const;
    void notFound();

    QPointer<QTextEdit> m_editor;
    Mode m_mode;
    QLineEdit *m_find;
    QLineEdit *m_with = nullptr;
    QCheckBox *m_wholeWord;
    QCheckBox *m_matchCase;
};
