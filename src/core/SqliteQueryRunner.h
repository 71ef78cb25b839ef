#pragma once
// QueryRunner for SQLite: prepares the statements one after the other through the prepare tail,
// steps them on the connection's own sqlite3 handle and reads the column values directly.

#include "QueryRunner.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteQueryRunner : public QueryRunner
{
public:
    explicit SqliteQueryRunner(sqlite3 *db);
    ~SqliteQueryRunner() override;

    bool start(const QByteArray &sqlUtf8, ResultSet &result) override;
    Step fetch(ResultSet &result, int maxRows, bool block) override;
    void cancel() override;
    void abandon() override;
    void interrupt() override;
    bool runsOnAnyThread() const override { return true; }
    void finish(ResultSet &result, LiveTableInfo *live) override;

private:
    bool fail();
    bool isOnlyTrailingText(const char *tail);
    void setUpColumns(ResultSet &result);
    bool readsOneTableInstance();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QByteArray m_sql;
    LiveTableInfo m_live;
};
