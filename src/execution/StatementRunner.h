#pragma once
// Runs a statement of the library for the window: re-points the execution connection, hands the
// engine the statement without the workbench comments and lets it work on a thread of its own,
// so the window keeps painting and can stop the run. Reports the outcome by signal, so the window
// wires its panel, sounds and data source once and never waits on a return value. A row that
// fails after the run was reported makes the run a failure after all.

#include "SqlDialect.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

class AdsConnection;
class AdsQuery;
class QTimer;

class StatementRunner : public QObject
{
    Q_OBJECT

public:
    struct Outcome
    {
        double seconds = 0;
        bool hasResultSet = false;
        // The completion line, and for a statement without result set the rows line.
        QStringList messageLines;
    };

    // Runs on `connection` into `query` (the run query QRY); both belong to the window.
    StatementRunner(AdsConnection *connection, AdsQuery *query, QObject *parent = nullptr);

    void setLocale(const QLocale &locale) { m_locale = locale; }

    // Starts a run of `sqlBefehl` on `alias` and returns at once. The answer is succeeded() or
    // failed(); a run that succeeded can still fail later while its remaining rows arrive.
    // Ignored while a run is under way.
    void run(const QString &alias, const QString &sqlBefehl);
    // True from run() until the last row is there (or the run failed or was stopped).
    bool isRunning() const { return m_phase != Phase::Idle; }
    // Stops the run: a statement still working ends as failed(cancelledText()); a result that is
    // filling keeps its rows so far, marked incomplete, and the run reports failed(cancelledText()).
    void cancel();

    // "Befehl korrekt in <seconds> Sekunden ausgeführt", seconds as "%10.2f" with the locale's
    // decimal separator, trimmed.
    static QString completionLine(double seconds, const QLocale &locale = QLocale());
    // "1 Zeile betroffen", "3 Zeilen betroffen".
    static QString rowsAffectedLine(qint64 rows);
    // What the panel shows while the statement works, e.g. "Befehl läuft seit 3,2 Sekunden …".
    static QString runningLine(double seconds, const QLocale &locale = QLocale());
    static QString cancelledText();
    // "Zeile 2, Spalte 7: " before the engine's text; line and column count from 1.
    static QString positionPrefix(int line, int column);

    // Where in a statement an engine's error lies: the UTF-8 byte offset `sentOffset` into the
    // text sent (the engine text's lines joined with CR LF), taken back through the comment
    // rewrite. Line and column count from 0 in the statement; the column in UTF-16 units.
    // False when the offset does not fall into the text.
    static bool statementPlace(const SqlDialect::MappedText &engine, const QByteArray &sent,
                               qsizetype sentOffset, const QString &statement, int *line, int *column);

    // Covers setting the text, filtering and opening; not the connect.
    QElapsedTimer LMDStopWatch1;

Q_SIGNALS:
    void succeeded(const StatementRunner::Outcome &outcome);
    void failed(const QString &text);
    // The engine has the statement; elapsed() follows a few times a second until it answers.
    void started();
    void elapsed(double seconds);
    // Before failed(): the engine named the place of its error (line and column from 0, the
    // column in UTF-16 units of the statement's line).
    void errorAt(int line, int column);
    // isRunning() turned false.
    void finished();

private:
    enum class Phase { Idle, Opening, Filling };

    void fail(const QString &text);
    void onOpenFinished(bool ok);
    void onFetchFailed(const QString &text);
    void onFetchFinished();
    void setPhase(Phase phase);
    void stopCancelledFill();

    AdsConnection *m_connection;
    AdsQuery *m_query;
    QTimer *m_ticker;
    QLocale m_locale;
    Phase m_phase = Phase::Idle;
    bool m_cancelRequested = false;
    QString m_statement;
    SqlDialect::MappedText m_engineText;
    QString m_lateError;
    quint64 m_runNumber = 0;
};

Q_DECLARE_METATYPE(StatementRunner::Outcome)
