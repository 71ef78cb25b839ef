/*
 * Watches the Qt SQL connections of the program. A process-wide QObject relays close announcements
 * as a signal and classifies PostgreSQL failures. isConnectionLost checks the error's SQLSTATE
 * first and falls back to isDead, which asks libpq for the handle's status. reopen announces the
 * close before closing, then opens again.
 */
#include "ConnectionWatch.h"

#include <libpq-fe.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

namespace {

// Asked without isOpen(): Qt's PostgreSQL driver reports a dropped connection as not open, while
// the handle is still there (and still needs closing).
PGconn *pgHandle(const QSqlDatabase &db)
{
    // Only QPSQL connections carry a libpq handle; any other driver yields nullptr.
    if (!db.isValid() || !db.driverName().startsWith(QLatin1String("QPSQL")))
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || !h.data())
        return nullptr;
    // For QPSQL the handle variant stores a PGconn pointer, which is read straight out of it.
    return *static_cast<PGconn *const *>(h.constData());
}

} // namespace

ConnectionWatch *ConnectionWatch::instance()
{
    // Created on first use and kept until the program exits, so every caller connects to the same
    // sender.
    static ConnectionWatch watch;
    return &watch;
}

void ConnectionWatch::announceClose(const QString &connectionName)
{
    Q_EMIT instance()->aboutToClose(connectionName);
}

bool ConnectionWatch::isDead(const QSqlDatabase &db)
{
    PGconn *conn = pgHandle(db);
    // With no handle, as for another driver or an invalid database, the answer is false.
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

bool ConnectionWatch::isConnectionLost(const QSqlDatabase &db, const QSqlError &error)
{
    if (!db.driverName().startsWith(QLatin1String("QPSQL")))
        return false;
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
        || state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return true;
    return isDead(db);
}

Status ConnectionWatch::reopen(QSqlDatabase &db)
{
    announceClose(db.connectionName());
    db.close();
    if (!db.open()) {
        const QString text = db.lastError().text().trimmed();
        // A failed open with an empty error text still returns a readable message.
        return errorResult(text.isEmpty() ? QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.") : text);
    }
    return {};
}
