#pragma once
// Runs a statement of the library for the window: re-points the execution connection, hands the
// engine the statement without the workbench comments, times the open and reports the outcome by
// signal, so the window wires its panel, sounds and data source once and never waits on a return
// value. A row that fails after the run was reported makes the run a failure after all.

#include <QElapsedTimer>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

class AdsConnection;
class AdsQuery;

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

    // Starts a run of `sqlBefehl` on `alias`. The answer is succeeded() or failed(); a run that
    // succeeded can still fail later while its remaining rows arrive.
    void run(const QString &alias, const QString &sqlBefehl);

    // "Befehl korrekt in <seconds> Sekunden ausgeführt", seconds as "%10.2f" with the locale's
    // decimal separator, trimmed.
    static QString completionLine(double seconds, const QLocale &locale = QLocale());
    // "1 Zeile betroffen", "3 Zeilen betroffen".
    static QString rowsAffectedLine(qint64 rows);

    // Covers setting the text, filtering and opening; not the connect.
    QElapsedTimer LMDStopWatch1;

Q_SIGNALS:
    void succeeded(const StatementRunner::Outcome &outcome);
    void failed(const QString &text);

private:
    void fail(const QString &text);
    void onFetchFailed(const QString &text);
    void onFetchFinished();

    AdsConnection *m_connection;
    AdsQuery *m_query;
    QLocale m_locale;
    bool m_awaitingRows = false; // the reported run is still fetching
    QString m_lateError;
    quint64 m_runNumber = 0;
};

Q_DECLARE_METATYPE(StatementRunner::Outcome)
