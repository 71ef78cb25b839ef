#include "LabelField.h"

#include <QKeyEvent>
#include <QLineEdit>

const QString LabelField::kPrompt = QStringLiteral("Geben Sie hier eine Bezeichnung für den SQL - Befehl ein");

LabelField::LabelField(QLineEdit *edit)
    : QObject(edit)
    , m_edit(edit)
{
    edit->setPlaceholderText(kPrompt);
    keepPromptGrey();
    edit->installEventFilter(this);
    // QLineEdit's own length limit would also cut labels that code shows, so only typing is held.
    connect(edit, &QLineEdit::textEdited, this, &LabelField::limitTyped);
}

LabelField *LabelField::install(QLineEdit *edit)
{
    return new LabelField(edit);
}

bool LabelField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyRelease:
        Q_EMIT keyReleased(static_cast<QKeyEvent *>(event)->key());
        break;
    case QEvent::PaletteChange:
    case QEvent::Polish:
        // A style sheet's text colour also tints the prompt; the prompt stays grey.
        keepPromptGrey();
        break;
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        // Every way the user can change the text starts here: remember what it was.
        m_before = m_edit->text();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void LabelField::keepPromptGrey()
{
    if (m_edit->palette().color(QPalette::PlaceholderText) == QColor(Qt::gray))
        return;
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::PlaceholderText, Qt::gray);
    m_edit->setPalette(palette);
}

void LabelField::limitTyped(const QString &text)
{
    // What was typed ends at the cursor; drop as much of it as goes beyond the limit.
    const qsizetype allowed = qMax<qsizetype>(kMaxTyped, m_before.size());
    if (text.size() <= allowed)
        return;
    const qsizetype excess = text.size() - allowed;
    const int cursor = m_edit->cursorPosition();
    QString cut = text;
    cut.remove(cursor - excess, excess);
    m_edit->setText(cut);
    m_edit->setCursorPosition(int(cursor - excess));
}
