// Writes to the table of a live result: one short transaction per row, the row read back
// from the table (RETURNING) so the result shows what was stored.

#include "AdsQuery.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Wraps a column name in double quotes and doubles any quote inside it, so a"b becomes "a""b" and
// cannot end the identifier early.
QString quotedColumn(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Prefers the database's own message; when that is blank it falls back to Qt's text for the error.
QString sqlErrorText(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

} // namespace

// Converts a value entered as text into the kind of result column `column`. Non-text values,
// out-of-range columns and columns that are neither numeric nor boolean pass through unchanged
// with *ok true. Blank text becomes a null string variant, which is bound as SQL NULL. Text that
// cannot be read returns the original value with *ok false.
QVariant AdsQuery::toColumnValue(int column, const QVariant &v, bool *ok) const
{
    bool parsed = true;
    const QVariant value = [&]() -> QVariant {
        if (column < 0 || column >= m_result.columnCount() || v.metaType().id() != QMetaType::QString)
            return v;
        const QString text = v.toString().trimmed();
        const ColumnKind kind = m_result.columnKind(column);
        if (!ColumnKinds::isNumeric(kind) && kind != ColumnKind::Boolean)
            return v;
        if (text.isEmpty())
            return QVariant(QMetaType::fromType<QString>());
        switch (kind) {
        case ColumnKind::Float:
        case ColumnKind::Single:
        case ColumnKind::Currency: {
            // The user's own decimal separator first, then the point.
            double d = QLocale().toDouble(text, &parsed);
            // The point form is tried only when the locale reading fails.
            if (!parsed)
                d = text.toDouble(&parsed);
            return parsed ? QVariant(d) : v;
        }
        case ColumnKind::Decimal: {
            // Passed on as text so no digit is lost; it must still be a number.
            const QString number = QString(text).replace(QLocale().decimalPoint(), QLatin1String("."));
            // The double is thrown away; the call only checks that the text is a number. With a
            // comma as decimal point, "3,25" is passed on as "3.25".
            static_cast<void>(number.toDouble(&parsed));
            return parsed ? QVariant(number) : v;
        }
        case ColumnKind::Boolean: {
            // Lower-cased first, so "TRUE" is accepted; any spelling not listed fails.
            const QString t = text.toLower();
            if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("wahr"))
                return QVariant(true);
            if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("falsch"))
                return QVariant(false);
            parsed = false;
            return v;
        }
        default: {
            // Every other numeric kind is read as a whole number, so "1.5" is refused here.
            const qlonglong i = text.toLongLong(&parsed);
            return parsed ? QVariant(i) : v;
        }
        }
    }();
    if (ok)
        *ok = parsed;
    return value;
}

// Appends a quoted table column name and a converted binding for each entry, in ascending column
// order as the QMap iterates, so columns[i] pairs with bindings[i]. It stops at the first value
// that cannot be converted and sets m_error with that value and the result's column name.
bool AdsQuery::typedValues(const QMap<int, QVariant> &values, QStringList *columns, QVariantList *bindings)
{
    // SQLite would keep "abc" in an INT column as text: refuse what is no value of the column.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        bool ok = true;
        const QVariant v = toColumnValue(it.key(), it.value(), &ok);
        if (!ok) {
            m_error = QStringLiteral("'%1' ist kein gültiger Wert für das Feld %2.")
                          .arg(it.value().toString(), m_result.columnNames().value(it.key()));
            return false;
        }
        *columns << quotedColumn(m_live.columns.at(it.key()));
        *bindings << v;
    }
    return true;
}

// Lists every column of m_live.columns in order, using index c for both the table name and the
// result's column kind, so q.value(c) in writeRow lines up with result column c.
QString AdsQuery::returningList() const
{
    // PostgreSQL: the kinds that the result keeps as the server's text come back as that text,
    // so a written row looks like the rows around it (Qt SQL would hand out dates and doubles).
    const bool asServerText = database().driverName() == QLatin1String("QPSQL");
    QStringList cols;
    for (int c = 0; c < m_live.columns.size(); ++c) {
        QString col = quotedColumn(m_live.columns.at(c));
        switch (m_result.columnKind(c)) {
        case ColumnKind::Decimal:
        case ColumnKind::Currency:
        case ColumnKind::Date:
        case ColumnKind::Time:
        case ColumnKind::DateTime:
            if (asServerText)
                col += QLatin1String("::text");
            break;
        default:
            break;
        }
        cols << col;
    }
    return cols.join(QLatin1String(", "));
}

// Builds one "col = ?" per key column, joined with AND. It appends the row's current key values to
// bindings in the same order, after any SET values already there.
QString AdsQuery::keyCondition(int row, QVariantList *bindings) const
{
    QStringList parts;
    for (int k : m_live.keyColumns) {
        parts << quotedColumn(m_live.columns.at(k)) + QLatin1String(" = ?");
        bindings->append(m_result.value(row, k));
    }
    return parts.join(QLatin1String(" AND "));
}

// On failure, m_error holds the driver's text and no transaction is open. SQLite is begun with SQL
// rather than db.transaction(), so endWrite ends it with SQL as well.
bool AdsQuery::beginWrite(QSqlDatabase &db)
{
    // SQLite: take the write lock up front, so the write cannot fail halfway on a busy file.
    if (db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            m_error = sqlErrorText(q.lastError());
            return false;
        }
        return true;
    }
    if (!db.transaction()) {
        m_error = sqlErrorText(db.lastError());
        return false;
    }
    return true;
}

// Returns true only when ok is set and the commit succeeded. A failed commit sets m_error and is
// followed by a rollback. A requested rollback leaves m_error as the caller set it.
bool AdsQuery::endWrite(QSqlDatabase &db, bool ok)
{
    if (db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery q(db);
        if (q.exec(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")))
            return ok;
        if (ok) {
            m_error = sqlErrorText(q.lastError());
            q.exec(QStringLiteral("ROLLBACK"));
        }
        return false;
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        m_error = sqlErrorText(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

bool AdsQuery::writeRow(const QString &sql, const QVariantList &bindings, int replaceRow)
{
    // m_result changes only after the commit succeeds. A negative replaceRow appends the returned
    // row; otherwise it replaces that row.
    QSqlDatabase db = database();
    if (!beginWrite(db))
        return false;
    QVariantList row;
    {
        QSqlQuery q(db);
        bool ok = q.prepare(sql);
        for (const QVariant &b : bindings)
            q.addBindValue(b);
        ok = ok && q.exec();
        if (!ok) {
            m_error = sqlErrorText(q.lastError());
            // The statement is finished before each endWrite, so no active query remains on the
            // connection while it commits or rolls back.
            q.finish();
            endWrite(db, false);
            return false;
        }
        // No returned row means the WHERE matched nothing, so the stored row no longer has these
        // key values. The transaction is rolled back.
        if (!q.next()) {
            q.finish();
            m_error = QStringLiteral("Der Datensatz wurde inzwischen geändert oder gelöscht.");
            endWrite(db, false);
            return false;
        }
        for (int c = 0; c < m_result.columnCount(); ++c)
            row << q.value(c);
        q.finish();
    }
    if (!endWrite(db, true))
        return false;
    if (replaceRow >= 0) {
        m_result.replaceRow(replaceRow, row);
        Q_EMIT rowChanged(replaceRow);
    } else {
        m_result.appendRow(row);
        // m_published follows the new row count, so the appended row is announced through
        // rowsFetched.
        m_published = m_result.rowCount();
        Q_EMIT rowsFetched(m_published);
    }
    return true;
}

bool AdsQuery::updateRecord(int row, const QMap<int, QVariant> &changes)
{
    // Loads every row first, so the bounds check and the row indexes refer to the whole result.
    fetchAll();
    m_error.clear();
    if (!isLive() || row < 0 || row >= m_result.rowCount()) {
        m_error = QStringLiteral("Die Ergebnismenge kann nicht geändert werden.");
        return false;
    }
    if (changes.isEmpty())
        return true;
    QStringList sets;
    QVariantList bindings;
    if (!typedValues(changes, &sets, &bindings))
        return false;
    // Example: changes {2: "7"} with key column 0 give UPDATE t SET "c2" = ? WHERE "c0" = ?
    // RETURNING …, with bindings [7, key value]. The SET bindings come first, matching the order
    // of the placeholders.
    for (QString &set : sets)
        set += QLatin1String(" = ?");
    const QString where = keyCondition(row, &bindings);
    const QString sql = QLatin1String("UPDATE ") + m_live.table + QLatin1String(" SET ")
        + sets.join(QLatin1String(", ")) + QLatin1String(" WHERE ") + where
        + QLatin1String(" RETURNING ") + returningList();
    return writeRow(sql, bindings, row);
}

bool AdsQuery::insertRecord(const QMap<int, QVariant> &values)
{
    fetchAll();
    m_error.clear();
    if (!isLive()) {
        m_error = QStringLiteral("Die Ergebnismenge kann nicht geändert werden.");
        return false;
    }
    QStringList cols;
    QVariantList bindings;
    if (!typedValues(values, &cols, &bindings))
        return false;
    const QStringList marks(cols.size(), QStringLiteral("?"));
    QString sql = QLatin1String("INSERT INTO ") + m_live.table;
    // With no values, every column takes its default.
    if (cols.isEmpty())
        sql += QLatin1String(" DEFAULT VALUES");
    else
        sql += QLatin1String(" (") + cols.join(QLatin1String(", ")) + QLatin1String(") VALUES (")
            + marks.join(QLatin1String(", ")) + QLatin1Char(')');
    sql += QLatin1String(" RETURNING ") + returningList();
    return writeRow(sql, bindings, -1);
}

bool AdsQuery::deleteRecord(int row)
{
    fetchAll();
    m_error.clear();
    if (!isLive() || row < 0 || row >= m_result.rowCount()) {
        m_error = QStringLiteral("Die Ergebnismenge kann nicht geändert werden.");
        return false;
    }
    QVariantList bindings;
    const QString sql = QLatin1String("DELETE FROM ") + m_live.table + QLatin1String(" WHERE ")
        + keyCondition(row, &bindings) + QLatin1String(" RETURNING ") + returningList();
    // The delete runs its own transaction instead of writeRow, because the returned row is only
    // checked to exist, not stored.
    QSqlDatabase db = database();
    if (!beginWrite(db))
        return false;
    bool ok;
    {
        QSqlQuery q(db);
        ok = q.prepare(sql);
        for (const QVariant &b : bindings)
            q.addBindValue(b);
        ok = ok && q.exec();
        // ok becomes false either when the statement fails or when no row came back, and endWrite
        // then rolls back.
        if (!ok)
            m_error = sqlErrorText(q.lastError());
        else if (!(ok = q.next()))
            m_error = QStringLiteral("Der Datensatz wurde inzwischen geändert oder gelöscht.");
        q.finish();
    }
    if (!endWrite(db, ok))
        return false;
    m_result.removeRow(row);
    m_published = m_result.rowCount();
    // The current row is clamped to the new last row, which is -1 once the result is empty.
    // currentRowChanged is emitted even when m_current is unchanged.
    if (m_current >= m_result.rowCount())
        m_current = m_result.rowCount() - 1;
    Q_EMIT rowRemoved(row);
    Q_EMIT currentRowChanged(m_current);
    return true;
}
