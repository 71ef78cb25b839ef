/*
 * Builds a strip of ten tool buttons for the statement table, each taking its name, glyph and
 * tooltip from the kLooks row with the same index. The enabled states are worked out again from
 * the table's open flag, editing flag, position and record count after every state change,
 * current-record change and key reset, and after each button action. A click runs perform(), which
 * calls the matching table operation. Post is the exception: it is only signalled to the owner.
 */
#include "StatementNavigator.h"

#include "StatementTable.h"
#include "UserPrompts.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

struct ButtonLook
{
    const char *name;
    const char16_t *glyph;
    const char16_t *hint;
};

// The rows must stay in the order of the Button enum, because the loop indexes them by value and
// hands perform() Button(i).
const ButtonLook kLooks[StatementNavigator::ButtonCount] = {
    {"nbFirst", u"|\u25C0", u"Erster Datensatz"},
    {"nbPrior", u"\u25C0", u"Vorheriger Datensatz"},
    {"nbNext", u"\u25B6", u"Nächster Datensatz"},
    {"nbLast", u"\u25B6|", u"Letzter Datensatz"},
    {"nbInsert", u"+", u"Datensatz einfügen"},
    {"nbDelete", u"\u2212", u"Datensatz löschen"},
    {"nbEdit", u"\u25B2", u"Datensatz bearbeiten"},
    {"nbPost", u"\u2714", u"Datensatz speichern"},
    {"nbCancel", u"\u2716", u"Bearbeitung abbrechen"},
    {"nbRefresh", u"\u21BB", u"Daten aktualisieren"},
};

} // namespace

StatementNavigator::StatementNavigator(StatementTable *table, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("DBAdvGlowNavigator1"));
    // The run, the chooser and the save hand the focus here: the strip itself takes it.
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(kLooks[i].name));
        button->setText(QString::fromUtf16(kLooks[i].glyph));
        button->setToolTip(QString::fromUtf16(kLooks[i].hint));
        // The buttons never take the focus, so clicking one leaves the keyboard focus where it
        // was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setMinimumSize(34, 27);
        connect(button, &QToolButton::clicked, this, [this, i] { perform(Button(i)); });
        layout->addWidget(button);
        m_buttons[i] = button;
    }
    layout->addStretch(1);
    setStyleSheet(QStringLiteral(
        "QToolButton { color: navy; font-weight: bold; border: 1px solid #7DA5E0; border-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #CBE1FC); }"
        "QToolButton:hover { background: #FFE8A6; }"
        "QToolButton:disabled { color: #A0A0A0; border-color: #C8C8C8; background: #EEF2F8; }"
        "StatementNavigator:focus { border: 1px dotted navy; }"));

    connect(m_table, &StatementTable::stateChanged, this, &StatementNavigator::updateButtons);
    connect(m_table, &StatementTable::currentChanged, this, &StatementNavigator::updateButtons);
    connect(m_table, &StatementTable::keysReset, this, &StatementNavigator::updateButtons);
    updateButtons();
}

void StatementNavigator::updateButtons()
{
    if (!m_table)
        return;
    const bool open = m_table->isOpen();
    const bool editing = m_table->isEditing();
    const int position = m_table->currentIndex();
    const int count = m_table->recordCount();
    // With 5 records at position 4, canGoBack is true and canGoOn is false; position -1 disables
    // both directions.
    const bool canGoBack = open && position > 0;
    const bool canGoOn = open && position >= 0 && position < count - 1;
    m_buttons[First]->setEnabled(canGoBack);
    m_buttons[Prior]->setEnabled(canGoBack);
    m_buttons[Next]->setEnabled(canGoOn);
    m_buttons[Last]->setEnabled(canGoOn);
    m_buttons[Insert]->setEnabled(open);
    // On an empty table, Delete stays enabled while a new record is being inserted, so that
    // unsaved record can still be deleted.
    m_buttons[Delete]->setEnabled(open && (count > 0 || m_table->state() == StatementTable::State::Insert));
    m_buttons[Edit]->setEnabled(open && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(open && !editing);
}

// Goes through the button's own click, so a disabled button does nothing and an enabled one
// reaches perform() through clicked.
void StatementNavigator::click(Button which)
{
    if (m_buttons[which]->isEnabled())
        m_buttons[which]->click();
}

void StatementNavigator::perform(Button which)
{
    if (!m_table)
        return;
    // Post makes no table call here; the owner handles it through postClicked().
    if (which == Post) {
        Q_EMIT postClicked();
        return;
    }
    // Without prompts a delete runs unconfirmed; if the user declines, nothing happens.
    if (which == Delete && m_prompts
        && !m_prompts->confirm(QStringLiteral("Bestätigen"), QStringLiteral("Datensatz löschen?")))
        return;

    // A refused post has been reported by the table's post-error hook; anything else is shown here.
    bool postRefused = false;
    const auto refusal = connect(m_table, &StatementTable::postError, this, [&postRefused] { postRefused = true; });
    bool ok = true;
    switch (which) {
    case First: ok = m_table->first(); break;
    case Prior: ok = m_table->prior(); break;
    case Next: ok = m_table->next(); break;
    case Last: ok = m_table->last(); break;
    case Insert: ok = m_table->insert(); break;
    case Delete: ok = m_table->deleteRecord(); break;
    case Edit: ok = m_table->edit(); break;
    // cancel() reports no result, so ok stays true.
    case Cancel: m_table->cancel(); break;
    case Refresh: ok = m_table->refresh(); break;
    case Post:
    case ButtonCount: break;
    }
    disconnect(refusal);
    // An error is shown only when prompts are set and the failure was not a post refusal; the
    // buttons are refreshed either way.
    if (!ok && !postRefused && m_prompts)
        m_prompts->showError(m_table->lastError());
    updateButtons();
}
