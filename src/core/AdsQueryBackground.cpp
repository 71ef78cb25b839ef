// AdsQuery's open in the background: the engine's part of an open runs on a thread of its own,
// which owns the runner and the result until this object takes them back (joins it).

#include "AdsQuery.h"

void AdsQuery::openInBackground()
{
    const quint64 serial = ++m_openSerial;
    if (!prepareRun()) {
        QMetaObject::invokeMethod(this, [this] { Q_EMIT openFinished(false); }, Qt::QueuedConnection);
        return;
    }
    if (!m_runner->runsOnAnyThread()) {
        const bool ok = completeRun(openOnEngine(sqlText().toUtf8()), true);
        QMetaObject::invokeMethod(this, [this, ok] { Q_EMIT openFinished(ok); }, Qt::QueuedConnection);
        return;
    }
    m_opening = true;
    m_engineThread = std::thread([this, serial, text = sqlText().toUtf8()] {
        m_engineStep = openOnEngine(text);
        // Queued to this object: dropped with it if it is gone (its destructor joins first).
        QMetaObject::invokeMethod(this, [this, serial] { engineOpened(serial); }, Qt::QueuedConnection);
    });
}

void AdsQuery::engineOpened(quint64 serial)
{
    if (serial != m_openSerial || !m_opening)
        return; // closed meanwhile; the close took the thread back
    // The engine is done with its part: take the thread back without interrupting what the
    // statement still has to send.
    m_opening = false;
    joinEngineThread();
    const bool ok = completeRun(m_engineStep, true);
    Q_EMIT openFinished(ok);
}

void AdsQuery::joinEngineThread()
{
    if (!m_engineThread.joinable())
        return;
    // Whoever takes the connection back does not wait for the statement, only for the engine to
    // notice the interruption.
    if (m_opening && m_runner)
        m_runner->interrupt();
    m_engineThread.join();
    m_opening = false;
}

void AdsQuery::cancel()
{
    if (m_opening) {
        if (m_runner)
            m_runner->interrupt();
        return;
    }
    if (!m_fetching)
        return;
    // The rows so far stay on show; the engine drops the rest.
    stopWatching();
    releaseRunner();
    m_fetching = false;
    m_incomplete = true;
    publishRows(true);
    Q_EMIT fetchFinished();
}
