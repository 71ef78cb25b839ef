// Moving through the statement table, seeking, and switching its active order.
#include "StatementTable.h"

#include "StatementStore.h"

using namespace StatementFields;

namespace {

// Linear search, first match wins. An id of 0 gives -1 at once, as does an id that no key carries,
// so 0 can stand for "no record" everywhere below.
int indexOfId(const QList<StatementKey> &keys, qint64 id)
{
    if (id == 0)
        return -1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i].id == id)
            return int(i);
    }
    return -1;
}

} // namespace

// Shared tail of every move. The record is reloaded only when the position really changes, but
// links are reloaded and both signals fire every time. A next at the last row therefore still
// reports a scroll. The result is loadCurrent's, or true when nothing moved.
bool StatementTable::scrollTo(int index)
{
    const bool changed = index != m_pos;
    m_pos = index;
    const bool ok = changed ? loadCurrent() : true;
    reloadLinks();
    Q_EMIT currentChanged();
    Q_EMIT afterScroll();
    return ok;
}

bool StatementTable::first()
{
    if (!checkOpen() || !endPendingChange())
        return false;
    Q_EMIT beforeScroll();
    m_bof = true;
    m_eof = m_keys.isEmpty();
    // On an empty table the position becomes -1 and both bof and eof are set.
    return scrollTo(m_keys.isEmpty() ? -1 : 0);
}

bool StatementTable::last()
{
    if (!checkOpen() || !endPendingChange())
        return false;
    Q_EMIT beforeScroll();
    m_eof = true;
    m_bof = m_keys.isEmpty();
    // With no keys this scrolls to -1 and sets bof too, so an empty table reads as both ends.
    return scrollTo(int(m_keys.size()) - 1);
}

bool StatementTable::next()
{
    if (!checkOpen() || !endPendingChange())
        return false;
    Q_EMIT beforeScroll();
    int index = m_pos;
    // At the last row next stays put and only sets eof. Example: 3 keys at m_pos 2 gives 3 >= 3,
    // so eof is set and the index stays 2. scrollTo then loads nothing.
    if (m_pos + 1 >= m_keys.size()) {
        m_eof = true;
    } else {
        ++index;
        m_bof = m_eof = false;
    }
    return scrollTo(index);
}

bool StatementTable::prior()
{
    if (!checkOpen() || !endPendingChange())
        return false;
    Q_EMIT beforeScroll();
    int index = m_pos;
    // Mirrors next: at row 0, or at -1 on an empty table, only bof is set and the position is
    // kept.
    if (m_pos <= 0) {
        m_bof = true;
    } else {
        --index;
        m_bof = m_eof = false;
    }
    return scrollTo(index);
}

bool StatementTable::moveTo(int index)
{
    if (!checkOpen())
        return false;
    // The range is checked before the pending change is ended, so a bad index leaves that change
    // pending. The message counts from 1: index 5 is reported as record 6.
    if (index < 0 || index >= m_keys.size()) {
        m_lastError = QStringLiteral("Datensatz %1 gibt es nicht.").arg(index + 1);
        return false;
    }
    if (!endPendingChange())
        return false;
    Q_EMIT beforeScroll();
    m_bof = m_eof = false;
    return scrollTo(index);
}

bool StatementTable::locate(qint64 id)
{
    if (!checkOpen() || !endPendingChange())
        return false;
    Q_EMIT beforeScroll();
    const int index = indexOfId(m_keys, id);
    // On a miss beforeScroll has fired, but the position and flags stay as they were and scrollTo
    // is not called.
    if (index < 0)
        return false;
    m_bof = m_eof = false;
    return scrollTo(index);
}

bool StatementTable::seek(const QVariant &key)
{
    if (!checkOpen() || !endPendingChange())
        return false;
    Q_EMIT beforeScroll();
    int index = -1;
    // The key is read according to the active order, and the first equal key wins.
    switch (m_order) {
    case Order::Label: {
        // The search text is first fitted to the label field's maximum length before it is
        // compared with each label.
        const QString label = fitText(key.toString(), maxLength(Label));
        for (qsizetype i = 0; i < m_keys.size() && index < 0; ++i) {
            if (m_keys[i].label == label)
                index = int(i);
        }
        break;
    }
    case Order::ChangedNewestFirst: {
        // A text key goes through stampFromText, anything else through toDateTime and stampOf.
        // Only an exactly equal stamp matches.
        const qint64 stamp = key.metaType() == QMetaType::fromType<QString>() ? stampFromText(key.toString())
                                                                              : stampOf(key.toDateTime());
        for (qsizetype i = 0; i < m_keys.size() && index < 0; ++i) {
            if (m_keys[i].changed == stamp)
                index = int(i);
        }
        break;
    }
    case Order::Natural:
        index = indexOfId(m_keys, key.toLongLong());
        break;
    }
    if (index < 0)
        return false;
    m_bof = m_eof = false;
    return scrollTo(index);
}

bool StatementTable::rereadKeys(Order order, qint64 preferredId, bool *currentMoved)
{
    // currentMoved is cleared before the error check, so it is defined even when loading fails. On
    // failure the keys, order and position are untouched.
    Result<QList<StatementKey>> keys = m_store->loadKeys(order);
    *currentMoved = false;
    if (!keys.ok()) {
        m_lastError = keys.error();
        return false;
    }
    // The old id must be read before m_keys is replaced. It is 0 when there is no current row.
    const qint64 oldId = m_pos >= 0 ? m_keys[m_pos].id : 0;
    const int oldPos = m_pos;
    m_keys = std::move(keys).value();
    m_order = order;
    int index = indexOfId(m_keys, preferredId);
    // When the preferred id is gone, the old position is clamped into the new list. Example: old
    // position 7 with 5 new keys gives row 4. With no keys the position becomes -1.
    if (index < 0 && !m_keys.isEmpty())
        index = qBound(0, oldPos, int(m_keys.size()) - 1);
    m_pos = index;
    // A flag survives only where it still holds: bof stays set only when it was set and the row is
    // now the first.
    m_bof = m_keys.isEmpty() || (m_bof && m_pos == 0);
    m_eof = m_keys.isEmpty() || (m_eof && m_pos == m_keys.size() - 1);
    *currentMoved = (m_pos >= 0 ? m_keys[m_pos].id : 0) != oldId;
    return true;
}

bool StatementTable::setOrder(Order order, bool byKeyField)
{
    if (!checkOpen() || !endPendingChange())
        return false;
    bool moved = false;
    // The current record's id is the preferred one, so the same record stays current when it is
    // still in the new list.
    if (!rereadKeys(order, currentId(), &moved))
        return false;
    // byKeyField is stored only after a successful reread. It decides what activeIndexName
    // reports.
    m_orderByKeyField = byKeyField;
    const bool ok = loadCurrent();
    reloadLinks();
    Q_EMIT keysReset();
    Q_EMIT currentChanged();
    return ok;
}

bool StatementTable::setOrderByIndexName(const QString &indexName)
{
    if (indexName.isEmpty())
        return setOrder(Order::Natural, false);
    if (indexName.compare(QLatin1String("SUCHBEGRIFF"), Qt::CaseInsensitive) == 0)
        return setOrder(Order::Label, false);
    if (indexName.compare(QLatin1String("GEAENDERT"), Qt::CaseInsensitive) == 0)
        return setOrder(Order::ChangedNewestFirst, false);
    m_lastError = QStringLiteral("Index %1 nicht gefunden.").arg(indexName);
    return false;
}

bool StatementTable::setOrderByKeyFields(const QString &fieldNames)
{
    // The trimmed text must be exactly one field name that indexOf resolves. A list of several
    // fields lands in the error branch.
    switch (indexOf(fieldNames.trimmed())) {
    case Label:
        return setOrder(Order::Label, true);
    case Changed:
        return setOrder(Order::ChangedNewestFirst, true);
    case Id:
        return setOrder(Order::Natural, true);
    default:
        m_lastError = QStringLiteral("Kein Index über %1.").arg(fieldNames);
        return false;
    }
}

QString StatementTable::activeIndexName() const
{
    // This is empty for natural order and for any order chosen through setOrderByKeyFields.
    if (m_orderByKeyField || m_order == Order::Natural)
        return {};
    return m_order == Order::Label ? name(Label) : name(Changed);
}

QString StatementTable::activeKeyFields() const
{
    switch (m_order) {
    case Order::Label:
        return name(Label);
    case Order::ChangedNewestFirst:
        return name(Changed);
    case Order::Natural:
        break;
    }
    // Natural order falls through to the id field.
    return name(Id);
}

QStringList StatementTable::indexNames()
{
    if (!checkOpen())
        return {};
    Result<QStringList> names = m_store->indexNames();
    if (!names.ok()) {
        m_lastError = names.error();
        return {};
    }
    return std::move(names).value();
}
