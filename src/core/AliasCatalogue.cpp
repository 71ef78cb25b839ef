#include "AliasCatalogue.h"

#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The catalogue is named "ADS.ini"; a copy from a Windows share may differ in letter case.
QString findCatalogueFile(const QString &programFolder)
{
    const QDir dir(programFolder);
    const QString exact = dir.filePath(QLatin1String(AliasCatalogue::FileName));
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList all = dir.entryList(QDir::Files);
    for (const QString &name : all) {
        if (name.compare(QLatin1String(AliasCatalogue::FileName), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return exact;
}

bool startsWithNoCase(const QString &text, QLatin1String prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

AliasCatalogue AliasCatalogue::load(const QString &programFolder)
{
    // A missing or unreadable file reads as an empty profile.
    const IniFile ini = IniFile::readFile(findCatalogueFile(programFolder)).valueOr(IniFile());
    return fromIni(ini, programFolder);
}

AliasCatalogue AliasCatalogue::fromIni(const IniFile &ini, const QString &programFolder)
{
    AliasCatalogue catalogue;
    catalogue.m_programFolder = programFolder;
    const QString section = QLatin1String(Section);
    const auto keys = ini.entries(section);
    catalogue.m_entries.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A repeated key reads as its first occurrence, as every profile reader answers it.
        bool found = false;
        const QString value = ini.value(section, keys[i].first, &found);
        catalogue.m_entries.append({QString::number(i), keys[i].first,
                                    found ? value : QStringLiteral("0")});
    }
    if (!ini.value(section, QStringLiteral("wexo_GLOBAL")).isEmpty())
        catalogue.m_defaultAlias = QStringLiteral("wExo_GLOBAL");
    else if (!ini.value(section, QStringLiteral("QAR_GLOBAL")).isEmpty())
        catalogue.m_defaultAlias = QStringLiteral("QAR_GLOBAL");
    else
        catalogue.m_defaultAlias = QStringLiteral("ORVEXNET_GLOBAL");
    return catalogue;
}

QString AliasCatalogue::filePath() const
{
    return findCatalogueFile(m_programFolder);
}

QString AliasCatalogue::value(const QString &alias, bool *found) const
{
    for (const AliasEntry &entry : m_entries) {
        if (entry.alias.compare(alias, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return entry.value;
        }
    }
    if (found)
        *found = false;
    return {};
}

bool AliasCatalogue::contains(const QString &alias) const
{
    bool found = false;
    value(alias, &found);
    return found;
}

AliasLocation AliasCatalogue::parseLocation(const QString &value, const QString &programFolder)
{
    AliasLocation location;
    QString text = value.trimmed();
    static const QRegularExpression tableType(QStringLiteral("\\s*;\\s*([ACNVacnv])\\s*$"));
    const QRegularExpressionMatch match = tableType.match(text);
    if (match.hasMatch()) {
        location.tableType = match.captured(1).at(0).toUpper();
        text.truncate(match.capturedStart());
    }
    if (text.isEmpty()) {
        location.errorText = QStringLiteral("Must specify connection string before getting a server connection.");
        return location;
    }

    if (startsWithNoCase(text, QLatin1String("postgresql://"))
        || startsWithNoCase(text, QLatin1String("postgres://"))) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) {
            location.errorText = QStringLiteral("Invalid database URL: %1").arg(text);
            return location;
        }
        location.kind = AliasLocation::Kind::PostgresUrl;
        location.host = url.host();
        location.port = url.port(5432);
        location.databaseName = url.path(QUrl::FullyDecoded).mid(1);
        location.userName = url.userName(QUrl::FullyDecoded);
        location.password = url.password(QUrl::FullyDecoded);
        QStringList options;
        QStringList given;
        for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            given << item.first;
            options << item.first + u'=' + item.second;
        }
        // The window waits for the server. A connect to an unreachable host must not freeze it for
        // minutes, and a peer that falls silent during a statement (a dropped network) must be
        // noticed: libpq alone would wait in PQgetResult for ever. Keepalive probes from 10 s of
        // silence on, three 5 s apart, and at most 30 s for unacknowledged data end such a wait
        // within about half a minute. Values in the URL itself win.
        static const std::pair<const char *, const char *> defaults[] = {
            {"connect_timeout", "10"},  {"keepalives", "1"},      {"keepalives_idle", "10"},
            {"keepalives_interval", "5"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "30000"},
        };
        for (const auto &[key, fallback] : defaults) {
            if (!given.contains(QLatin1String(key)))
                options << QLatin1String(key) + u'=' + QLatin1String(fallback);
        }
        location.connectOptions = options.join(u';');
        location.isDictionary = location.userName.isEmpty();
        return location;
    }

    if (startsWithNoCase(text, QLatin1String("odbc:"))) {
        location.kind = AliasLocation::Kind::Odbc;
        location.odbcConnection = text.mid(5).trimmed();
        if (location.odbcConnection.isEmpty()) {
            location.kind = AliasLocation::Kind::Invalid;
            location.errorText = QStringLiteral("Must specify connection string before getting a server connection.");
        }
        // An ODBC source carries its own credentials in its DSN or connection string.
        return location;
    }

    // Catalogues shared with Windows clients write paths with backslashes.
    QString path = text;
    path.replace(u'\\', u'/');
    location.kind = AliasLocation::Kind::SqliteFile;
    location.filePath = QDir::cleanPath(QDir(programFolder).absoluteFilePath(path));
    location.isDictionary = location.filePath.endsWith(QLatin1String(".ADD"), Qt::CaseInsensitive);
    return location;
}
