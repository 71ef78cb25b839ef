/*
 * Builds the modal prompt for the code of the day: a question icon with a bold instruction, a
 * masked entry whose validator upper-cases what is typed, and the OK and ABBRUCH buttons, each
 * ending the dialog with its own result number. ask() runs the dialog and pairs that number with
 * the entry's text. reject() and closeEvent() absorb Escape and the close box, so only the two
 * buttons can return.
 */
#include "AccessLockDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Turns each typed letter into its upper-case form, one character for one, so the cursor stays put.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // The string is rewritten in place and Acceptable is returned for every input, so nothing
    // typed is refused, only changed.
    State validate(QString &input, int &) const override
    {
        for (QChar &c : input)
            c = c.toUpper();
        return Acceptable;
    }
};

} // namespace

AccessLockDialog::AccessLockDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AdvInputTaskDialog1"));
    setWindowTitle(QStringLiteral("Tagespasswort"));
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("QuestionIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto *instruction = new QLabel(QStringLiteral("Tagespasswort bitte"), this);
    instruction->setObjectName(QStringLiteral("Instruction"));
    QFont bold = instruction->font();
    bold.setBold(true);
    instruction->setFont(bold);

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("AccessCodeEdit"));
    m_entry->setEchoMode(QLineEdit::Password);
    // The validator is parented to the entry, so Qt deletes it together with the entry.
    m_entry->setValidator(new UpperCaseValidator(m_entry));
    // This preset text is selected by selectAll at the end of the constructor, so the first typed
    // character replaces it.
    m_entry->setText(QStringLiteral("???"));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    // OK is the default, so Return in the entry ends the dialog with ButtonOk; ABBRUCH is kept
    // from becoming the auto-default when it has focus.
    ok->setDefault(true);
    auto *abbruch = new QPushButton(QStringLiteral("ABBRUCH"), this);
    abbruch->setObjectName(QStringLiteral("ButtonABBRUCH"));
    abbruch->setAutoDefault(false);
    // done() ends exec() with the given code, and ask() passes that code on as the button number.
    connect(ok, &QPushButton::clicked, this, [this] { done(AccessLock::ButtonOk); });
    connect(abbruch, &QPushButton::clicked, this, [this] { done(AccessLock::ButtonAbbruch); });

    auto *head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(instruction, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(abbruch);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_entry);
    layout->addLayout(buttons);
    m_entry->setFocus();
    m_entry->selectAll();
}

AccessCodePrompt::Answer AccessLockDialog::ask()
{
    const int button = exec();
    // exec() returns the code given to done(); the entry is read after the dialog has closed and
    // still holds what was typed.
    return {button, m_entry->text()};
}

void AccessLockDialog::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open when the window manager asks to close it.
    event->ignore();
}
