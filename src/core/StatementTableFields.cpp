// Field access by name on the statement table's current record.
#include "StatementTable.h"

#include "CodePage.h"

using namespace StatementFields;

namespace {

// The format used for the Changed stamp's text: day first, 24-hour clock.
const QString kDateTimeText = QStringLiteral("dd.MM.yyyy HH:mm:ss");

} // namespace

QString StatementTable::fieldAsString(const QString &field) const
{
    const StatementValues &v = current();
    switch (indexOf(field)) {
    case AliasName:
        // A null alias or label reads as an empty, non-null string; fieldIsNull is the way to tell
        // the two apart.
        return v.aliasName.isNull() ? QString(QLatin1String("")) : v.aliasName;
    case Label:
        return v.label.isNull() ? QString(QLatin1String("")) : v.label;
    case Description:
        // Description and SQL text are held as code-page bytes and decoded here; fieldAsBytes
        // hands them out undecoded.
        return CodePage::toUnicode(v.description);
    case SqlText:
        return CodePage::toUnicode(v.sqlText);
    case Changed:
        // kNoStamp means the record has no stamp, which reads as empty text.
        return v.changed == kNoStamp ? QString(QLatin1String("")) : dateTimeOf(v.changed).toString(kDateTimeText);
    case Id:
        // ID 0 means there is no stored row (an empty table or an insert in progress), which reads
        // as empty text.
        return v.id == 0 ? QString(QLatin1String("")) : QString::number(v.id);
    default:
        // Unknown field names read as a null string.
        return {};
    }
}

QDateTime StatementTable::fieldAsDateTime(const QString &field) const
{
    if (indexOf(field) != Changed)
        return {};
    return dateTimeOf(current().changed);
}

qint64 StatementTable::fieldAsInteger(const QString &field) const
{
    const int index = indexOf(field);
    if (index == Id)
        return current().id;
    // Text is trimmed and parsed: " 42 " gives 42, while "4a" gives 0 because toLongLong fails.
    if (index >= 0 && isText(Field(index)))
        return fieldAsString(field).trimmed().toLongLong();
    return 0;
}

QByteArray StatementTable::fieldAsBytes(const QString &field) const
{
    const StatementValues &v = current();
    switch (indexOf(field)) {
    case Description:
        return v.description;
    case SqlText:
        return v.sqlText;
    case AliasName:
        // The label and alias are encoded into the same code page that description and SQL text
        // already use, which is what links receive.
        return CodePage::fromUnicode(v.aliasName);
    case Label:
        return CodePage::fromUnicode(v.label);
    case Changed:
        return stampText(v.changed).toLatin1();
    case Id:
        return v.id == 0 ? QByteArray() : QByteArray::number(v.id);
    default:
        return {};
    }
}

bool StatementTable::fieldIsNull(const QString &field) const
{
    const StatementValues &v = current();
    switch (indexOf(field)) {
    case AliasName:
        return v.aliasName.isNull();
    case Label:
        return v.label.isNull();
    case Description:
        return v.description.isNull();
    case SqlText:
        return v.sqlText.isNull();
    case Changed:
        return v.changed == kNoStamp;
    case Id:
        return v.id == 0;
    default:
        // Unknown field names count as null.
        return true;
    }
}

bool StatementTable::checkEditing()
{
    if (isEditing())
        return true;
    m_lastError = QStringLiteral("Der Datensatz ist nicht im Bearbeitungsmodus.");
    return false;
}

void StatementTable::markChanged(int field)
{
    // One bit per field index, the same layout post merges with link changes and updateRecord
    // reads.
    m_changedFields |= 1u << field;
    // A bound editor shows what code wrote into its field.
    reloadLinks(field);
}

bool StatementTable::setFieldString(const QString &field, const QString &value)
{
    if (!checkEditing())
        return false;
    const int index = indexOf(field);
    switch (index) {
    case AliasName:
        m_buffer.aliasName = fitText(value, maxLength(AliasName));
        break;
    case Label:
        m_buffer.label = fitText(value, maxLength(Label));
        break;
    case Description:
        m_buffer.description = CodePage::fromUnicode(value);
        break;
    case SqlText:
        m_buffer.sqlText = CodePage::fromUnicode(value);
        break;
    case Changed: {
        // Empty or whitespace-only text clears the stamp; any other text must parse, or the call
        // is refused with the buffer and the changed bits untouched.
        const qint64 stamp = value.trimmed().isEmpty() ? kNoStamp : stampFromText(value.trimmed());
        if (stamp == kNoStamp && !value.trimmed().isEmpty()) {
            m_lastError = QStringLiteral("\"%1\" ist kein gültiger Zeitpunkt.").arg(value);
            return false;
        }
        m_buffer.changed = stamp;
        break;
    }
    default:
        m_lastError = QStringLiteral("Das Feld %1 kann nicht geschrieben werden.").arg(field);
        return false;
    }
    // Reached only after a successful write, so a refused value marks nothing.
    markChanged(index);
    return true;
}

bool StatementTable::setFieldDateTime(const QString &field, const QDateTime &value)
{
    if (!checkEditing())
        return false;
    if (indexOf(field) != Changed) {
        m_lastError = QStringLiteral("Das Feld %1 ist kein Zeitpunkt.").arg(field);
        return false;
    }
    m_buffer.changed = stampOf(value);
    markChanged(Changed);
    return true;
}

bool StatementTable::setFieldBytes(const QString &field, const QByteArray &value)
{
    if (!checkEditing())
        return false;
    const int index = indexOf(field);
    switch (index) {
    case Description:
        m_buffer.description = value;
        break;
    case SqlText:
        m_buffer.sqlText = value;
        break;
    case AliasName:
    case Label:
        // The bytes are decoded and routed through setFieldString, so they are cut to size and
        // marked there.
        return setFieldString(field, CodePage::toUnicode(value));
    default:
        m_lastError = QStringLiteral("Das Feld %1 nimmt keine Bytes auf.").arg(field);
        return false;
    }
    markChanged(index);
    return true;
}

bool StatementTable::setFieldInteger(const QString &field, qint64 value)
{
    const int index = indexOf(field);
    // Outside edit state lastError keeps checkEditing's message; inside it, a non-text field such
    // as ID gets this one.
    if (index < 0 || !isText(Field(index))) {
        if (checkEditing())
            m_lastError = QStringLiteral("Das Feld %1 nimmt keine Zahl auf.").arg(field);
        return false;
    }
    // For example, -7 is written as the text "-7" and cut to size like any other text.
    return setFieldString(field, QString::number(value));
}
