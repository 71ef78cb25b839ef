#pragma once
// One request of a query on one engine: runs the statements of a text in order and fills the last
// statement's result set into a ResultSet, a batch at a time. AdsQuery picks the runner that fits
// the connection and drives it; the runners read the engines' values through their native handles.

#include "ResultSet.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

// What is needed to write a row of the result back to its table.
struct LiveTableInfo
{
    QString table;               // quoted, qualified table name
    QStringList columns;         // the table column behind each result column (unquoted)
    QList<int> keyColumns;       // result columns that together identify a row
    bool isValid() const { return !table.isEmpty() && !keyColumns.isEmpty(); }
};

class QueryRunner
{
public:
    enum class Step {
        More,       // rows are left; call fetch again
        WouldBlock, // (non-blocking fetch) waiting for the server; call again when readable
        Done,       // every statement has run; the result is complete
        Failed,     // errorText() says why; the result is incomplete
    };

    virtual ~QueryRunner() = default;

    // Sends the text and runs it up to the start of the last statement's result. Statements
    // before the last one run to completion.
    virtual bool start(const QByteArray &sqlUtf8, ResultSet &result) = 0;
    // Appends up to maxRows rows. A non-blocking fetch returns WouldBlock instead of waiting.
    virtual Step fetch(ResultSet &result, int maxRows, bool block) = 0;
    // Stops a request that is still running; the connection is usable afterwards.
    virtual void cancel() = 0;
    // The connection was closed under the runner: let go without touching the handle again.
    virtual void abandon() { cancel(); }
    // Asks a start() or fetch() that runs on another thread to stop soon; safe from any thread.
    // The interrupted call then fails with the engine's text.
    virtual void interrupt() {}
    // Whether start() and fetch() may run on a thread of their own (one thread at a time): true
    // for the runners that work on the engine's native handle, not for Qt SQL's driver objects.
    virtual bool runsOnAnyThread() const { return false; }
    // After Done: looks up what the engine did not say while streaming (column kinds that need the
    // catalogue, the table and key for live editing).
    virtual void finish(ResultSet &result, LiveTableInfo *live) = 0;

    // File descriptor to watch for readability while fetching; -1 when the engine never waits.
    virtual int socket() const { return -1; }
    QString errorText() const { return m_error; }
    bool hasResultSet() const { return m_hasResultSet; }
    qint64 rowsAffected() const { return m_rowsAffected; }
    // Where the engine placed its error in the text given to start(): a UTF-8 byte offset, or -1.
    qsizetype errorOffset() const { return m_errorOffset; }

    // The runner that fits the connection's driver (native for SQLite and PostgreSQL).
    static std::unique_ptr<QueryRunner> create(const QSqlDatabase &db);

protected:
    QString m_error;
    bool m_hasResultSet = false;
    qint64 m_rowsAffected = 0;
    qsizetype m_errorOffset = -1;
};
