// Writes to the table of a live result: one short transaction per row, the row read back
// from the table (RETURNING) so the result shows what was stored.

#include "AdsQuery.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString quotedColumn(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString sqlErrorText(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

} // namespace

QVariant AdsQuery::toColumnValue(int column, const QVariant &v) const
{
    if (column < 0 || column >= m_result.columnCount() || v.metaType().id() != QMetaType::QString)
        return v;
    const QString text = v.toString().trimmed();
    const ColumnKind kind = m_result.columnKind(column);
    if (!ColumnKinds::isNumeric(kind) && kind != ColumnKind::Boolean)
        return v;
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    bool ok = false;
    switch (kind) {
    case ColumnKind::Float:
    case ColumnKind::Single:
    case ColumnKind::Currency: {
        // The user's own decimal separator first, then the point.
        double d = QLocale().toDouble(text, &ok);
        if (!ok)
            d = text.toDouble(&ok);
        return ok ? QVariant(d) : v;
    }
    case ColumnKind::Decimal:
        return QVariant(QString(text).replace(QLocale().decimalPoint(), QLatin1String(".")));
    case ColumnKind::Boolean: {
        const QString t = text.toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("wahr"))
            return QVariant(true);
        if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("falsch"))
            return QVariant(false);
        return v;
    }
    default: {
        const qlonglong i = text.toLongLong(&ok);
        return ok ? QVariant(i) : v;
    }
    }
}

QString AdsQuery::returningList() const
{
    QStringList cols;
    for (const QString &c : m_live.columns)
        cols << quotedColumn(c);
    return cols.join(QLatin1String(", "));
}

QString AdsQuery::keyCondition(int row, QVariantList *bindings) const
{
    QStringList parts;
    for (int k : m_live.keyColumns) {
        parts << quotedColumn(m_live.columns.at(k)) + QLatin1String(" = ?");
        bindings->append(m_result.value(row, k));
    }
    return parts.join(QLatin1String(" AND "));
}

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
            q.finish();
            endWrite(db, false);
            return false;
        }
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
        m_published = m_result.rowCount();
        Q_EMIT rowsFetched(m_published);
    }
    return true;
}

bool AdsQuery::updateRecord(int row, const QMap<int, QVariant> &changes)
{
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
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        sets << quotedColumn(m_live.columns.at(it.key())) + QLatin1String(" = ?");
        bindings << toColumnValue(it.key(), it.value());
    }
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
    QStringList marks;
    QVariantList bindings;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << quotedColumn(m_live.columns.at(it.key()));
        marks << QStringLiteral("?");
        bindings << toColumnValue(it.key(), it.value());
    }
    QString sql = QLatin1String("INSERT INTO ") + m_live.table;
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
    if (m_current >= m_result.rowCount())
        m_current = m_result.rowCount() - 1;
    Q_EMIT rowRemoved(row);
    Q_EMIT currentRowChanged(m_current);
    return true;
}
