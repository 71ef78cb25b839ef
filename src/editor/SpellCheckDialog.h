#pragma once
// The spelling check of a rich-text editor: shows each misspelt word in its context with the
// dictionary's suggestions and lets the user replace it, skip it, ignore it everywhere or add it
// to the personal dictionary. Selects the word in the editor as it goes.

#include "SpellWalk.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QTextEdit;
class Speller;
class UserPrompts;

class SpellCheckDialog : public QDialog
{
    Q_OBJECT

public:
    SpellCheckDialog(QTextEdit *editor, Speller *speller, UserPrompts *prompts, QWidget *parent = nullptr);

    // Moves to the first misspelt word; false when the text has none (the dialog is not needed).
    bool start();
    QString currentWord() const { return m_walk.word(); }

    // The buttons' work: each moves on to the next word and accepts the dialog after the last one.
    void replaceWord();
    void skipWord();
    void ignoreWordEverywhere();
    void addWord();

private:
    void advance();
    void showCurrent();

    QTextEdit *m_editor;
    UserPrompts *m_prompts;
    SpellWalk m_walk;
    QTextBrowser *m_context;
    QLineEdit *m_replacement;
    QListWidget *m_suggestions;
    QPushButton *m_replace;
};
