#pragma once
// Runs the library's full-text search: every search opens a new query on the library connection
// and reports the outcome by signal, so the window binds its data source and plays its sounds in
// one place. The latest query stays alive as QrySuche (a double-click on the grid reads its current
// row); an older one lives only while the grid may still show it. Descriptions hold RTF and are
// matched on their visible text by the core reader: SQLite calls it in process, PostgreSQL
// hands over the candidates whose bytes can show the term, so both engines find the same.

#include "AdsQuery.h"

#include <QObject>
#include <QPointer>
#include <QString>

class AdsConnection;

class FullTextSearch : public QObject
{
    Q_OBJECT

public:
    // Queries are created as children of `queryOwner` (the window) on `library`.
    FullTextSearch(AdsConnection *library, QObject *queryOwner, QObject *parent = nullptr);

    // The query of the latest search, also a failed one; null before the first search.
    AdsQuery *QrySuche() const { return m_latest; }
    bool lastRunSucceeded() const { return m_lastSucceeded; }

    // Searches for `term` exactly as given. The answer is succeeded() or failed().
    void run(const QString &term);

Q_SIGNALS:
    void succeeded(AdsQuery *query);
    void failed(const QString &text);

private:
    // The statements whose description shows the term but whose SQL text and label miss it.
    bool findDescribedHits(const QString &term, QList<qint64> *ids);

    AdsConnection *m_connection;
    QString m_candidateError;
    QObject *m_owner;
    QPointer<AdsQuery> m_latest;
    QPointer<AdsQuery> m_lastShown; // the latest query that opened: the grid may show it
    bool m_lastSucceeded = false;
};
