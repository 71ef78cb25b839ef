/*
 * A dialog that drives a spelling walk over the editor's document. start finds the first
 * misspelling, and each button acts on the current word through m_walk before advance moves on.
 * When the walk has no next word, the dialog accepts itself; Cancel rejects it. showCurrent
 * selects the word in the editor and fills the context, replacement and suggestion widgets.
 */
#include "SpellCheckDialog.h"

#include "UserPrompts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Buttons are not auto-default, so Enter triggers only the explicit default, Replace.
    button->setAutoDefault(false);
    return button;
}

} // namespace

SpellCheckDialog::SpellCheckDialog(QTextEdit *editor, Speller *speller, UserPrompts *prompts, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_prompts(prompts), m_walk(editor->document(), speller)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    setWindowTitle(QStringLiteral("Rechtschreibprüfung"));

    m_context = new QTextBrowser(this);
    m_context->setObjectName(QStringLiteral("Kontext"));
    m_context->setMaximumHeight(90);
    m_replacement = new QLineEdit(this);
    m_replacement->setObjectName(QStringLiteral("Ersetzen_durch"));
    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(QStringLiteral("Vorschlaege"));

    m_replace = makeButton(QStringLiteral("Ersetzen"), QStringLiteral("BtnErsetzen"), this);
    m_replace->setDefault(true);
    QPushButton *skip = makeButton(QStringLiteral("Ignorieren"), QStringLiteral("BtnIgnorieren"), this);
    QPushButton *ignoreAll = makeButton(QStringLiteral("Alle ignorieren"), QStringLiteral("BtnAlleIgnorieren"), this);
    QPushButton *add = makeButton(QStringLiteral("Hinzufügen"), QStringLiteral("BtnHinzufuegen"), this);
    QPushButton *cancel = makeButton(QStringLiteral("Abbruch"), QStringLiteral("BtnAbbruch"), this);
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // A read-only editor can be checked but not changed.
    m_replace->setEnabled(!editor->isReadOnly());

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Nicht im Wörterbuch:"), this), 0, 0);
    grid->addWidget(m_context, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Ändern in:"), this), 2, 0);
    grid->addWidget(m_replacement, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Vorschläge:"), this), 4, 0);
    grid->addWidget(m_suggestions, 5, 0);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_replace, skip, ignoreAll, add})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 1, 1, 5, 1);
    resize(520, 340);

    // Picking a suggestion copies it into the replacement field.
    connect(m_suggestions, &QListWidget::currentTextChanged, m_replacement, &QLineEdit::setText);
    // A double-click on a suggestion replaces the word at once.
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, &SpellCheckDialog::replaceWord);
    connect(m_replace, &QPushButton::clicked, this, &SpellCheckDialog::replaceWord);
    connect(skip, &QPushButton::clicked, this, &SpellCheckDialog::skipWord);
    connect(ignoreAll, &QPushButton::clicked, this, &SpellCheckDialog::ignoreWordEverywhere);
    connect(add, &QPushButton::clicked, this, &SpellCheckDialog::addWord);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool SpellCheckDialog::start()
{
    // False when the document has no misspelling; check then skips the modal loop.
    if (!m_walk.next())
        return false;
    showCurrent();
    return true;
}

void SpellCheckDialog::replaceWord()
{
    const QString with = m_replacement->text();
    // A read-only editor, an empty field or an unchanged word makes Replace act like Ignore.
    if (!m_editor->isReadOnly() && !with.isEmpty() && with != m_walk.word())
        m_walk.replace(with);
    advance();
}

void SpellCheckDialog::skipWord()
{
    advance();
}

void SpellCheckDialog::ignoreWordEverywhere()
{
    m_walk.ignoreAll();
    advance();
}

void SpellCheckDialog::addWord()
{
    const Status added = m_walk.addToPersonal();
    // A failed add shows the Status error, but the walk still moves on.
    if (!added)
        m_prompts->showError(added.error());
    advance();
}

void SpellCheckDialog::advance()
{
    // Reaching the end accepts the dialog, which check counts as a completed check.
    if (m_walk.next())
        showCurrent();
    else
        accept();
}

void SpellCheckDialog::showCurrent()
{
    // The editor takes the walk's current cursor and scrolls to it.
    m_editor->setTextCursor(m_walk.current());
    m_editor->ensureCursorVisible();

    int wordStart = 0;
    const QString context = m_walk.context(&wordStart);
    const QString word = m_walk.word();
    // wordStart is the word's offset in the context; the text around the word is escaped and the
    // word is shown bold and red. Example: context "ein Tset hier" with wordStart 4 gives "ein " +
    // bold "Tset" + " hier".
    m_context->setHtml(context.left(wordStart).toHtmlEscaped()
                       + QStringLiteral("<b><font color=\"#c00000\">") + word.toHtmlEscaped()
                       + QStringLiteral("</font></b>") + context.mid(wordStart + word.size()).toHtmlEscaped());

    const QStringList suggestions = m_walk.suggestions();
    m_suggestions->clear();
    m_suggestions->addItems(suggestions);
    // Without suggestions the field shows the word itself, so Replace with no edit changes
    // nothing.
    m_replacement->setText(suggestions.value(0, word));
    // Selecting row 0 also fires currentTextChanged, which writes the same first suggestion into
    // the field.
    if (!suggestions.isEmpty())
        m_suggestions->setCurrentRow(0);
}
