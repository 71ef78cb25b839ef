#include "AdsQuery.h"

#include "ConnectionWatch.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <climits>

#include <poll.h>

namespace {

// Rows per call while filling in the background, and the time one turn of the loop may take.
constexpr int BatchRows = 512;
constexpr int SliceMilliseconds = 8;

QString sqlErrorText(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

// A failure must never reach the user as an empty message (some drivers give none).
QString orFallback(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Die Datenbank hat die Anfrage ohne Fehlertext abgelehnt.") : text;
}

} // namespace

AdsQuery::AdsQuery(QObject *parent)
    : QObject(parent)
    , m_batchTimer(new QTimer(this))
{
    m_batchTimer->setInterval(0);
    m_batchTimer->setSingleShot(true);
    connect(m_batchTimer, &QTimer::timeout, this, &AdsQuery::fetchBatch);
    // A query lets go of its native statement before its connection closes.
    connect(ConnectionWatch::instance(), &ConnectionWatch::aboutToClose, this, [this](const QString &name) {
        if (name == m_connectionName)
            close();
    });
}

AdsQuery::~AdsQuery()
{
    joinEngineThread();
    stopWatching();
    releaseRunner();
}

namespace {

const void *nativeHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    return h.isValid() && h.data() ? *static_cast<void *const *>(h.constData()) : nullptr;
}

} // namespace

bool AdsQuery::connectionStillOurs() const
{
    return m_handle && nativeHandle(database()) == m_handle;
}

void AdsQuery::releaseRunner()
{
    if (!m_runner)
        return;
    // A connection closed behind our back no longer belongs to Qt: let go without using it as
    // Qt's (the runner knows what, if anything, is still its own to free).
    if (connectionStillOurs())
        m_runner->cancel();
    else
        m_runner->abandon();
    m_runner.reset();
    m_handle = nullptr;
}

void AdsQuery::setDatabase(const QSqlDatabase &db)
{
    if (db.connectionName() != m_connectionName)
        close();
    m_connectionName = db.connectionName();
}

QSqlDatabase AdsQuery::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void AdsQuery::setSql(const QStringList &lines)
{
    m_lines = lines;
}

void AdsQuery::setSqlText(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // As with a list of lines, a final line break does not start another (empty) line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    m_lines = lines;
}

QString AdsQuery::sqlText() const
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QLatin1String("\r\n");
    return text;
}

void AdsQuery::addSqlLine(const QString &line)
{
    m_lines.append(line);
}

void AdsQuery::clearSql()
{
    m_lines.clear();
}

void AdsQuery::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

bool AdsQuery::open()
{
    return run(true);
}

bool AdsQuery::execSql()
{
    const bool ok = run(false);
    const qint64 affected = m_rowsAffected;
    close();
    m_rowsAffected = affected;
    return ok;
}

bool AdsQuery::run(bool keepResult)
{
    if (!prepareRun())
        return false;
    return completeRun(openOnEngine(sqlText().toUtf8()), keepResult);
}

bool AdsQuery::prepareRun()
{
    close();
    m_error.clear();
    m_errorOffset = -1;
    m_rowsAffected = 0;
    QSqlDatabase db = database();
    // The server or the network dropped the connection at an earlier request: open it again
    // before sending anything, so the next run works.
    if (ConnectionWatch::isDead(db)) {
        if (const Status reopened = ConnectionWatch::reopen(db); !reopened.ok()) {
            m_error = reopened.error();
            return false;
        }
    }
    if (!db.isValid() || !db.isOpen()) {
        m_error = db.isValid() ? sqlErrorText(db.lastError()) : QString();
        if (m_error.isEmpty())
            m_error = QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet.");
        return false;
    }
    m_runner = QueryRunner::create(db);
    m_handle = nativeHandle(db);
    return true;
}

// The engine's part of an open: the text up to the first page. Touches only the runner and the
// result, so it may run on the engine thread.
QueryRunner::Step AdsQuery::openOnEngine(const QByteArray &text)
{
    if (!m_runner->start(text, m_result))
        return QueryRunner::Step::Failed;
    QueryRunner::Step step;
    do {
        step = m_runner->fetch(m_result, qMax(1, FirstPageRows - m_result.rowCount()), true);
    } while (step == QueryRunner::Step::More && m_result.rowCount() < FirstPageRows);
    return step;
}

bool AdsQuery::completeRun(QueryRunner::Step step, bool keepResult)
{
    if (step == QueryRunner::Step::Failed) {
        m_error = orFallback(m_runner->errorText());
        m_errorOffset = m_runner->errorOffset();
        releaseRunner();
        m_result.clear();
        return false;
    }
    m_active = true;
    m_hasResultSet = m_runner->hasResultSet();
    m_rowsAffected = m_runner->rowsAffected();
    m_current = m_result.rowCount() > 0 ? 0 : -1;
    m_published = m_result.rowCount();
    m_publishClock.start();
    if (step == QueryRunner::Step::Done) {
        endFetch(step);
    } else {
        m_fetching = true;
        if (!keepResult || m_fetchMode == FetchMode::Blocking) {
            fetchAll();
        } else {
            if (m_runner->socket() >= 0) {
                m_notifier = new QSocketNotifier(qintptr(m_runner->socket()), QSocketNotifier::Read, this);
                connect(m_notifier, &QSocketNotifier::activated, this, &AdsQuery::fetchBatch);
            }
            m_batchTimer->start();
        }
    }
    if (!m_error.isEmpty()) {
        // A row failed while the whole result was read at once: the request failed, and a
        // half result must not pass for the complete one.
        const QString error = m_error;
        close();
        m_error = error;
        return false;
    }
    Q_EMIT opened();
    return true;
}

void AdsQuery::afterBatch(int generation, int rowsBefore)
{
    const int previous = m_current;
    if (generation != m_result.generation()) {
        m_current = m_result.rowCount() > 0 ? 0 : -1;
        m_published = m_result.rowCount();
        m_publishClock.start();
        Q_EMIT resultReset();
    } else if (m_result.rowCount() > rowsBefore) {
        if (m_current < 0)
            m_current = 0;
        publishRows(false);
    }
    if (m_current != previous)
        Q_EMIT currentRowChanged(m_current);
}

void AdsQuery::publishRows(bool force)
{
    // Views redo their row geometry on every insertion; a few times a second keeps the count
    // moving without making the fill wait for the views.
    constexpr qint64 PublishMilliseconds = 250;
    if (m_result.rowCount() <= m_published)
        return;
    if (!force && m_publishClock.isValid() && m_publishClock.elapsed() < PublishMilliseconds)
        return;
    m_published = m_result.rowCount();
    m_publishClock.start();
    Q_EMIT rowsFetched(m_published);
}

void AdsQuery::fetchBatch()
{
    if (!m_fetching || !m_runner)
        return;
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (!connectionStillOurs()) {
        connectionLost();
        return;
    }
    const int generation = m_result.generation();
    const int before = m_result.rowCount();
    QElapsedTimer slice;
    slice.start();
    QueryRunner::Step step;
    for (;;) {
        step = m_runner->fetch(m_result, BatchRows, false);
        const qint64 left = SliceMilliseconds - slice.elapsed();
        if (step == QueryRunner::Step::More && left > 0)
            continue;
        // The server is usually a moment away from the next rows: wait for them inside the slice
        // rather than going round the event loop for every packet.
        if (step == QueryRunner::Step::WouldBlock && left > 0 && m_runner->socket() >= 0) {
            pollfd fd{m_runner->socket(), POLLIN, 0};
            if (::poll(&fd, 1, int(left)) > 0)
                continue;
        }
        break;
    }
    afterBatch(generation, before);
    if (step == QueryRunner::Step::More) {
        m_batchTimer->start();
    } else if (step == QueryRunner::Step::WouldBlock) {
        if (m_notifier)
            m_notifier->setEnabled(true);
        else
            m_batchTimer->start();
    } else {
        endFetch(step);
    }
}

bool AdsQuery::fetchAll()
{
    if (!m_fetching || !m_runner)
        return m_error.isEmpty();
    stopWatching();
    if (!connectionStillOurs()) {
        connectionLost();
        return false;
    }
    const int generation = m_result.generation();
    const int before = m_result.rowCount();
    QueryRunner::Step step;
    do {
        step = m_runner->fetch(m_result, INT_MAX, true);
    } while (step == QueryRunner::Step::More);
    afterBatch(generation, before);
    endFetch(step);
    return step == QueryRunner::Step::Done;
}

void AdsQuery::connectionLost()
{
    releaseRunner();
    stopWatching();
    m_fetching = false;
    m_error = QStringLiteral("Die Verbindung zur Datenbank wurde geschlossen.");
    publishRows(true);
    Q_EMIT fetchFailed(m_error);
    Q_EMIT fetchFinished();
}

void AdsQuery::stopWatching()
{
    m_batchTimer->stop();
    delete m_notifier;
    m_notifier = nullptr;
}

void AdsQuery::endFetch(QueryRunner::Step step)
{
    stopWatching();
    m_fetching = false;
    if (!m_runner)
        return;
    m_hasResultSet = m_runner->hasResultSet();
    m_rowsAffected = m_runner->rowsAffected();
    publishRows(true);
    if (step == QueryRunner::Step::Failed) {
        m_error = orFallback(m_runner->errorText());
        Q_EMIT fetchFailed(m_error);
    }
    QList<ColumnKind> before;
    for (int c = 0; c < m_result.columnCount(); ++c)
        before << m_result.columnKind(c);
    m_runner->finish(m_result, m_requestLive && step == QueryRunner::Step::Done ? &m_live : nullptr);
    for (int c = 0; c < m_result.columnCount(); ++c) {
        if (before.at(c) != m_result.columnKind(c)) {
            Q_EMIT kindsChanged();
            break;
        }
    }
    Q_EMIT fetchFinished();
}

void AdsQuery::close()
{
    if (m_opening) {
        // Interrupted and taken back; the open reports nothing any more.
        joinEngineThread();
        const quint64 serial = ++m_openSerial;
        const QString error = m_runner ? orFallback(m_runner->errorText()) : orFallback(QString());
        releaseRunner();
        m_result.clear();
        // Told from the event loop: the close may be part of taking the window down.
        QMetaObject::invokeMethod(this, [this, error, serial] {
            if (serial != m_openSerial)
                return; // a newer open has its own outcome
            m_error = error;
            Q_EMIT openFinished(false);
        }, Qt::QueuedConnection);
    }
    stopWatching();
    releaseRunner();
    m_incomplete = false;
    const bool wasActive = m_active;
    if (wasActive)
        Q_EMIT aboutToClose();
    m_active = false;
    m_fetching = false;
    m_hasResultSet = false;
    m_result.clear();
    m_published = 0;
    m_live = {};
    m_current = -1;
    if (wasActive) {
        Q_EMIT closed();
        Q_EMIT currentRowChanged(-1);
    }
}

int AdsQuery::fieldIndex(const QString &name) const
{
    if (m_opening)
        return -1;
    const QStringList &names = m_result.columnNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant AdsQuery::value(int row, int column) const
{
    if (m_opening)
        return {};
    if (row < 0 || row >= m_result.rowCount() || column < 0 || column >= m_result.columnCount())
        return {};
    return m_result.value(row, column);
}

QVariant AdsQuery::fieldByName(const QString &name) const
{
    return fieldValue(fieldIndex(name));
}

void AdsQuery::moveTo(int row)
{
    if (m_result.rowCount() == 0)
        return;
    if (row >= m_result.rowCount() && m_fetching)
        fetchAll();
    row = qBound(0, row, m_result.rowCount() - 1);
    if (row != m_current) {
        m_current = row;
        Q_EMIT currentRowChanged(row);
    }
}

void AdsQuery::first() { moveTo(0); }
void AdsQuery::prior() { moveTo(m_current - 1); }
void AdsQuery::next() { moveTo(m_current + 1); }

void AdsQuery::last()
{
    fetchAll();
    moveTo(m_result.rowCount() - 1);
}
