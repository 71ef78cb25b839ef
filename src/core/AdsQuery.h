#pragma once
// The query object of the workbench (the run query QRY and the short-lived queries): SQL text as
// lines, open/exec/close, a cursor over the result, and writes back to the table of a live result.
// The first page is there when open() returns; the rest follows in batches on the event loop.

#include "ColumnKind.h"
#include "QueryRunner.h"
#include "ResultSet.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QMap>
#include <QVariant>

#include <memory>
#include <thread>

class QSocketNotifier;
class QTimer;

class AdsQuery : public QObject
{
    Q_OBJECT

public:
    enum class FetchMode { Progressive, Blocking };
    static constexpr int FirstPageRows = 256;

    explicit AdsQuery(QObject *parent = nullptr);
    ~AdsQuery() override;

    // Connection (closes the query when it changes).
    void setDatabase(const QSqlDatabase &db);
    QSqlDatabase database() const;

    // SQL text as lines.
    QStringList sql() const { return m_lines; }
    void setSql(const QStringList &lines);
    // Splits at CR LF, LF or CR.
    void setSqlText(const QString &text);
    QString sqlText() const;
    int sqlLineCount() const { return int(m_lines.size()); }
    QString sqlLine(int index) const { return m_lines.value(index); }
    void addSqlLine(const QString &line);
    void clearSql();

    bool requestLive() const { return m_requestLive; }
    void setRequestLive(bool live) { m_requestLive = live; }
    FetchMode fetchMode() const { return m_fetchMode; }
    void setFetchMode(FetchMode mode) { m_fetchMode = mode; }

    // Runs the whole text as one request. True on success, also when the last statement has no
    // result set (then hasResultSet() is false and rowsAffected() tells what it did).
    bool open();
    // open() with the engine's part on a thread of its own, so the caller's event loop keeps
    // running: openFinished() reports the outcome on this object's thread. Drivers reached only
    // through Qt SQL run on the calling thread and report the same way.
    void openInBackground();
    bool isOpening() const { return m_opening; }
    // Stops what is under way: an open in the background then finishes as failed; a result that
    // is still filling keeps its rows so far, stops and is no longer complete (isComplete()).
    void cancel();
    // False when the filling of the open result was stopped before its last row.
    bool isComplete() const { return !m_incomplete; }
    // Where the engine placed the error of the last open: a UTF-8 byte offset into
    // sqlText().toUtf8(), or -1 when it named no place.
    qsizetype errorOffset() const { return m_errorOffset; }
    // Runs the text and drops any result.
    bool execSql();
    void close();
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QString errorText() const { return m_error; }
    bool hasResultSet() const { return m_active && m_hasResultSet; }
    qint64 rowsAffected() const { return m_rowsAffected; }

    // Fields of the open result, in result order.
    int fieldCount() const { return m_opening ? 0 : m_result.columnCount(); }
    QStringList fieldNames() const { return m_opening ? QStringList() : m_result.columnNames(); }
    // Position of a field, letter case ignored; -1 when the result has no such field.
    int fieldIndex(const QString &name) const;
    ColumnKind fieldKind(int column) const
    {
        return m_opening || column < 0 || column >= m_result.columnCount() ? ColumnKind::Text
                                                                           : m_result.columnKind(column);
    }
    QVariant value(int row, int column) const;
    QVariant fieldValue(int column) const { return value(m_current, column); }
    QVariant fieldByName(const QString &name) const;
    const ResultSet &resultSet() const { return m_result; }

    // Cursor. Record numbers count from 1; 0 when there is no current record.
    // (The result belongs to the engine's thread while an open runs in the background.)
    int recordCount() const { return m_opening ? 0 : m_result.rowCount(); }
    int currentRow() const { return m_current; }
    int recordNumber() const { return m_current + 1; }
    bool isBof() const { return m_current <= 0; }
    bool isEof() const { return m_current >= recordCount() - 1 && !m_fetching; }
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);

    // Fetching the rest of the result.
    bool isFetching() const { return m_fetching; }
    // Blocks until every row is there (tests, short-lived queries, writes).
    bool fetchAll();

    // Live results: writes go to the result's table in a short transaction. On failure the text
    // is in errorText() and the stored row is unchanged.
    bool isLive() const { return m_active && m_live.isValid(); }
    const LiveTableInfo &liveTable() const { return m_live; }
    // changes: result column -> new value. The stored row is read back from the table.
    bool updateRecord(int row, const QMap<int, QVariant> &changes);
    // Appends the written row (as the table holds it) to the result.
    bool insertRecord(const QMap<int, QVariant> &values);
    bool deleteRecord(int row);
    // A value typed by the user turned into the column's kind ("" is NULL for numbers). Text that
    // is no value of a number or logical column sets *ok to false (the engine must not store it).
    QVariant toColumnValue(int column, const QVariant &v, bool *ok = nullptr) const;

Q_SIGNALS:
    // The outcome of openInBackground(); on success opened() came first.
    void openFinished(bool ok);
    void opened();
    void aboutToClose();
    void closed();
    // The result was replaced while fetching (a later statement's result); views reset.
    void resultReset();
    // More rows arrived (announced a few times a second while filling); the count is the new
    // number of rows views may show.
    void rowsFetched(int count);
    // Every row is there; recordCount() is exact.
    void fetchFinished();
    // A row could not be fetched; the rows before it stay.
    void fetchFailed(const QString &errorText);
    void currentRowChanged(int row);
    void kindsChanged();
    void rowChanged(int row);
    void rowRemoved(int row);

private:
    bool run(bool keepResult);
    bool prepareRun();
    QueryRunner::Step openOnEngine(const QByteArray &text);
    bool completeRun(QueryRunner::Step step, bool keepResult);
    void engineOpened(quint64 serial);
    void joinEngineThread();
    void fetchBatch();
    void endFetch(QueryRunner::Step step);
    void stopWatching();
    void afterBatch(int generation, int rowsBefore);
    void publishRows(bool force);
    bool connectionStillOurs() const;
    void releaseRunner();
    void connectionLost();
    bool writeRow(const QString &sql, const QVariantList &bindings, int replaceRow);
    bool beginWrite(QSqlDatabase &db);
    bool endWrite(QSqlDatabase &db, bool ok);
    QString returningList() const;
    QString keyCondition(int row, QVariantList *bindings) const;
    bool typedValues(const QMap<int, QVariant> &values, QStringList *columns, QVariantList *bindings);

    QString m_connectionName;
    QStringList m_lines;
    bool m_requestLive = true;
    FetchMode m_fetchMode = FetchMode::Progressive;
    bool m_active = false;
    bool m_hasResultSet = false;
    bool m_fetching = false;
    qint64 m_rowsAffected = 0;
    QString m_error;
    int m_current = -1;
    int m_published = 0; // rows announced by opened()/rowsFetched()
    QElapsedTimer m_publishClock;
    ResultSet m_result;
    LiveTableInfo m_live;
    std::unique_ptr<QueryRunner> m_runner;
    const void *m_handle = nullptr; // the connection's native handle the runner works on
    qsizetype m_errorOffset = -1;
    bool m_incomplete = false;
    // The open in the background: the thread owns m_runner and m_result until it is joined.
    bool m_opening = false;
    std::thread m_engineThread;
    QueryRunner::Step m_engineStep = QueryRunner::Step::Failed;
    quint64 m_openSerial = 0;
    QTimer *m_batchTimer = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};
