#pragma once
// The unsaved SQL text of a statement whose post failed at close (e.g. the library connection
// died): kept in a file of the user's local data folder and offered again at the next start.

#include <QDateTime>
#include <QString>

namespace StatementDraft {

struct Draft
{
    QString label;
    QString alias;
    qint64 id = 0;
    QString sql;
    QDateTime when;
};

// "SQL-Entwurf.sql" in the user's local data folder.
QString defaultPath();

// The file: a few "//" lines naming the statement, then the SQL text; UTF-8 with a byte-order
// mark so no character is lost, CR LF line breaks, so the editor's Open loads it as it is.
QByteArray encode(const Draft &draft);

// Writes atomically, creating the folder; false with the reason in *error.
bool write(const QString &path, const Draft &draft, QString *error);

// Where a draft goes once it has been offered: beside it, named after the time it was offered,
// so it is offered once and never overwritten by a later one.
QString keptPath(const QString &path, const QDateTime &offered);

} // namespace StatementDraft
