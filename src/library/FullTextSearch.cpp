/*
 * Runs each search on a freshly made query. For engines other than SQLite it first collects the
 * ids of statements whose description text contains the term. It then builds the query lines from
 * the term, the engine and those ids, opens the query and reports the result by signal. m_latest
 * and m_lastShown follow the newest query and the newest one that opened; older queries are
 * released with deleteLater() once nothing can read them.
 */
#include "FullTextSearch.h"

#include "AdsConnection.h"
#include "AdsQuery.h"
#include "DescriptionText.h"
#include "FullTextQuery.h"

#include <QSqlError>
#include <QSqlQuery>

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
    QList<qint64> describedIds;
    // SQLite skips the candidate pass and builds with an empty id list; on other engines a failed
    // pass fails the whole search with m_candidateError.
    m_lastSucceeded = m_connection->engine() == AdsConnection::Engine::SQLite || findDescribedHits(term, &describedIds);
    if (!m_lastSucceeded) {
        Q_EMIT failed(m_candidateError);
        return;
    }
    for (const QString &line : FullTextQuery::lines(term, m_connection->engine(), describedIds))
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

bool FullTextSearch::findDescribedHits(const QString &term, QList<qint64> *ids)
{
    QSqlQuery candidates(m_connection->database());
    candidates.setForwardOnly(true);
    // PostgreSQL picks the descriptions whose bytes can show the term; the client reads those.
    const QString sql = m_connection->engine() == AdsConnection::Engine::PostgreSQL
                            ? FullTextQuery::pgDescriptionCandidates(FullTextQuery::descriptionNeedles(term))
                            : FullTextQuery::descriptionCandidates(term, m_connection->engine());
    if (!candidates.exec(sql)) {
        m_candidateError = candidates.lastError().text();
        return false;
    }
    while (candidates.next()) {
        if (DescriptionText::contains(candidates.value(1).toByteArray(), term))
            ids->append(candidates.value(0).toLongLong());
    }
    // An error met while stepping through the rows fails the pass, even if some ids were already
    // collected.
    if (candidates.lastError().isValid()) {
        m_candidateError = candidates.lastError().text();
        return false;
    }
    return true;
}
