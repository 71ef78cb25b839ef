#pragma once
// One database connection named by an alias of the catalogue: the library connection
// (AdsConnection_GLOBAL) and the execution connection (AdsConnectionErgebnisAbfrage).
// It resolves the alias, opens the engine the value names and raises the login for dictionaries.

#include "AliasCatalogue.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <optional>

struct sqlite3;
struct pg_conn;

class AdsConnection : public QObject
{
    Q_OBJECT

public:
    enum class Engine { None, SQLite, PostgreSQL, ODBC };
    Q_ENUM(Engine)

    explicit AdsConnection(QObject *parent = nullptr);
    ~AdsConnection() override;

    // The catalogue the alias is looked up in. Without one, the program folder's ADS.ini is
    // read at the first connect.
    void setCatalogue(const AliasCatalogue &catalogue);
    const AliasCatalogue &catalogue() const;

    // Allowed only while disconnected; false (and nothing changed) otherwise.
    bool setAliasName(const QString &alias);
    QString aliasName() const { return m_aliasName; }

    // The user name handed to the login handler as its starting value.
    void setUserName(const QString &userName) { m_userName = userName; }
    QString userName() const { return m_userName; }

    // Looks the alias up and opens the database its value names. False with errorText() set
    // on failure; the connection then stays disconnected.
    bool connectToDatabase();
    // Emits aboutToDisconnect() first so that every data set on the connection closes.
    void disconnectFromDatabase();
    bool isConnected() const;
    QString errorText() const { return m_errorText; }

    // The open database (invalid while disconnected); its connection name is unique per object.
    QSqlDatabase database() const;
    QString connectionName() const { return m_connectionName; }
    Engine engine() const { return m_engine; }
    AliasLocation location() const { return m_location; }

    // The engines' own handles, for what Qt SQL does not offer (null for another engine).
    sqlite3 *nativeSqliteHandle() const;
    pg_conn *nativePgHandle() const;

    // Creates the CONTAINS functions in a PostgreSQL library database (no-op on other engines).
    bool ensurePgContainsFunction(QString *error = nullptr);

Q_SIGNALS:
    // Raised while connecting, only when the alias names a dictionary; handlers set both.
    void login(QString &userName, QString &password);
    void aboutToDisconnect();
    void connected();
    void disconnected();

private:
    bool fail(const QString &text);
    void dropDatabase();
    bool openSqlite();
    bool openPostgres(const QString &userName, const QString &password);
    bool openOdbc();

    mutable std::optional<AliasCatalogue> m_catalogue; // read on first use when not given
    QString m_aliasName;
    QString m_userName;
    QString m_errorText;
    QString m_connectionName;
    AliasLocation m_location;
    Engine m_engine = Engine::None;
    bool m_connected = false;
};
