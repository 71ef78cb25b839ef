/*
 * Runs plain-text find and replace on a DBAdvMemo through an EditorSearch bound to it. Unlike the
 * find dialog, it always searches forward from the end of the selection and has no wrap or
 * expression option. replaceOne replaces only when the current selection is itself a hit, then
 * moves on with findNext. That means Find Next followed by repeated Replace goes through the hits
 * one at a time. Each single replacement first goes through a UserChange check on the editor.
 */
#include "ReplaceDialog.h"

#include "DialogControls.h"
#include "UserPrompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using DialogControls::button;

ReplaceDialog::ReplaceDialog(DBAdvMemo *editor, UserPrompts *prompts, QWidget *parent)
    : QDialog(parent, Qt::Dialog)
    , m_editor(editor)
    , m_search(editor)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("AdvMemoFindReplaceDialog1"));
    setWindowTitle(QStringLiteral("Replace"));
    setModal(false);

    auto *findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("EditFindWhat"));
    findLabel->setBuddy(m_find);
    auto *withLabel = new QLabel(QStringLiteral("Re&place with:"), this);
    m_with = new QLineEdit(this);
    m_with->setObjectName(QStringLiteral("EditReplaceWith"));
    withLabel->setBuddy(m_with);
    m_wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_wholeWord->setObjectName(QStringLiteral("CbWholeWord"));
    m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("CbMatchCase"));

    auto *next = button(QStringLiteral("&Find Next"), "BtnFindNext", this);
    next->setDefault(true);
    auto *one = button(QStringLiteral("&Replace"), "BtnReplace", this);
    auto *all = button(QStringLiteral("Replace &All"), "BtnReplaceAll", this);
    auto *cancel = button(QStringLiteral("Cancel"), "BtnCancel", this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(withLabel, 1, 0);
    grid->addWidget(m_with, 1, 1);
    grid->addWidget(m_wholeWord, 2, 0, 1, 2);
    grid->addWidget(m_matchCase, 3, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {next, one, all, cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 5, 1);
    grid->setRowStretch(4, 1);

    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(one, &QPushButton::clicked, this, [this] { replaceOne(); });
    connect(all, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void ReplaceDialog::setFindText(const QString &text)
{
    m_find->setText(text);
}

void ReplaceDialog::setReplaceText(const QString &text)
{
    m_with->setText(text);
}

EditorSearch::Options ReplaceDialog::options() const
{
    // Expression is always false, so replacements match plain text only.
    return {m_matchCase->isChecked(), m_wholeWord->isChecked(), false};
}

void ReplaceDialog::notFound()
{
    if (m_prompts)
        m_prompts->showInformation(windowTitle(), QStringLiteral("Text Not Found!"));
}

bool ReplaceDialog::findNext()
{
    if (m_find->text().isEmpty())
        return false;
    // Starts at the selection's end, so the hit selected now is skipped and repeated clicks move
    // forward.
    const long from = m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    if (m_search.findAndSelect(m_find->text(), options(), true, from))
        return true;
    notFound();
    return false;
}

bool ReplaceDialog::replaceOne()
{
    if (m_find->text().isEmpty())
        return false;
    // The selection has to match the search text with the current options; any other selection is
    // left as it is and only the next hit is searched for.
    if (m_search.selectionIsHit(m_find->text(), options())) {
        UserChange change(m_editor);
        // When the change is not allowed, nothing is replaced and no next search is made.
        if (!change.allowed())
            return false;
        m_editor->replaceSelectedText(m_with->text());
    }
    return findNext();
}

int ReplaceDialog::replaceAll()
{
    const int count = m_search.replaceAllHits(m_find->text(), m_with->text(), options());
    // Only an exact 0 shows the not-found box; a negative count shows none and is returned as 0.
    if (count == 0)
        notFound();
    return qMax(count, 0);
}
