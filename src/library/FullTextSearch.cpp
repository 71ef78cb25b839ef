#include "FullTextSearch.h"

#include "AdsConnection.h"
#include "AdsQuery.h"
#include "FullTextQuery.h"

FullTextSearch::FullTextSearch(AdsConnection *library, QObject *queryOwner, QObject *parent)
    : QObject(parent)
    , m_connection(library)
    , m_owner(queryOwner)
{
}

void FullTextSearch::run(const QString &term)
{
    auto *query = new AdsQuery(m_owner);
    query->setObjectName(QStringLiteral("QrySuche"));
    AdsQuery *previous = m_latest;
    m_latest = query;
    // A failed search's query is never on screen; nothing reads it once a newer one exists.
    if (previous && previous != m_lastShown)
        previous->deleteLater();

    query->setActive(false);
    query->setRequestLive(false);
    query->setDatabase(m_connection->database());
    query->clearSql();
    for (const QString &line : FullTextQuery::lines(term, m_connection->engine()))
        query->addSqlLine(line);
    m_lastSucceeded = query->open();
    if (!m_lastSucceeded) {
        Q_EMIT failed(query->errorText());
        return;
    }
    AdsQuery *formerlyShown = m_lastShown;
    m_lastShown = query;
    Q_EMIT succeeded(query);
    // The grid has been pointed at the new query by now.
    if (formerlyShown)
        formerlyShown->deleteLater();
}
