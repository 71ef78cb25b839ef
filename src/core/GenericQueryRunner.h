#pragma once
// QueryRunner for drivers without a native handle we read (ODBC and others): runs the text as one
// QSqlQuery and copies the rows over, moving on to the driver's later results so that the last
// statement's result is the one kept. Read-only results, no progressive waiting.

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
    // Skips to the first result set from the current statement on (counting the rows of those
    // without one) and sets up its columns; Done when none is left.
    Step takeResult(ResultSet &result);
    Step failed();

    QSqlDatabase m_db;
    QSqlQuery m_query;
};
