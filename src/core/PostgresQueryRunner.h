#pragma once
// QueryRunner for PostgreSQL: sends the whole text with the simple protocol on the connection's own
// PGconn, reads the rows in single-row mode (so the first page is there before the last row is
// sent) and keeps the last statement's result. Never blocks when asked not to.

#include "QueryRunner.h"

#include <QList>

#include <string>

struct pg_cancel;
struct pg_conn;
struct pg_result;

class PostgresQueryRunner : public QueryRunner
{
public:
    explicit PostgresQueryRunner(pg_conn *conn);
    ~PostgresQueryRunner() override;

    bool start(const QByteArray &sqlUtf8, ResultSet &result) override;
    Step fetch(ResultSet &result, int maxRows, bool block) override;
    void cancel() override;
    void abandon() override;
    void interrupt() override;
    bool runsOnAnyThread() const override { return true; }
    void finish(ResultSet &result, LiveTableInfo *live) override;
    int socket() const override;

private:
    void beginSet(pg_result *res, ResultSet &result);
    void appendRow(pg_result *res, ResultSet &result);
    QString connectionError() const;
    void takeErrorPosition(pg_result *res);
    bool readsOneTableInstance();

    pg_conn *m_conn = nullptr;
    pg_cancel *m_cancel = nullptr; // made on the owning thread, so interrupt() never reads m_conn
    bool m_running = false;
    bool m_inSet = false;
    QList<unsigned int> m_types;
    QList<unsigned int> m_tables;
    QList<int> m_tableColumns;
    std::string m_scratch;
    QByteArray m_sql;
    int m_statements = 0; // statements of the text that have finished
};
