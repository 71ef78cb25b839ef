/*
 * Drives one background run through the phases Idle, Opening and Filling. run reconnects, maps the
 * statement to engine text and opens the query in the background. The query's openFinished,
 * fetchFailed and fetchFinished signals then move the phase on, and finished() is emitted when a
 * running phase drops back to Idle. statementPlace maps an engine's error offset back to a line
 * and column of the user's statement. m_runNumber keeps a deferred failure from touching a newer
 * run.
 */
#include "StatementRunner.h"

#include "AdsConnection.h"
#include "AdsQuery.h"

#include <QTimer>

namespace {

SqlDialect::Brackets bracketsOf(AdsConnection::Engine engine)
{
    // PostgreSQL gets the Code brackets; every other engine gets QuoteNames.
    return engine == AdsConnection::Engine::PostgreSQL ? SqlDialect::Brackets::Code
                                                       : SqlDialect::Brackets::QuoteNames;
}

// Index just past the line break at `i` (CR LF, LF or CR), or i when none starts there.
qsizetype pastBreak(const QString &text, qsizetype i)
{
    // CR LF counts as a single break: in "a\r\nb", pastBreak(text, 1) returns 3.
    if (i < text.size() && text[i] == u'\r')
        return i + 1 < text.size() && text[i + 1] == u'\n' ? i + 2 : i + 1;
    if (i < text.size() && text[i] == u'\n')
        return i + 1;
    return i;
}

// Where line `line` (from 0) of the text starts, or the text's size when it has fewer lines.
qsizetype startOfLine(const QString &text, int line)
{
    qsizetype i = 0;
    // Each break found uses up one line; other characters are stepped over, so
    // startOfLine("a\r\nb", 1) is 3.
    while (line > 0 && i < text.size()) {
        const qsizetype next = pastBreak(text, i);
        if (next != i) {
            --line;
            i = next;
        } else {
            ++i;
        }
    }
    return i;
}

qsizetype endOfLine(const QString &text, qsizetype i)
{
    // Returns the index of the next CR or LF, or the size when the line is the last.
    while (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
        ++i;
    return i;
}

// Line and column (from 0) of an index of the text.
void lineAndColumn(const QString &text, qsizetype index, int *line, int *column)
{
    int l = 0;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < index) {
        const qsizetype next = pastBreak(text, i);
        if (next != i && next <= index) {
            ++l;
            start = next;
            i = next;
        } else {
            ++i;
        }
    }
    *line = l;
    *column = int(index - start);
}

} // namespace

StatementRunner::StatementRunner(AdsConnection *connection, AdsQuery *query, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_query(query)
    , m_ticker(new QTimer(this))
{
    m_ticker->setInterval(100);
    connect(m_ticker, &QTimer::timeout, this, [this] {
        Q_EMIT elapsed(double(LMDStopWatch1.nsecsElapsed()) / 1e9);
    });
    connect(m_query, &AdsQuery::openFinished, this, &StatementRunner::onOpenFinished);
    connect(m_query, &AdsQuery::fetchFailed, this, &StatementRunner::onFetchFailed);
    connect(m_query, &AdsQuery::fetchFinished, this, &StatementRunner::onFetchFinished);
}

void StatementRunner::run(const QString &alias, const QString &sqlBefehl)
{
    if (isRunning())
        return;
    // The new run number makes a queued failure of an earlier run do nothing.
    ++m_runNumber;
    m_lateError.clear();
    m_cancelRequested = false;
    m_connection->disconnectFromDatabase();
    m_connection->setAliasName(alias);
    // A failed connect reaches fail() while still Idle, so failed() is emitted without finished().
    if (!m_connection->connectToDatabase()) {
        fail(m_connection->errorText());
        return;
    }
    // Started after the connect, so connection time is not measured.
    LMDStopWatch1.start();
    m_query->close();
    m_query->setDatabase(m_connection->database());
    Result<SqlDialect::MappedText> text = SqlDialect::mappedEngineText(sqlBefehl, bracketsOf(m_connection->engine()));
    if (!text) {
        fail(text.error());
        return;
    }
    // Statement and engine text are kept for statementPlace when the open fails.
    m_statement = sqlBefehl;
    m_engineText = std::move(*text);
    m_query->setSqlText(m_engineText.text);
    setPhase(Phase::Opening);
    Q_EMIT started();
    m_ticker->start();
    m_query->openInBackground();
}

void StatementRunner::cancel()
{
    // While opening, the engine is asked to stop and the answer arrives as onOpenFinished(false).
    // While filling, the rows so far are kept. In Idle nothing happens.
    if (m_phase == Phase::Opening) {
        m_cancelRequested = true;
        m_query->cancel();
    } else if (m_phase == Phase::Filling) {
        stopCancelledFill();
    }
}

void StatementRunner::onOpenFinished(bool ok)
{
    // Ignores an open answer that arrives after a cancelled fill or a failure.
    if (m_phase != Phase::Opening)
        return;
    m_ticker->stop();
    Outcome outcome;
    outcome.seconds = double(LMDStopWatch1.nsecsElapsed()) / 1e9;
    if (!ok) {
        // A cancel reports cancelledText() instead of the engine's error.
        if (m_cancelRequested) {
            fail(cancelledText());
            return;
        }
        QString text = m_query->errorText();
        int line = 0;
        int column = 0;
        if (statementPlace(m_engineText, m_query->sqlText().toUtf8(), m_query->errorOffset(), m_statement, &line,
                           &column)) {
            Q_EMIT errorAt(line, column);
            // Users count characters, not UTF-16 units.
            const QString lineText = m_statement.mid(startOfLine(m_statement, line));
            // The column is given in code points: "äö𝄞x" with column 4 in UTF-16 units is 3 code
            // points, shown as column 4.
            const int shownColumn = int(QStringView(lineText).left(column).toUcs4().size()) + 1;
            text = positionPrefix(line + 1, shownColumn) + text;
        }
        fail(text);
        return;
    }
    outcome.hasResultSet = m_query->hasResultSet();
    outcome.messageLines << completionLine(outcome.seconds, m_locale);
    if (!outcome.hasResultSet)
        outcome.messageLines << rowsAffectedLine(m_query->rowsAffected());
    // The phase is set directly so finished() is not emitted yet. succeeded() always comes before
    // finished().
    const bool filling = m_query->isFetching();
    if (filling)
        m_phase = Phase::Filling;
    Q_EMIT succeeded(outcome);
    if (!filling)
        setPhase(Phase::Idle);
    else if (m_cancelRequested)
        stopCancelledFill(); // the stop came while the first page was on its way
}

void StatementRunner::stopCancelledFill()
{
    // Unlike fail(), the query is not closed, so the rows fetched so far stay visible.
    m_phase = Phase::Idle;
    m_query->cancel();
    Q_EMIT failed(cancelledText());
    Q_EMIT finished();
}

void StatementRunner::fail(const QString &text)
{
    m_ticker->stop();
    // A failed run leaves no result behind; a view that showed the run query becomes empty.
    m_query->close();
    // Read before the phase is reset, so finished() follows only a run that was under way.
    const bool wasRunning = isRunning();
    m_phase = Phase::Idle;
    Q_EMIT failed(text);
    if (wasRunning)
        Q_EMIT finished();
}

void StatementRunner::setPhase(Phase phase)
{
    const bool wasRunning = isRunning();
    m_phase = phase;
    if (wasRunning && !isRunning())
        Q_EMIT finished();
}

void StatementRunner::onFetchFailed(const QString &text)
{
    // A row failure is only recorded here; it is reported once the fetch ends.
    if (m_phase == Phase::Filling)
        m_lateError = text;
}

void StatementRunner::onFetchFinished()
{
    if (m_phase != Phase::Filling)
        return;
    if (m_lateError.isEmpty()) {
        setPhase(Phase::Idle);
        return;
    }
    // The rows before the failing one would pass for the whole result: the run failed. The query
    // is closed once it has left its own fetch code; a newer run by then has its own outcome.
    const QString text = m_lateError;
    m_lateError.clear();
    const quint64 run = m_runNumber;
    // Queued, so the query is closed after it has left its fetch code. The run check skips the
    // call when a newer run has started or the phase has changed.
    QMetaObject::invokeMethod(this, [this, text, run] {
        if (run == m_runNumber && m_phase == Phase::Filling)
            fail(text);
    }, Qt::QueuedConnection);
}

bool StatementRunner::statementPlace(const SqlDialect::MappedText &engine, const QByteArray &sent,
                                     qsizetype sentOffset, const QString &statement, int *line, int *column)
{
    if (sentOffset < 0 || sentOffset > sent.size())
        return false;
    // "At the end of the input" points past the final line break: the place is after the last word.
    qsizetype offset = sentOffset;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    qsizetype rest = offset;
    while (rest < sent.size() && isBlank(sent.at(rest)))
        ++rest;
    if (rest == sent.size()) {
        while (offset > 0 && isBlank(sent.at(offset - 1)))
            --offset;
    }
    const QString prefix = QString::fromUtf8(sent.left(offset));
    const qsizetype lastBreak = prefix.lastIndexOf(QLatin1String("\r\n"));
    const int sentLine = int(prefix.count(QLatin1String("\r\n")));
    // The column is in UTF-16 units of the decoded prefix after the last CR LF.
    const qsizetype sentColumn = lastBreak < 0 ? prefix.size() : prefix.size() - lastBreak - 2;
    // The sent lines are the engine text's lines; only the line breaks may differ.
    const qsizetype lineStart = startOfLine(engine.text, sentLine);
    // Clamped to the line's end, so a column past a shorter engine line stays on that line.
    const qsizetype enginePosition = qMin(lineStart + sentColumn, endOfLine(engine.text, lineStart));
    // Takes the engine-text index back to an index of the original statement.
    const qsizetype position = SqlDialect::statementPosition(engine, enginePosition);
    if (position > statement.size())
        return false;
    lineAndColumn(statement, position, line, column);
    return true;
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

QString StatementRunner::runningLine(double seconds, const QLocale &locale)
{
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // One decimal place, e.g. "Befehl läuft seit 3,2 Sekunden …" under a German locale.
    return QStringLiteral("Befehl läuft seit ") + l.toString(seconds, 'f', 1)
           + QStringLiteral(" Sekunden … (Abbrechen mit Esc oder dem Knopf)");
}

QString StatementRunner::cancelledText()
{
    return QStringLiteral("Abgebrochen durch Benutzer");
}

QString StatementRunner::positionPrefix(int line, int column)
{
    // Expects line and column counted from 1; onOpenFinished adds the 1 before calling.
    return QStringLiteral("Zeile %1, Spalte %2: ").arg(line).arg(column);
}
