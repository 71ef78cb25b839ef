#pragma once
// QueryRunner for drivers without a native handle we read (ODBC and others): runs the text as one
// QSqlQuery and copies the rows over. Read-only results, no progressive waiting.

#include "QueryRunner.h"

#include <QSqlQuery>

class GenericQueryRunner : public QueryRunner
{
public:
    explicit GenericQueryRunner(const QSqlDatabase &db);

    bool start(const QByteArray &sqlUtf8, ResultSet &result) override;
    Step fetch(ResultSet &result, int maxRows, bool block) override;
    void cancel() override;
    void finish(ResultSet &result, LiveTableInfo *live) override;

private:
    QSqlDatabase m_db;
    QSqlQuery m_query;
};
