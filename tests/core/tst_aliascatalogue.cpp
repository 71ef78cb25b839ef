/*
 * Checks how an alias catalogue is read from an INI-style file named ADS.ini. AliasCatalogue::load
 * takes the directory, not the file. Entries come only from the [DATABASES] section, in file
 * order, and lookups ignore letter case. When no listed key has a usable value, the default alias
 * falls back to a fixed name. parseLocation sorts an alias value into a SQLite file, a PostgreSQL
 * URL, an ODBC string or an invalid value, resolving relative paths against a given directory.
 * Each case writes its own file into a fresh QTemporaryDir, so no case sees another's file.
 */
#include "AliasCatalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestAliasCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultAlias_data();
    void defaultAlias();
    void entriesInFileOrder();
    void lookupIgnoresCase();
    void missingFileOrSection_data();
    void missingFileOrSection();
    void location_data();
    void location();
    void serverOptionsFromTheUrlWin();

private:
    // Returns the directory, not the file path, because load() looks for the file inside a
    // directory. Writing under another name yields a directory without ADS.ini.
    static QString writeCatalogue(const QTemporaryDir &dir, const QByteArray &content,
                                  const QString &name = QStringLiteral("ADS.ini"));
};

QString TestAliasCatalogue::writeCatalogue(const QTemporaryDir &dir, const QByteArray &content,
                                           const QString &name)
{
    QFile file(dir.filePath(name));
    // qFatal ends the run, since a missing file would silently turn a case into the "no file"
    // case.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test catalogue");
    return dir.path();
}

// The rows show the order of preference: wexo_GLOBAL when it has a non-blank value, then
// QAR_GLOBAL, then the fixed fallback. The result is spelled "wExo_GLOBAL" whatever letter case
// the file used, and keys outside [DATABASES] do not count.
void TestAliasCatalogue::defaultAlias_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected");

    QTest::newRow("both keys have values")
        << QByteArray("[DATABASES]\r\nQAR_GLOBAL=/q.ADD\r\nwexo_GLOBAL=/w.ADD\r\n") << "wExo_GLOBAL";
    QTest::newRow("key in other letter case")
        << QByteArray("[databases]\r\nWEXO_global=/w.ADD\r\n") << "wExo_GLOBAL";
    QTest::newRow("empty wexo value falls to QAR")
        << QByteArray("[DATABASES]\r\nwexo_GLOBAL=\r\nQAR_GLOBAL=/q.ADD\r\n") << "QAR_GLOBAL";
    QTest::newRow("blank wexo value falls to QAR")
        << QByteArray("[DATABASES]\r\nwexo_GLOBAL=   \r\nQAR_GLOBAL=/q.ADD\r\n") << "QAR_GLOBAL";
    QTest::newRow("neither, ORVEXNET absent")
        << QByteArray("[DATABASES]\r\nwexo_GLOBAL=\r\nOTHER=/o.ADD\r\n") << "ORVEXNET_GLOBAL";
    QTest::newRow("keys only in another section")
        << QByteArray("[OTHER]\r\nwexo_GLOBAL=/w\r\n[DATABASES]\r\nX=/x\r\n") << "ORVEXNET_GLOBAL";
}

void TestAliasCatalogue::defaultAlias()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QCOMPARE(AliasCatalogue::load(writeCatalogue(dir, ini)).defaultAlias(), expected);
}

void TestAliasCatalogue::entriesInFileOrder()
{
    // Twelve aliases, ALIAS_z down to ALIAS_o, are written in reverse alphabetical order, so file
    // order differs from sorted order. The ';' comment line and the sections before and after must
    // not add entries.
    QByteArray ini = "; suite aliases\r\n[OTHER]\r\nA=1\r\n[DATABASES]\r\n";
    for (int i = 0; i < 12; ++i)
        ini += QByteArray("ALIAS_") + char('z' - i) + "=/data/db" + QByteArray::number(i) + ".ADD;A\r\n";
    ini += "\r\n[LATER]\r\nB=2\r\n";
    QTemporaryDir dir;
    const AliasCatalogue catalogue = AliasCatalogue::load(writeCatalogue(dir, ini));

    QCOMPARE(catalogue.entries().size(), 12);
    for (int i = 0; i < 12; ++i) {
        const AliasEntry &entry = catalogue.entries().at(i);
        // index is the entry's position as text: "0" to "11".
        QCOMPARE(entry.index, QString::number(i));
        QCOMPARE(entry.alias, QStringLiteral("ALIAS_") + QChar(u'z' - i));
        // The value is shown as the profile holds it, table-type letter included.
        QCOMPARE(entry.value, QStringLiteral("/data/db%1.ADD;A").arg(i));
    }
}

void TestAliasCatalogue::lookupIgnoresCase()
{
    QTemporaryDir dir;
    const AliasCatalogue catalogue = AliasCatalogue::load(writeCatalogue(
        dir, "[DATABASES]\r\nQar_Global=/first.ADD\r\nqar_global=/second.ADD\r\nEMPTY=\r\n"));
    bool found = false;
    QCOMPARE(catalogue.value(QStringLiteral("QAR_GLOBAL"), &found), QStringLiteral("/first.ADD"));
    QVERIFY(found);
    // A repeated key shows the value a profile lookup gives: the first one.
    QCOMPARE(catalogue.entries().at(1).value, QStringLiteral("/first.ADD"));
    // found is true for a key whose value is empty, which tells it apart from a key that is
    // absent.
    QCOMPARE(catalogue.value(QStringLiteral("empty"), &found), QString());
    QVERIFY(found);
    QVERIFY(!catalogue.contains(QStringLiteral("MISSING")));
}

void TestAliasCatalogue::missingFileOrSection_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("ini");

    // The file is written as other.ini, so the directory has no ADS.ini. All three rows must give
    // no entries and the fallback default alias.
    QTest::newRow("no file") << "other.ini" << QByteArray("[DATABASES]\r\nwexo_GLOBAL=/w\r\n");
    QTest::newRow("no section") << "ADS.ini" << QByteArray("[SETTINGS]\r\nwexo_GLOBAL=/w\r\n");
    QTest::newRow("empty file") << "ADS.ini" << QByteArray();
}

void TestAliasCatalogue::missingFileOrSection()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, ini);
    QTemporaryDir dir;
    const AliasCatalogue catalogue = AliasCatalogue::load(writeCatalogue(dir, ini, fileName));
    QVERIFY(catalogue.entries().isEmpty());
    QCOMPARE(catalogue.defaultAlias(), QStringLiteral("ORVEXNET_GLOBAL"));
}

void TestAliasCatalogue::location_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("where"); // file path, host:port/db, or ODBC string
    QTest::addColumn<QString>("user");
    QTest::addColumn<QChar>("tableType");
    QTest::addColumn<bool>("dictionary");

    using K = AliasLocation::Kind;
    QTest::newRow("absolute file") << "/data/lib.sqlite" << int(K::SqliteFile) << "/data/lib.sqlite"
                                   << "" << QChar() << false;
    // A relative path is resolved against "/prog". The letter after ';' is trimmed and
    // upper-cased, " ; c" becoming 'C'.
    QTest::newRow("relative file with letter")
        << "daten/oxnet.add ; c" << int(K::SqliteFile) << "/prog/daten/oxnet.add" << "" << QChar(u'C') << true;
    // Backslashes become slashes, and "..\\" climbs from /prog to the root: /prog/../DATEN becomes
    // /DATEN.
    QTest::newRow("backslash path") << "..\\DATEN\\OXNET.ADD;A" << int(K::SqliteFile)
                                    << "/DATEN/OXNET.ADD" << "" << QChar(u'A') << true;
    // Q is none of A, C, N or V, so ";Q" stays part of the path.
    QTest::newRow("letter other than A C N V is part of the path")
        << "/d/x.db;Q" << int(K::SqliteFile) << "/d/x.db;Q" << "" << QChar() << false;
    QTest::newRow("server without user is a dictionary")
        << "postgresql://db.local:5433/suite" << int(K::PostgresUrl) << "db.local:5433/suite" << ""
        << QChar() << true;
    // Without a port in the URL, port 5432 is expected. The query part and the ";V" letter do not
    // end up in host or database name.
    QTest::newRow("server with user")
        << "postgresql://alice:pw@db.local/suite?sslmode=disable;V" << int(K::PostgresUrl)
        << "db.local:5432/suite" << "alice" << QChar(u'V') << false;
    QTest::newRow("odbc") << "ODBC:DSN=Suite;UID=x" << int(K::Odbc) << "DSN=Suite;UID=x" << ""
                          << QChar() << false;
    // An empty value or a bare letter gives Invalid, with the fixed error text checked below.
    QTest::newRow("empty") << "" << int(K::Invalid) << "" << "" << QChar() << false;
    QTest::newRow("letter only") << ";A" << int(K::Invalid) << "" << "" << QChar(u'A') << false;
}

void TestAliasCatalogue::location()
{
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(QString, where);
    QFETCH(QString, user);
    QFETCH(QChar, tableType);
    QFETCH(bool, dictionary);

    const AliasLocation location = AliasCatalogue::parseLocation(value, QStringLiteral("/prog"));
    QCOMPARE(int(location.kind), kind);
    QCOMPARE(location.tableType, tableType);
    QCOMPARE(location.isDictionary, dictionary);
    QCOMPARE(location.userName, user);
    // Only the fields of the parsed kind are compared. For a URL, host, port and database name are
    // joined as host:port/db, and the options must contain connect_timeout=.
    switch (location.kind) {
    case AliasLocation::Kind::SqliteFile:
        QCOMPARE(location.filePath, where);
        break;
    case AliasLocation::Kind::PostgresUrl:
        QCOMPARE(QStringLiteral("%1:%2/%3").arg(location.host).arg(location.port).arg(location.databaseName), where);
        QVERIFY(location.connectOptions.contains(QLatin1String("connect_timeout=")));
        break;
    case AliasLocation::Kind::Odbc:
        QCOMPARE(location.odbcConnection, where);
        break;
    case AliasLocation::Kind::Invalid:
        QCOMPARE(location.errorText,
                 QStringLiteral("Must specify connection string before getting a server connection."));
        break;
    }
}

void TestAliasCatalogue::serverOptionsFromTheUrlWin()
{
    // libpq takes the last of two values, so a default must never follow the URL's own one.
    const AliasLocation location = AliasCatalogue::parseLocation(
        QStringLiteral("postgresql://db.local/suite?keepalives_idle=1&connect_timeout=3"), QStringLiteral("/prog"));
    // Options are split on ';' into name → list of values, so a name given twice shows two values.
    // The URL's own keepalives_idle=1 and connect_timeout=3 must each appear once, next to the
    // defaults keepalives=1 and tcp_user_timeout=30000.
    QMap<QString, QStringList> options;
    for (const QString &option : location.connectOptions.split(u';'))
        options[option.section(u'=', 0, 0)] << option.section(u'=', 1);
    QCOMPARE(options.value(QStringLiteral("keepalives_idle")), QStringList{"1"});
    QCOMPARE(options.value(QStringLiteral("connect_timeout")), QStringList{"3"});
    QCOMPARE(options.value(QStringLiteral("keepalives")), QStringList{"1"});
    QCOMPARE(options.value(QStringLiteral("tcp_user_timeout")), QStringList{"30000"});
}

// Runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestAliasCatalogue)
#include "tst_aliascatalogue.moc"
