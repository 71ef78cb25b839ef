#include "FullTextQuery.h"

namespace FullTextQuery {

QString termLiteral(const QString &term, AdsConnection::Engine engine)
{
    const QByteArray hex = term.toUtf8().toHex();
    switch (engine) {
    case AdsConnection::Engine::SQLite:
        // A blob literal cast to text keeps every byte, NUL included.
        return QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(hex));
    case AdsConnection::Engine::PostgreSQL:
        if (term.contains(QChar(u'\0')))
            return QStringLiteral("CAST(NULL AS text)");
        return QStringLiteral("convert_from(decode('%1', 'hex'), 'UTF8')").arg(QString::fromLatin1(hex));
    case AdsConnection::Engine::ODBC:
    case AdsConnection::Engine::None:
        break;
    }
    // Engines without a known hex form get the standard literal with doubled apostrophes.
    QString quoted = term;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString descriptionCandidates(const QString &term, AdsConnection::Engine engine)
{
    const QString literal = termLiteral(term, engine);
    return QStringLiteral("SELECT ID, BESCHREIBUNG FROM SQL_ABFRAGEN WHERE BESCHREIBUNG IS NOT NULL "
                          "AND NOT (CONTAINS(SQL_BEFEHL, %1) OR CONTAINS(SUCHBEGRIFF, %1))")
        .arg(literal);
}

QStringList lines(const QString &term, AdsConnection::Engine engine, const QList<qint64> &describedIds)
{
    const QString literal = termLiteral(term, engine);
    QStringList ids;
    ids.reserve(describedIds.size());
    for (const qint64 id : describedIds)
        ids << QString::number(id);
    return {QStringLiteral("select * FROM SQL_ABFRAGEN WHERE CONTAINS ( SQL_BEFEHL, %1)").arg(literal),
            QStringLiteral("OR CONTAINS (  SUCHBEGRIFF, %1)").arg(literal),
            ids.isEmpty() ? QStringLiteral("OR 1 = 0") : QStringLiteral("OR ID IN (%1)").arg(ids.join(u','))};
}

} // namespace FullTextQuery
