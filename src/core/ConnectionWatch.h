#pragma once
// Looks after the Qt SQL connections of the program: tells the queries on a connection that its
// native handle is about to go (so they finalize their statements first), recognises a connection
// that the server or the network has dropped, and opens such a connection again under its name.

#include "Result.h"

#include <QObject>
#include <QString>

class QSqlDatabase;
class QSqlError;

class ConnectionWatch : public QObject
{
    Q_OBJECT

public:
    static ConnectionWatch *instance();

    // Every query on that connection lets go of its native statements now. Qt keeps no count of
    // them: closing an SQLite connection that still has one leaks the whole connection.
    static void announceClose(const QString &connectionName);

    // True when a failure means that the connection itself is gone: SQLSTATE class 08, the
    // server's shutdown codes 57P01 to 57P03, or a PostgreSQL handle that is no longer connected
    // (a dead socket makes Qt report an empty error).
    static bool isConnectionLost(const QSqlDatabase &db, const QSqlError &error);
    // True when the PostgreSQL connection is already known to be dead (no round trip).
    static bool isDead(const QSqlDatabase &db);

    // Closes and opens the connection again with its own settings; its queries are told first.
    static Status reopen(QSqlDatabase &db);

Q_SIGNALS:
    void aboutToClose(const QString &connectionName);
};
