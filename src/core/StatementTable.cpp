/*
 * Keeps the statement library's key list in memory, together with one current record loaded from
 * the store and an edit buffer that both code setters and attached FieldLink editors feed. Opening
 * ensures the schema and reads the keys in label order. Posts, deletes and refreshes re-read the
 * keys through rereadKeys, reload the current record through loadCurrent and then push each link's
 * field bytes back into it. setState moves the table from Inactive to Browse and between Browse
 * and Edit or Insert. keysReset and currentChanged follow changes to the list or the current
 * record, and the scroll hooks wrap a change of which record is current.
 */
#include "StatementTable.h"

#include "CodePage.h"
#include "StatementStore.h"

using namespace StatementFields;

StatementTable::StatementTable(const QSqlDatabase &db, QObject *parent)
    : QObject(parent)
{
    // A new table is Inactive, so setDatabase accepts here; when engineOf finds no supported
    // engine, m_store stays null and open reports it.
    setDatabase(db);
}

StatementTable::StatementTable(const QSqlDatabase &db, Engine engine, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_store(std::make_unique<StatementStore>(db, engine))
{
}

StatementTable::~StatementTable() = default;

bool StatementTable::setDatabase(const QSqlDatabase &db)
{
    if (isOpen()) {
        m_lastError = QStringLiteral("Die Tabelle ist geöffnet.");
        return false;
    }
    m_db = db;
    // The store is dropped before engineOf is asked, so a connection the library cannot live on
    // keeps no store from the previous connection.
    m_store.reset();
    if (const auto engine = StatementStore::engineOf(db))
        m_store = std::make_unique<StatementStore>(db, *engine);
    return true;
}

bool StatementTable::open()
{
    // Reopening closes first, which discards any pending change without storing it.
    if (isOpen())
        close();
    m_lastError.clear();
    if (!m_store) {
        m_lastError = QStringLiteral("Die Datenbank \"%1\" kann die Befehlsbibliothek nicht aufnehmen.")
                          .arg(m_db.driverName());
        return false;
    }
    if (!m_db.isOpen()) {
        m_lastError = QStringLiteral("Die Datenbankverbindung ist nicht geöffnet.");
        return false;
    }
    if (const Status schema = m_store->ensureSchema(); !schema.ok()) {
        m_lastError = schema.error();
        return false;
    }
    // Open always reads label order, replacing whatever order was active before.
    Result<QList<StatementKey>> keys = m_store->loadKeys(Order::Label);
    if (!keys.ok()) {
        m_lastError = keys.error();
        return false;
    }
    m_keys = std::move(keys).value();
    m_order = Order::Label;
    m_orderByKeyField = true;
    // -1 marks "no current record"; loadCurrent then leaves m_stored empty.
    m_pos = m_keys.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_keys.isEmpty();
    m_changedFields = 0;
    setState(State::Browse);
    // A failed record read does not stop opening: the table is in Browse showing the key's data,
    // and open returns false with lastError set.
    const bool loaded = loadCurrent();
    reloadLinks();
    Q_EMIT keysReset();
    Q_EMIT currentChanged();
    if (!m_keys.isEmpty())
        Q_EMIT afterScroll();
    return loaded;
}

void StatementTable::close()
{
    if (!isOpen())
        return;
    m_keys.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_stored = {};
    m_buffer = {};
    m_changedFields = 0;
    setState(State::Inactive);
    reloadLinks();
    Q_EMIT keysReset();
    Q_EMIT currentChanged();
}

qint64 StatementTable::currentId() const
{
    // During an insert m_pos still points at the record current before it, so the state is checked
    // first.
    if (m_state == State::Insert || m_pos < 0)
        return 0;
    return m_keys[m_pos].id;
}

const StatementValues &StatementTable::current() const
{
    // While editing, readers see the buffer, so setters and fieldAs reads agree before a post.
    return isEditing() ? m_buffer : m_stored;
}

bool StatementTable::checkOpen()
{
    if (isOpen())
        return true;
    m_lastError = QStringLiteral("Die Tabelle SQL_ABFRAGEN ist nicht geöffnet.");
    return false;
}

void StatementTable::setState(State state)
{
    // Setting the same state again emits nothing.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

bool StatementTable::loadCurrent()
{
    m_stored = {};
    if (m_pos < 0)
        return true;
    const StatementKey &key = m_keys[m_pos];
    const Result<std::optional<StatementValues>> record = m_store->loadRecord(key.id);
    if (!record.ok())
        m_lastError = record.error();
    else if (record->has_value())
        m_stored = **record;
    // A read failure takes the same fallback, so the record shows the key's ID, label and stamp
    // with empty text fields; the result reports only a read failure, not a missing row.
    if (!record.ok() || !record->has_value()) {
        // Deleted elsewhere since the keys were read: show what the key list knows.
        m_stored.id = key.id;
        m_stored.label = key.label;
        m_stored.changed = key.changed;
    }
    return record.ok();
}

void StatementTable::reloadLinks()
{
    // In edit or insert state the bytes come from the buffer, because fieldAsBytes reads
    // current().
    for (FieldLink *link : std::as_const(m_links))
        link->reloadFromField(fieldAsBytes(link->fieldName()));
}

void StatementTable::reloadLinks(int field)
{
    for (FieldLink *link : std::as_const(m_links)) {
        if (indexOf(link->fieldName()) == field)
            link->reloadFromField(fieldAsBytes(link->fieldName()));
    }
}

bool StatementTable::isModified() const
{
    if (!isEditing())
        return false;
    // Fields set by code count first; otherwise any bound editor holding a change makes the record
    // modified.
    if (m_changedFields != 0)
        return true;
    for (const FieldLink *link : m_links) {
        if (link->isModified())
            return true;
    }
    return false;
}

void StatementTable::dropPendingChange()
{
    // An insert never moved m_pos, so the record current before it is current again.
    m_buffer = {};
    m_changedFields = 0;
    setState(State::Browse);
    reloadLinks();
}

bool StatementTable::endPendingChange()
{
    if (!isEditing())
        return true;
    // Modified changes are posted, not dropped, so insert and refresh fail when the store refuses
    // the save; an unchanged edit returns to Browse silently.
    if (isModified())
        return post();
    dropPendingChange();
    return true;
}

bool StatementTable::edit()
{
    if (!checkOpen())
        return false;
    if (isEditing())
        return true;
    // An empty table has no stored record to copy, so editing starts an insert instead.
    if (m_keys.isEmpty())
        return insert();
    // The buffer starts as a copy of the stored record, so only the fields marked later are
    // written by an update.
    m_buffer = m_stored;
    m_changedFields = 0;
    setState(State::Edit);
    return true;
}

bool StatementTable::requestEdit()
{
    return edit();
}

bool StatementTable::insert()
{
    if (!checkOpen() || !endPendingChange())
        return false;
    Q_EMIT beforeScroll();
    m_buffer = {};
    m_changedFields = 0;
    setState(State::Insert);
    reloadLinks();
    Q_EMIT currentChanged();
    Q_EMIT newRecord();
    Q_EMIT afterScroll();
    return true;
}

bool StatementTable::post()
{
    if (!checkOpen())
        return false;
    if (m_state == State::Browse)
        return true;
    StatementValues values = m_buffer;
    unsigned fields = m_changedFields;
    // Description and SqlText links post their bytes as they are; AliasName and Label are decoded
    // and cut to size like setFieldString does; links on any other field are skipped and never
    // posted.
    for (const FieldLink *link : std::as_const(m_links)) {
        if (!link->isModified())
            continue;
        const int field = indexOf(link->fieldName());
        if (field == Description)
            values.description = link->contentForPost();
        else if (field == SqlText)
            values.sqlText = link->contentForPost();
        else if (field == AliasName)
            values.aliasName = fitText(CodePage::toUnicode(link->contentForPost()), maxLength(AliasName));
        else if (field == Label)
            values.label = fitText(CodePage::toUnicode(link->contentForPost()), maxLength(Label));
        else
            continue;
        // For example, a modified Label editor plus a Description set by code leaves both bits
        // set, and the update writes just those two fields.
        fields |= 1u << field;
    }
    // An edit with nothing to write goes back to Browse without touching the database; an insert
    // with no changes still inserts.
    if (m_state == State::Edit && fields == 0) {
        dropPendingChange();
        Q_EMIT currentChanged();
        return true;
    }

    const bool inserting = m_state == State::Insert;
    // For an edit, r starts out holding the stored ID so that both paths end with the ID in *r; an
    // update failure replaces it with the error and keeps the unique-violation flag.
    WriteResult<qint64> r = inserting ? m_store->insertRecord(values) : WriteResult<qint64>(m_stored.id);
    if (!inserting) {
        const WriteResult<void> updated = m_store->updateRecord(m_stored.id, values, fields);
        if (!updated.ok())
            r = WriteResult<qint64>(errorResult(updated.error()), updated.isUniqueViolation());
    }
    if (!r.ok()) {
        // The record stays in edit or insert state with every value the user entered.
        m_lastError = r.error();
        Q_EMIT postError(r.error(), r.isUniqueViolation());
        return false;
    }
    // rereadKeys is asked to keep this ID current, so the saved record stays current even when its
    // new label moves it in the order.
    const qint64 id = *r;
    m_buffer = {};
    m_changedFields = 0;
    setState(State::Browse);
    bool moved = false;
    // The record is reloaded only when the keys were re-read.
    if (rereadKeys(m_order, id, &moved))
        loadCurrent();
    reloadLinks();
    Q_EMIT keysReset();
    Q_EMIT currentChanged();
    // The save itself succeeded even when re-reading failed; lastError tells the rest.
    return true;
}

void StatementTable::cancel()
{
    if (m_state == State::Edit) {
        // No scroll hooks: the label field keeps whatever it shows.
        dropPendingChange();
        Q_EMIT currentChanged();
    } else if (m_state == State::Insert) {
        Q_EMIT beforeScroll();
        dropPendingChange();
        Q_EMIT currentChanged();
        Q_EMIT afterScroll();
    }
}

bool StatementTable::deleteRecord()
{
    if (!checkOpen())
        return false;
    // An unsaved insert only needs cancelling; nothing reaches the database.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_pos < 0) {
        m_lastError = QStringLiteral("Die Tabelle ist leer.");
        return false;
    }
    // A pending edit is discarded, not posted, before its row is deleted.
    if (m_state == State::Edit)
        dropPendingChange();
    Q_EMIT beforeScroll();
    if (const Status r = m_store->deleteRecord(m_keys[m_pos].id); !r.ok()) {
        m_lastError = r.error();
        return false;
    }
    bool moved = false;
    const bool reread = rereadKeys(m_order, 0, &moved);
    if (!reread) {
        // Keep the list honest even when re-reading failed: the row is gone.
        m_keys.removeAt(m_pos);
        // For example, deleting position 4 of 5 keys leaves 4 keys and position 3; deleting the
        // only row leaves -1.
        m_pos = m_keys.isEmpty() ? -1 : qMin(m_pos, int(m_keys.size()) - 1);
    }
    // With 4 keys at position 3, bof is false and eof true; an empty list sets both.
    m_bof = m_pos <= 0;
    m_eof = m_pos < 0 || m_pos == m_keys.size() - 1;
    const bool loaded = loadCurrent();
    reloadLinks();
    Q_EMIT keysReset();
    Q_EMIT currentChanged();
    Q_EMIT afterScroll();
    // False when the row was deleted but re-reading or loading afterwards failed.
    return reread && loaded;
}

bool StatementTable::refresh()
{
    if (!checkOpen() || !endPendingChange())
        return false;
    bool moved = false;
    // After endPendingChange the table is in Browse, so currentId is 0 only for an empty table.
    if (!rereadKeys(m_order, currentId(), &moved))
        return false;
    // The current record was deleted elsewhere: another record becomes current, with its hooks.
    if (moved)
        Q_EMIT beforeScroll();
    const bool loaded = loadCurrent();
    reloadLinks();
    Q_EMIT keysReset();
    Q_EMIT currentChanged();
    if (moved)
        Q_EMIT afterScroll();
    return loaded;
}

void StatementTable::attachLink(FieldLink *link)
{
    // Null and duplicate links are ignored, so each link is reloaded once per pass.
    if (link && !m_links.contains(link))
        m_links.append(link);
}

void StatementTable::detachLink(FieldLink *link)
{
    // Detaching a link that was never attached does nothing.
    m_links.removeAll(link);
}
