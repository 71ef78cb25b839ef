#pragma once
// The logic of a run of the execute button: the comment filter, the timed open of the run query
// (LMDStopWatch1 covers setting the text, filtering and opening) and the texts of the outcome.
// The main window wires it to the statement table, the connection and the message panel.

#include <QElapsedTimer>
#include <QLocale>
#include <QString>
#include <QStringList>

class AdsQuery;
class QSqlDatabase;

class StatementRun
{
public:
    struct Outcome
    {
        bool ok = false;
        double seconds = 0;
        // Success: the completion line, and for a statement without result set the rows line.
        // Failure: the engine's error text.
        QStringList messageLines;
    };

    // Drops every line that, trimmed of blanks and control characters, starts with "//"; the
    // other lines are kept as they are.
    static QStringList keptLines(const QStringList &lines);
    // The kept lines, each followed by CR LF: the text the run query gets.
    static QString keptText(const QString &sqlBefehl);
    // "Befehl korrekt in <seconds> Sekunden ausgeführt", seconds as "%10.2f" with the locale's
    // decimal separator, trimmed.
    static QString completionLine(double seconds, const QLocale &locale = QLocale());
    // "1 Zeile betroffen", "3 Zeilen betroffen".
    static QString rowsAffectedLine(qint64 rows);

    // Steps 7 to 10 of a run: deactivates QRY, points it at the connection, sets the filtered
    // text, opens it, and reads the stop watch.
    Outcome execute(AdsQuery &qry, const QSqlDatabase &connection, const QString &sqlBefehl,
                    const QLocale &locale = QLocale());

    QElapsedTimer LMDStopWatch1;
};
