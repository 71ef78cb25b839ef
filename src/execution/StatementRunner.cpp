#include "StatementRunner.h"

#include "AdsConnection.h"
#include "AdsQuery.h"
#include "SqlDialect.h"

namespace {

SqlDialect::Brackets bracketsOf(AdsConnection::Engine engine)
{
    return engine == AdsConnection::Engine::PostgreSQL ? SqlDialect::Brackets::Code
                                                       : SqlDialect::Brackets::QuoteNames;
}

} // namespace

StatementRunner::StatementRunner(AdsConnection *connection, AdsQuery *query, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_query(query)
{
    connect(m_query, &AdsQuery::fetchFailed, this, &StatementRunner::onFetchFailed);
    connect(m_query, &AdsQuery::fetchFinished, this, &StatementRunner::onFetchFinished);
}

void StatementRunner::run(const QString &alias, const QString &sqlBefehl)
{
    ++m_runNumber;
    m_awaitingRows = false;
    m_lateError.clear();
    m_connection->disconnectFromDatabase();
    m_connection->setAliasName(alias);
    if (!m_connection->connectToDatabase()) {
        fail(m_connection->errorText());
        return;
    }
    LMDStopWatch1.start();
    m_query->close();
    m_query->setDatabase(m_connection->database());
    const Result<QString> text = SqlDialect::engineText(sqlBefehl, bracketsOf(m_connection->engine()));
    if (!text) {
        fail(text.error());
        return;
    }
    m_query->setSqlText(*text);
    const bool opened = m_query->open();
    Outcome outcome;
    outcome.seconds = double(LMDStopWatch1.nsecsElapsed()) / 1e9;
    if (!opened) {
        fail(m_query->errorText());
        return;
    }
    outcome.hasResultSet = m_query->hasResultSet();
    outcome.messageLines << completionLine(outcome.seconds, m_locale);
    if (!outcome.hasResultSet)
        outcome.messageLines << rowsAffectedLine(m_query->rowsAffected());
    m_awaitingRows = m_query->isFetching();
    Q_EMIT succeeded(outcome);
}

void StatementRunner::fail(const QString &text)
{
    // A failed run leaves no result behind; a view that showed the run query becomes empty.
    m_query->close();
    Q_EMIT failed(text);
}

void StatementRunner::onFetchFailed(const QString &text)
{
    if (m_awaitingRows)
        m_lateError = text;
}

void StatementRunner::onFetchFinished()
{
    if (!m_awaitingRows)
        return;
    m_awaitingRows = false;
    if (m_lateError.isEmpty())
        return;
    // The rows before the failing one would pass for the whole result: the run failed. The query
    // is closed once it has left its own fetch code; a newer run by then has its own outcome.
    const QString text = m_lateError;
    m_lateError.clear();
    const quint64 run = m_runNumber;
    QMetaObject::invokeMethod(this, [this, text, run] {
        if (run == m_runNumber)
            fail(text);
    }, Qt::QueuedConnection);
}

QString StatementRunner::completionLine(double seconds, const QLocale &locale)
{
    QLocale l(locale);
    // "%10.2f" never groups thousands.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString number = QStringLiteral("%1").arg(l.toString(seconds, 'f', 2), 10).trimmed();
    return QStringLiteral("Befehl korrekt in ") + number + QStringLiteral(" Sekunden ausgeführt");
}

QString StatementRunner::rowsAffectedLine(qint64 rows)
{
    return rows == 1 ? QStringLiteral("1 Zeile betroffen") : QStringLiteral("%1 Zeilen betroffen").arg(rows);
}
