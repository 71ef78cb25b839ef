#include "SearchEntry.h"

#include <QKeyEvent>

#include <limits>

SearchEntry::SearchEntry(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("Edit_Suchbegriff"));
    // A term pasted from a long text is searched whole, not cut at the default 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
}

void SearchEntry::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    // Auto-repeat sends a release per repeated press; only the real release counts.
    if (!event->isAutoRepeat())
        Q_EMIT keyReleased(event->key());
}

void SearchEntry::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}
