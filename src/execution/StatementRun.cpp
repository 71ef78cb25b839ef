/*
 * Prepares and runs a statement in one blocking call. keptText splits the text at any line break
 * and drops the lines that keptLines treats as "//" comments. It joins the remaining lines with CR
 * LF. execute gives that text to the query, times the open and builds the message lines from
 * completionLine and rowsAffectedLine.
 */
#include "StatementRun.h"

#include "AdsQuery.h"

#include <QRegularExpression>
#include <QSqlDatabase>

namespace {

// Blanks and control characters (0..32) at both ends, as the comment test sees a line.
QStringView trimmedOfControls(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    // Every code point up to 32 counts as blank, so a tab-indented "//" line is still a comment.
    while (begin < end && line.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && line.at(end - 1).unicode() <= 32)
        --end;
    return line.sliced(begin, end - begin);
}

} // namespace

QStringList StatementRun::keptLines(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (!trimmedOfControls(line).startsWith(QLatin1String("//")))
            kept << line;
    }
    return kept;
}

QString StatementRun::keptText(const QString &sqlBefehl)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = sqlBefehl.split(lineBreak);
    // A trailing break leaves an empty last piece; dropping it turns "a\n" into "a\r\n" rather
    // than "a\r\n\r\n".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString &line : keptLines(lines))
        text += line + QLatin1String("\r\n");
    return text;
}

QString StatementRun::completionLine(double seconds, const QLocale &locale)
{
    QLocale l(locale);
    // "%10.2f" never groups thousands.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Padding to width 10 and then trimming leaves just the number, e.g. 3.14159 gives "3,14"
    // under a German locale.
    const QString number = QStringLiteral("%1").arg(l.toString(seconds, 'f', 2), 10).trimmed();
    return QStringLiteral("Befehl korrekt in ") + number + QStringLiteral(" Sekunden ausgeführt");
}

QString StatementRun::rowsAffectedLine(qint64 rows)
{
    // Only exactly 1 takes the singular; 0 gives "0 Zeilen betroffen".
    return rows == 1 ? QStringLiteral("1 Zeile betroffen") : QStringLiteral("%1 Zeilen betroffen").arg(rows);
}

StatementRun::Outcome StatementRun::execute(AdsQuery &qry, const QSqlDatabase &connection,
                                            const QString &sqlBefehl, const QLocale &locale)
{
    Outcome outcome;
    // The watch starts before the query is deactivated, so the seconds cover the reset, the
    // filtering and the open.
    LMDStopWatch1.start();
    qry.setActive(false);
    qry.setDatabase(connection);
    qry.setSqlText(keptText(sqlBefehl));
    const bool opened = qry.open();
    outcome.seconds = double(LMDStopWatch1.nsecsElapsed()) / 1e9;
    if (!opened) {
        outcome.messageLines << qry.errorText();
        return outcome;
    }
    outcome.ok = true;
    outcome.messageLines << completionLine(outcome.seconds, locale);
    // A statement with a result set gets only the completion line.
    if (!qry.hasResultSet())
        outcome.messageLines << rowsAffectedLine(qry.rowsAffected());
    return outcome;
}
