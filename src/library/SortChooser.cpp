/*
 * Keeps an editable combo box in step with the statement table's sort order. The list is refilled
 * from the table's index names when the popup opens. choose() maps typed or picked text to an
 * index name and asks the table to switch. After every attempt and every keysReset(), the edit
 * text is reset to the table's active order, so a refused or unknown choice is not left on show.
 */
#include "SortChooser.h"

#include "StatementTable.h"
#include "UserPrompts.h"

#include <QLineEdit>

const QString SortChooser::kUnnamed = QStringLiteral("Suchbegriff");

SortChooser::SortChooser(StatementTable *table, QWidget *parent)
    : QComboBox(parent)
    , m_table(table)
{
    setObjectName(QStringLiteral("wwKeyCombo1"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completion would turn typed text into an entry the user did not name.
    setCompleter(nullptr);
    setMaxVisibleItems(8);
    connect(this, &QComboBox::textActivated, this, &SortChooser::choose);
    // Typed text is applied when editing finishes, not only when an entry is activated.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { choose(currentText()); });
    // Opening, re-ordering, storing and deleting all re-read the key list.
    connect(m_table, &StatementTable::keysReset, this, &SortChooser::showActiveOrder);
}

void SortChooser::fillFromTable()
{
    if (!m_table)
        return;
    QStringList names = m_table->indexNames();
    for (QString &name : names) {
        if (name.isEmpty())
            name = kUnnamed;
    }
    names.sort(Qt::CaseInsensitive);
    const QString shown = currentText();
    clear();
    addItems(names);
    // clear() also wipes the edit text, so the text shown before the refill is put back.
    setEditText(shown);
}

void SortChooser::showActiveOrder()
{
    if (!m_table)
        return;
    if (count() == 0 && m_table->isOpen())
        fillFromTable();
    const QString active = m_table->activeIndexName();
    setEditText(active.isEmpty() ? kUnnamed : active);
}

void SortChooser::choose(const QString &text)
{
    if (!m_table)
        return; // focus leaving the entry while the window goes
    const QString active = m_table->activeIndexName();
    // Choosing the order that is already active sends no request.
    if (text == (active.isEmpty() ? kUnnamed : active))
        return;
    QString indexName;
    // kUnnamed stands for the empty index name; any other text is matched case-insensitively, so
    // typing "label" picks an index named "LABEL".
    bool named = text == kUnnamed;
    if (!named) {
        // An entry may be typed in any letter case; anything else names no index.
        for (const QString &name : m_table->indexNames()) {
            if (!name.isEmpty() && name.compare(text, Qt::CaseInsensitive) == 0) {
                indexName = name;
                named = true;
                break;
            }
        }
    }
    bool postRefused = false;
    // A refused post is reported by the table's own hook, so the error box appears only for other
    // failures; the connection lasts only for this call.
    const auto refusal = connect(m_table, &StatementTable::postError, this, [&postRefused] { postRefused = true; });
    if (named && !m_table->setOrderByIndexName(indexName) && !postRefused && m_prompts)
        m_prompts->showError(m_table->lastError());
    disconnect(refusal);
    // The text is reset whether or not the switch worked.
    showActiveOrder();
}

void SortChooser::showPopup()
{
    fillFromTable();
    QComboBox::showPopup();
}
