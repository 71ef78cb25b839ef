/*
 * Stores an unsaved statement as a text file and names where it goes once it has been offered.
 * encode builds the bytes: three "//" header lines with time, label, alias and ID, then the SQL's
 * lines from TextFile::splitLines. The result is UTF-8 with a byte-order mark and CR LF after
 * every line. write creates the folder and passes those bytes to TextFile::writeBytes, turning its
 * Status into a bool and an error text. keptPath derives a second file name in the same folder.
 */
#include "StatementDraft.h"

#include "TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace StatementDraft {

QString defaultPath()
{
    // AppLocalDataLocation is the per-user, per-application data folder of QStandardPaths.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
           + QStringLiteral("/SQL-Entwurf.sql");
}

QByteArray encode(const Draft &draft)
{
    QStringList lines = {
        QStringLiteral("// Nicht gespeicherter Entwurf vom %1").arg(draft.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))),
        QStringLiteral("// Bezeichnung: %1").arg(draft.label),
        QStringLiteral("// Alias: %1, ID: %2").arg(draft.alias).arg(draft.id),
    };
    lines += TextFile::splitLines(draft.sql);
    // The bytes EF BB BF are the UTF-8 byte-order mark; they come first, before any line.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : std::as_const(lines))
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

bool write(const QString &path, const Draft &draft, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const Status written = TextFile::writeBytes(path, encode(draft));
    // Status converts to true on success; only on failure is its error text read.
    if (written)
        return true;
    if (error)
        *error = QStringLiteral("In %1 kann nicht geschrieben werden: %2").arg(path, written.error());
    return false;
}

QString keptPath(const QString &path, const QDateTime &offered)
{
    const QFileInfo info(path);
    // completeBaseName is the name up to the last dot, and suffix is what follows it. So
    // "/d/SQL-Entwurf.sql" becomes "/d/SQL-Entwurf-" plus a stamp in the form yyyyMMdd-HHmmss,
    // plus ".sql".
    return info.absolutePath() + u'/' + info.completeBaseName() + u'-'
           + offered.toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'.' + info.suffix();
}

} // namespace StatementDraft
