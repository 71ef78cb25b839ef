#include "AdsConnection.h"

#include "ConnectionWatch.h"
#include "SqlContains.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <atomic>

namespace {

const char *const NotValidText = "TAdsConnection.AliasName is not valid";
const char *const EmptyAliasText = "Must specify connection string before getting a server connection.";

// A fresh installation has no catalogue yet: say what is missing and where, not only that the
// alias is unknown.
QString missingCatalogueText(const QString &programFolder)
{
    return QStringLiteral("Der Alias-Katalog \"ADS.ini\" wurde nicht gefunden.\n\n"
                          "Das Programm sucht ihn in seinem Programmordner:\n%1\n\n"
                          "Legen Sie dort eine ADS.ini mit dem Abschnitt [DATABASES] an, die jedem "
                          "Alias eine Datenbank zuordnet (SQLite-Datei, PostgreSQL-URL oder "
                          "ODBC-Datenquelle; Beispiele im README, Abschnitt \"Your own databases\").")
        .arg(QDir::toNativeSeparators(programFolder));
}

// The dictionary's system user. The two login handlers spell it "AdsSys" (library) and "ADSSYS"
// (execution): one user to the program, but two roles to PostgreSQL, whose role names keep their
// letter case. Every spelling logs in as "AdsSys", the role the library connection has always used.
const char *const SystemRole = "AdsSys";

// Every open gets a name of its own, so a query left over from an earlier open never
// silently runs on the next one.
QString nextConnectionName(const QString &owner)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("AdsConnection-%1-%2")
        .arg(owner.isEmpty() ? QStringLiteral("unnamed") : owner)
        .arg(++counter);
}

// The driver hands its handle out as a pointer in a QVariant; Qt names the libpq one by its
// typedef ("PGconn*") or by its struct ("pg_conn*"), so both are accepted.
template<typename Handle>
Handle *driverHandle(const QSqlDatabase &db, const char *typeName, const char *otherName = nullptr)
{
    if (!db.isValid() || !db.isOpen())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid())
        return nullptr;
    if (qstrcmp(v.typeName(), typeName) != 0 && (!otherName || qstrcmp(v.typeName(), otherName) != 0))
        return nullptr;
    return *static_cast<Handle *const *>(v.constData());
}

QString errorOf(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("The database could not be opened.") : text;
}

// Qt's ODBC driver puts "DSN=" in front of any text without DRIVER=, SERVER= or ".dsn", so a
// connection string that names its source as "DSN=x;…" would reach the driver manager as
// "DSN=DSN=x;…". Such a string is handed over with the source name first and without its key.
QString odbcDatabaseName(const QString &connection)
{
    for (const char *passedAsIs : {"DRIVER=", "SERVER=", ".dsn"})
        if (connection.contains(QLatin1String(passedAsIs), Qt::CaseInsensitive))
            return connection;
    QStringList parts = connection.split(u';');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        if (part.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive)) {
            parts.removeAt(i);
            parts.prepend(part.mid(4));
            return parts.join(u';');
        }
    }
    return connection;
}

} // namespace

AdsConnection::AdsConnection(QObject *parent)
    : QObject(parent)
{
}

AdsConnection::~AdsConnection()
{
    disconnectFromDatabase();
}

void AdsConnection::setCatalogue(const AliasCatalogue &catalogue)
{
    m_catalogue = catalogue;
}

const AliasCatalogue &AdsConnection::catalogue() const
{
    // The client finds the catalogue in the folder of the running program.
    if (!m_catalogue)
        m_catalogue = AliasCatalogue::load(QCoreApplication::applicationDirPath());
    return *m_catalogue;
}

bool AdsConnection::setAliasName(const QString &alias)
{
    if (m_connected)
        return false;
    m_aliasName = alias;
    return true;
}

bool AdsConnection::isConnected() const
{
    return m_connected;
}

QSqlDatabase AdsConnection::database() const
{
    if (!m_connected)
        return {};
    return QSqlDatabase::database(m_connectionName, false);
}

bool AdsConnection::fail(const QString &text)
{
    m_errorText = text;
    return false;
}

void AdsConnection::dropDatabase()
{
    if (m_connectionName.isEmpty())
        return;
    // Queries finalize their statements first: an SQLite connection that still has one is
    // never really closed.
    ConnectionWatch::announceClose(m_connectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    m_engine = Engine::None;
}

bool AdsConnection::connectToDatabase()
{
    if (m_connected)
        return true;
    m_errorText.clear();
    if (m_aliasName.trimmed().isEmpty())
        return fail(QLatin1String(EmptyAliasText));
    bool found = false;
    const QString value = catalogue().value(m_aliasName, &found);
    if (!found) {
        const AliasCatalogue &known = catalogue();
        if (known.entries().isEmpty() && !known.programFolder().isEmpty()
            && !QFileInfo::exists(known.filePath()))
            return fail(missingCatalogueText(known.programFolder()));
        return fail(QLatin1String(NotValidText));
    }
    m_location = AliasCatalogue::parseLocation(value, catalogue().programFolder());
    if (m_location.kind == AliasLocation::Kind::Invalid)
        return fail(m_location.errorText);

    QString userName = m_location.userName.isEmpty() ? m_userName : m_location.userName;
    QString password = m_location.password;
    if (m_location.isDictionary)
        Q_EMIT login(userName, password);
    if (m_location.isDictionary && userName.compare(QLatin1String(SystemRole), Qt::CaseInsensitive) == 0)
        userName = QLatin1String(SystemRole);

    m_connectionName = nextConnectionName(objectName());
    bool ok = false;
    switch (m_location.kind) {
    case AliasLocation::Kind::SqliteFile:
        ok = openSqlite();
        break;
    case AliasLocation::Kind::PostgresUrl:
        ok = openPostgres(userName, password);
        break;
    case AliasLocation::Kind::Odbc:
        ok = openOdbc();
        break;
    case AliasLocation::Kind::Invalid:
        break;
    }
    if (!ok) {
        dropDatabase();
        return false;
    }
    m_connected = true;
    Q_EMIT connected();
    return true;
}

bool AdsConnection::openSqlite()
{
    const QString path = m_location.filePath;
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("The database file %1 does not exist.").arg(path));
    if (!info.isFile())
        return fail(QStringLiteral("%1 is not a database file.").arg(path));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // mode=rw opens the file without ever creating it, even if it vanished since the check above.
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return fail(QStringLiteral("%1: %2").arg(path, errorOf(db.lastError())));
    {
        // SQLite reads the file only on the first statement; a text file fails here.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return fail(QStringLiteral("%1 is not a database: %2").arg(path, errorOf(probe.lastError())));
        // The library file is shared by workstations: wait for a writer instead of failing at once.
        probe.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        probe.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    m_engine = Engine::SQLite;
    sqlite3 *handle = driverHandle<sqlite3>(db, "sqlite3*");
    if (!handle)
        return fail(QStringLiteral("%1: the SQLite handle is not available.").arg(path));
    if (const Status registered = SqlContains::registerOnSqlite(handle); !registered)
        return fail(QStringLiteral("%1: %2").arg(path, registered.error()));
    return true;
}

bool AdsConnection::openPostgres(const QString &userName, const QString &password)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    db.setHostName(m_location.host);
    db.setPort(m_location.port);
    db.setDatabaseName(m_location.databaseName);
    db.setUserName(userName);
    db.setPassword(password);
    db.setConnectOptions(m_location.connectOptions);
    if (!db.open())
        return fail(errorOf(db.lastError()));
    m_engine = Engine::PostgreSQL;
    return true;
}

bool AdsConnection::openOdbc()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return fail(QStringLiteral("The ODBC driver of Qt SQL is not installed."));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
    db.setDatabaseName(odbcDatabaseName(m_location.odbcConnection));
    if (!db.open())
        return fail(errorOf(db.lastError()));
    m_engine = Engine::ODBC;
    return true;
}

void AdsConnection::disconnectFromDatabase()
{
    if (!m_connected)
        return;
    Q_EMIT aboutToDisconnect();
    m_connected = false;
    dropDatabase();
    Q_EMIT disconnected();
}

sqlite3 *AdsConnection::nativeSqliteHandle() const
{
    return m_engine == Engine::SQLite ? driverHandle<sqlite3>(database(), "sqlite3*") : nullptr;
}

pg_conn *AdsConnection::nativePgHandle() const
{
    return m_engine == Engine::PostgreSQL ? driverHandle<pg_conn>(database(), "PGconn*", "pg_conn*") : nullptr;
}

bool AdsConnection::ensurePgContainsFunction(QString *error)
{
    if (m_engine != Engine::PostgreSQL)
        return true;
    const Status ensured = SqlContains::ensurePgFunction(database());
    if (!ensured && error)
        *error = ensured.error();
    return ensured.ok();
}
