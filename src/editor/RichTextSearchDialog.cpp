/*
 * A find or replace box bound to one editor. forEditor reuses an existing dialog of the same
 * editor and mode among the owner's children, so repeated commands show one window. Weitersuchen,
 * Ersetzen and Alle ersetzen call findNext, replaceOne and replaceAll. These store the search in
 * the editor through RichTextSearch::remember and report a miss through the installed prompts.
 * Abbrechen only hides the dialog, so its texts and options remain for the next use.
 */
#include "RichTextSearchDialog.h"

#include "DialogControls.h"
#include "RichTextDialogRunner.h"
#include "UserPrompts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

RichTextSearchDialog::RichTextSearchDialog(QTextEdit *editor, Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_editor(editor)
    , m_mode(mode)
{
    // Only Replace mode creates the second line edit and the two replace buttons. setReplaceText,
    // replaceOne and replaceAll check m_with before using it.
    const bool replacing = mode == Mode::Replace;
    setObjectName(replacing ? QStringLiteral("RichTextReplaceDialog") : QStringLiteral("RichTextFindDialog"));
    setWindowTitle(replacing ? QStringLiteral("austauschen") : QStringLiteral("suchen"));

    auto *form = new QFormLayout;
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("EditSuchen"));
    form->addRow(QStringLiteral("Suchen nach:"), m_find);
    if (replacing) {
        m_with = new QLineEdit(this);
        m_with->setObjectName(QStringLiteral("EditErsetzen"));
        form->addRow(QStringLiteral("Ersetzen durch:"), m_with);
    }
    m_wholeWord = DialogControls::checkBox(QStringLiteral("Nur ganzes Wort"), "CheckGanzesWort", this);
    m_matchCase = DialogControls::checkBox(QStringLiteral("Groß-/Kleinschreibung beachten"), "CheckGrossKlein", this);
    form->addRow(m_wholeWord);
    form->addRow(m_matchCase);

    auto *buttons = new QVBoxLayout;
    auto *next = DialogControls::button(QStringLiteral("Weitersuchen"), "BtnWeitersuchen", this);
    // Default button, so Enter in either line edit runs Weitersuchen.
    next->setDefault(true);
    buttons->addWidget(next);
    connect(next, &QPushButton::clicked, this, &RichTextSearchDialog::findNext);
    if (replacing) {
        auto *one = DialogControls::button(QStringLiteral("Ersetzen"), "BtnErsetzen", this);
        auto *all = DialogControls::button(QStringLiteral("Alle ersetzen"), "BtnAlleErsetzen", this);
        buttons->addWidget(one);
        buttons->addWidget(all);
        connect(one, &QPushButton::clicked, this, &RichTextSearchDialog::replaceOne);
        connect(all, &QPushButton::clicked, this, &RichTextSearchDialog::replaceAll);
    }
    auto *cancel = DialogControls::button(QStringLiteral("Abbrechen"), "BtnAbbrechen", this);
    buttons->addWidget(cancel);
    buttons->addStretch();
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
}

RichTextSearchDialog *RichTextSearchDialog::forEditor(QTextEdit *editor, Mode mode, QWidget *parent)
{
    // Without a parent, the editor's window is both searched and made the owner, so the dialog is
    // deleted with that window.
    QWidget *owner = parent ? parent : editor->window();
    const auto open = owner->findChildren<RichTextSearchDialog *>();
    for (RichTextSearchDialog *dialog : open)
        if (dialog->editor() == editor && dialog->mode() == mode)
            return dialog;
    return new RichTextSearchDialog(editor, mode, owner);
}

void RichTextSearchDialog::setFindText(const QString &text)
{
    m_find->setText(text);
}

void RichTextSearchDialog::setReplaceText(const QString &text)
{
    if (m_with)
        m_with->setText(text);
}

RichTextSearch::Options RichTextSearchDialog::options() const
{
    // The braces follow the struct's field order: matchCase first, then wholeWord.
    return {m_matchCase->isChecked(), m_wholeWord->isChecked()};
}

void RichTextSearchDialog::notFound()
{
    RichTextDialogRunner::prompts()->showInformation(windowTitle(),
        QStringLiteral("Der Text \"%1\" wurde nicht gefunden.").arg(m_find->text()));
}

bool RichTextSearchDialog::findNext()
{
    // An empty search text does nothing and shows no message.
    if (!m_editor || m_find->text().isEmpty())
        return false;
    RichTextSearch::remember(m_editor, m_find->text(), options());
    if (RichTextSearch::findNext(m_editor, m_find->text(), options()))
        return true;
    notFound();
    return false;
}

bool RichTextSearchDialog::replaceOne()
{
    if (!m_editor || m_find->text().isEmpty())
        return false;
    // The selection is replaced only when it is exactly a hit. Otherwise the press just finds the
    // next hit, so the user sees a match before it changes.
    if (RichTextSearch::selectionIsHit(m_editor, m_find->text(), options())) {
        QTextCursor cursor = m_editor->textCursor();
        cursor.insertText(m_with ? m_with->text() : QString());
        // Setting the cursor left behind the inserted text makes findNext start after the
        // replacement rather than inside it.
        m_editor->setTextCursor(cursor); // the next search starts behind the replacement
    }
    // findNext also remembers the search and reports a miss when no further hit exists.
    return findNext();
}

int RichTextSearchDialog::replaceAll()
{
    if (!m_editor || m_find->text().isEmpty())
        return 0;
    RichTextSearch::remember(m_editor, m_find->text(), options());
    // Without m_with, the hits are replaced by an empty string.
    const int count = RichTextSearch::replaceAll(m_editor, m_find->text(), m_with ? m_with->text() : QString(), options());
    // The box appears only when nothing was replaced; a nonzero count is only returned.
    if (count == 0)
        notFound();
    return count;
}
