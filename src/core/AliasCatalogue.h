#pragma once
// The alias catalogue ADS.ini in the program folder: its entries in file order, the default
// alias, and what kind of database each catalogue value names.

#include <QList>
#include <QString>

class IniFile;

// One row of the catalogue: the key's position (decimal text from 0), the key, its value.
struct AliasEntry
{
    QString index;
    QString alias;
    QString value;

    bool operator==(const AliasEntry &) const = default;
};

// Where a catalogue value points to.
struct AliasLocation
{
    enum class Kind { Invalid, SqliteFile, PostgresUrl, Odbc };

    Kind kind = Kind::Invalid;
    QChar tableType;        // the letter after ';' (A, C, N, V), kept but not used
    QString filePath;       // SqliteFile: absolute path
    QString host;           // PostgresUrl
    int port = 5432;
    QString databaseName;
    QString userName;       // from the URL; empty means the login supplies it
    QString password;
    QString connectOptions; // libpq options from the URL's query, ';'-separated for QPSQL
    QString odbcConnection; // Odbc: connection string or DSN
    bool isDictionary = false;
    QString errorText;      // Invalid: why
};

class AliasCatalogue
{
public:
    static constexpr const char *FileName = "ADS.ini";
    static constexpr const char *Section = "DATABASES";

    AliasCatalogue() = default;

    // Reads programFolder + "ADS.ini". A missing file or section gives no entries (and the
    // default alias "ORVEXNET_GLOBAL").
    static AliasCatalogue load(const QString &programFolder);
    // The catalogue of an already parsed profile; relative paths resolve against programFolder.
    static AliasCatalogue fromIni(const IniFile &ini, const QString &programFolder);

    const QList<AliasEntry> &entries() const { return m_entries; }
    QString defaultAlias() const { return m_defaultAlias; }
    QString programFolder() const { return m_programFolder; }
    QString filePath() const;

    // The value of an alias, looked up without regard to letter case; *found says whether the
    // catalogue holds it.
    QString value(const QString &alias, bool *found = nullptr) const;
    bool contains(const QString &alias) const;

    // Parses a catalogue value: optional ";" + table-type letter, then a file path, a
    // postgresql:// URL or "odbc:" + connection string.
    static AliasLocation parseLocation(const QString &value, const QString &programFolder);

private:
    QList<AliasEntry> m_entries;
    QString m_defaultAlias = QStringLiteral("ORVEXNET_GLOBAL");
    QString m_programFolder;
};
