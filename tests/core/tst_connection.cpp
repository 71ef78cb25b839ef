/*
 * Tests AdsConnection against aliases from an ini catalogue that point at SQLite files in a
 * temporary program folder and, when TestSupport::pgUrl() is set, at a PostgreSQL test database.
 * initTestCase() must run first: it creates the files, the AdsSys role and the two URL members
 * that catalogue() writes into the ini. The tests cover connecting and disconnecting, error texts,
 * when the login signal is raised, keepalive socket options, recovery after a silent network,
 * release of SQLite statements on close, and the CONTAINS predicate. The silent network comes from
 * SilentRelay, a loopback proxy on its own thread that stops answering once a trigger text passes.
 */
#include "AdsConnection.h"
#include "AdsQuery.h"
#include "AliasCatalogue.h"
#include "CodePage.h"
#include "EngineCase.h"
#include "IniFile.h"
#include "SqlContains.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <linux/filter.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Name of the test database that initTestCase() creates through TestSupport::freshPgDatabase() and
// that both URL members point at.
const char *const PgDatabase = "oxnet_conn_test";

// The catalogue alias of each engine's library database.
QString libraryAlias(TestEngine engine)
{
    return engine == TestEngine::SQLite ? QStringLiteral("LIB_SQLITE") : QStringLiteral("PG_USER");
}

// How many of the process's open files are that file (a leaked SQLite connection keeps its own).
int openHandlesTo(const QString &path)
{
    // Each entry in /proc/self/fd is a symlink to an open file, so the canonical path is compared
    // with each link target; this works only on Linux.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += QFileInfo(fds.filePath(fd)).symLinkTarget() == target ? 1 : 0;
    return count;
}

int socketOption(int fd, int level, int name)
{
    int value = -1;
    socklen_t size = sizeof value;
    // -1 on failure, so a failed read never equals any of the expected option values.
    return getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
}

// Forwards loopback connections to the test server. Once a client has sent a text holding the
// trigger, its connection falls silent as on a network that went down: nothing is forwarded any
// more, and a socket filter drops the client's packets unanswered (keepalive probes included).
// A silent connection still open after a minute is closed, so a test that fails cannot hang.
class SilentRelay
{
public:
    // Sin_port is left at zero, so the kernel picks a free loopback port and getsockname() reads
    // it back; if any step fails, m_port stays 0, which the test checks before using the relay.
    SilentRelay(quint16 serverPort, QByteArray trigger)
        : m_serverPort(serverPort)
        , m_trigger(std::move(trigger))
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) == 0 && listen(m_listener, 8) == 0
            && getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
        // The thread starts last, after the listener and port are set, because run() uses them at
        // once.
        m_thread = std::thread([this] { run(); });
    }

    // m_stop is noticed within one 100 ms poll round; join() comes before the closes so the thread
    // never uses a closed descriptor.
    ~SilentRelay()
    {
        m_stop = true;
        m_thread.join();
        for (const Pair &pair : m_pairs) {
            ::close(pair.client);
            ::close(pair.server);
        }
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }
    bool gaveUp() const { return m_gaveUp; }

private:
    // One relayed connection: the accepted client socket and the outbound socket to the real
    // server. silentSince is the time the client socket was filtered.
    struct Pair
    {
        int client;
        int server;
        bool silent = false;
        std::chrono::steady_clock::time_point silentSince;
    };

    // A classic BPF program of one instruction that returns 0 keeps zero bytes of each packet, so
    // every packet arriving on this socket is dropped and the client gets no replies or ACKs,
    // which lets its keepalive and user timeout expire.
    static void goSilent(int fd)
    {
        sock_filter dropAll = BPF_STMT(BPF_RET | BPF_K, 0);
        sock_fprog program{1, &dropAll};
        setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
    }

    // Reads one chunk of up to 16 KiB; false on end of stream or error tells the caller to close
    // the pair. The inner loop repeats write() until partial writes add up to the whole chunk.
    // seen collects the client's bytes for the trigger search.
    static bool forward(int from, int to, QByteArray *seen)
    {
        char buffer[16384];
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        if (seen)
            seen->append(buffer, n);
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t w = ::write(to, buffer + sent, std::size_t(n - sent));
            if (w <= 0)
                return false;
            sent += w;
        }
        return true;
    }

    void acceptClient()
    {
        // Each accepted client gets its own new connection to the server; if accept or connect
        // fails, both sockets are closed and no pair is added.
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_serverPort);
        if (client < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        m_pairs.push_back({client, server, false, {}});
    }

    // Each round rebuilds the poll set: the listener at index 0, then client and server of pair k
    // at indexes 2k+1 and 2k+2. Silent pairs ask for no events, so their data stays unread. The
    // 100 ms timeout makes the loop recheck m_stop and the one-minute limit.
    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (const Pair &pair : m_pairs) {
                fds.push_back({pair.client, short(pair.silent ? 0 : POLLIN), 0});
                fds.push_back({pair.server, short(pair.silent ? 0 : POLLIN), 0});
            }
            if (::poll(fds.data(), fds.size(), 100) < 0)
                break;
            // A pair accepted here is appended after fds was built; the loop bound excludes it
            // (two pairs: fds has 5 entries, i takes 0 and 2 only), so it is first polled in the
            // next round.
            if (fds[0].revents & POLLIN)
                acceptClient();
            for (std::size_t i = 0; i + 1 < fds.size() && i / 2 < m_pairs.size(); i += 2) {
                Pair &pair = m_pairs[i / 2];
                bool open = true;
                if (pair.silent) {
                    // A pair still open a minute after going silent means the client never
                    // noticed; gaveUp records this for the test, and the pair is closed.
                    if (std::chrono::steady_clock::now() - pair.silentSince > std::chrono::minutes(1)) {
                        m_gaveUp = true;
                        open = false;
                    }
                } else {
                    QByteArray sent;
                    // POLLHUP also triggers a read, which then returns 0 and closes the pair.
                    if (fds[i + 1].revents & (POLLIN | POLLHUP))
                        open = forward(pair.client, pair.server, &sent);
                    if (open && (fds[i + 2].revents & (POLLIN | POLLHUP)))
                        open = forward(pair.server, pair.client, nullptr);
                    // The trigger is looked for only after forwarding, so the request that holds
                    // it still reaches the server; only then is the client socket filtered. The
                    // search covers just this round's bytes.
                    if (open && sent.contains(m_trigger)) {
                        goSilent(pair.client);
                        pair.silent = true;
                        pair.silentSince = std::chrono::steady_clock::now();
                    }
                }
                if (!open) {
                    ::close(pair.client);
                    ::close(pair.server);
                    // Pairs are only marked here and removed after the loop, so pair indexes stay
                    // in step with the fds entries while the loop runs.
                    pair.client = pair.server = -1;
                }
            }
            std::erase_if(m_pairs, [](const Pair &pair) { return pair.client < 0; });
        }
    }

    quint16 m_serverPort;
    QByteArray m_trigger;
    int m_listener = -1;
    quint16 m_port = 0;
    std::vector<Pair> m_pairs;
    // Atomic because the test thread writes m_stop and reads m_gaveUp while the relay thread uses
    // them; m_pairs is touched only by the relay thread until the destructor has joined it.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_gaveUp{false};
    std::thread m_thread;
};

} // namespace

class TestConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void connectAndDisconnect_data();
    void connectAndDisconnect();
    void connectErrors_data();
    void connectErrors();
    void missingCatalogueSaysWhere();
    void loginOnlyForDictionaries_data();
    void loginOnlyForDictionaries();
    void fixedLoginsReachOneRole_data();
    void fixedLoginsReachOneRole();
    void serverConnectionsProbeForADeadPeer();
    void silentNetworkEndsTheRunAndTheNextRunReconnects();
    void closingReleasesTheQueriesStatements_data();
    void closingReleasesTheQueriesStatements();
    void containsPredicate_data();
    void containsPredicate();
    void containsIsFoundByStatements();
    void containsScansLongFields_data();
    void containsScansLongFields();

private:
    AliasCatalogue catalogue() const;
    // Points a fresh connection at an alias of the test catalogue.
    bool prepare(AdsConnection &connection, const QString &alias);

    // Holds the SQLite files and notes.txt; the catalogue resolves relative file names against
    // this folder.
    QTemporaryDir m_programFolder;
    // Stays empty when no PostgreSQL URL is configured; otherwise the test database URL with user
    // info, and m_pgWithoutUser the same URL with the user info cleared.
    QString m_pgWithUser;
    QString m_pgWithoutUser;
};

void TestConnection::initTestCase()
{
    QVERIFY(m_programFolder.isValid());
    // lib.ADD and lower.add differ only in the case of the extension, so both spellings of the
    // dictionary extension are tested; each file gets a table so it is a real database.
    for (const char *name : {"lib.db", "lib.ADD", "lower.add"}) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(qPrintable(m_programFolder.filePath(QLatin1String(name))), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    QFile text(m_programFolder.filePath(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // Forty copies of a text line, so the file holds readable text rather than an SQLite header.
    text.write(QByteArray("This is a text file and no database at all.\n").repeated(40));
    text.close();

    // Without a server URL the PostgreSQL setup is skipped and both URL members stay empty.
    if (TestSupport::pgUrl().isEmpty())
        return;
    {
        QSqlDatabase admin = TestSupport::freshPgDatabase(QStringLiteral("setup"), QLatin1String(PgDatabase));
        QVERIFY2(admin.isOpen(), qPrintable(admin.lastError().text()));
        QSqlQuery q(admin);
        // The role the library connection's login names; the test server trusts loopback logins.
        QVERIFY(q.exec(QStringLiteral("DO $$ BEGIN CREATE ROLE \"AdsSys\" LOGIN; "
                                      "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")));
        QVERIFY(q.exec(QStringLiteral("GRANT ALL ON SCHEMA public TO \"AdsSys\"")));
        admin.close();
    }
    // The admin handle leaves scope before removeDatabase(), as Qt requires, so the named
    // connection is not still in use when removed.
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    m_pgWithUser = TestSupport::pgUrlFor(QLatin1String(PgDatabase));
    QUrl url(m_pgWithUser);
    url.setUserInfo(QString());
    m_pgWithoutUser = url.toString();
}

AliasCatalogue TestConnection::catalogue() const
{
    // Lines end in CRLF; the ";A" suffix marks the two dictionary entries, and MISSING_DICT also
    // points into a folder that does not exist.
    QByteArray ini = "[DATABASES]\r\n"
                     "LIB_SQLITE=lib.db\r\n"
                     "DICT_SQLITE=lib.ADD;A\r\n"
                     "DICT_LOWER=lower.add\r\n"
                     "MISSING_FILE=nothere.db\r\n"
                     "MISSING_DICT=sub/nothere.ADD;A\r\n"
                     "NOT_A_DB=notes.txt\r\n"
                     "FOLDER=.\r\n"
                     "EMPTY_VALUE=\r\n"
                     "PG_CLOSED=postgresql://127.0.0.1:1/none\r\n";
    ini += "PG_USER=" + m_pgWithUser.toUtf8() + "\r\n";
    ini += "PG_DICT=" + m_pgWithoutUser.toUtf8() + "\r\n";
    QUrl unknownRole(m_pgWithUser);
    unknownRole.setUserName(QStringLiteral("no_such_role"));
    // Same server and database as PG_USER, with only the user name replaced, so only the login
    // fails.
    ini += "PG_NOROLE=" + unknownRole.toString().toUtf8() + "\r\n";
    return AliasCatalogue::fromIni(IniFile::fromBytes(ini), m_programFolder.path());
}

bool TestConnection::prepare(AdsConnection &connection, const QString &alias)
{
    connection.setCatalogue(catalogue());
    connection.setObjectName(QStringLiteral("AdsConnectionErgebnisAbfrage"));
    // Returns whether the alias was accepted; callers check it before connecting.
    return connection.setAliasName(alias);
}

void TestConnection::connectAndDisconnect_data()
{
    EngineCase::addColumn();
    QTest::addColumn<QString>("alias");
    EngineCase::addRows(nullptr, [](QTestData &row, TestEngine engine) { row << libraryAlias(engine); });
    // The extra row expects alias lookup to ignore case, and aliasName() to keep the caller's
    // spelling, as compared below.
    QTest::newRow("sqlite, alias in other case") << int(TestEngine::SQLite) << "lib_sqlite";
}

void TestConnection::connectAndDisconnect()
{
    QFETCH(QString, alias);
    const int engine = int(EngineCase::fetch() == TestEngine::SQLite ? AdsConnection::Engine::SQLite
                                                                      : AdsConnection::Engine::PostgreSQL);
    AdsConnection connection;
    QVERIFY(prepare(connection, alias));
    QSignalSpy closing(&connection, &AdsConnection::aboutToDisconnect);

    QVERIFY2(connection.connectToDatabase(), qPrintable(connection.errorText()));
    QVERIFY(connection.isConnected());
    QCOMPARE(int(connection.engine()), engine);
    QVERIFY(connection.database().isOpen());
    // Only the native handle of the active engine is non-null.
    QCOMPARE(connection.nativeSqliteHandle() != nullptr, engine == int(AdsConnection::Engine::SQLite));
    QCOMPARE(connection.nativePgHandle() != nullptr, engine == int(AdsConnection::Engine::PostgreSQL));
    QSqlQuery q(connection.database());
    QVERIFY2(q.exec(QStringLiteral("SELECT 40 + 2")) && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toInt(), 42);
    // Releases the result set before the alias change and the disconnect below.
    q.finish();

    // Callers must disconnect before re-pointing the connection.
    QVERIFY(!connection.setAliasName(QStringLiteral("DICT_SQLITE")));
    // A refused re-pointing leaves the alias unchanged.
    QCOMPARE(connection.aliasName(), alias);

    connection.disconnectFromDatabase();
    // aboutToDisconnect fires exactly once, and database() is invalid afterwards, not merely
    // closed.
    QCOMPARE(closing.count(), 1);
    QVERIFY(!connection.isConnected());
    QVERIFY(!connection.database().isValid());
    QVERIFY(connection.setAliasName(QStringLiteral("DICT_SQLITE")));
}

// A first start without ADS.ini names the file and the folder it is looked for in; a catalogue
// that exists but lacks the alias keeps the engine's own text.
void TestConnection::missingCatalogueSaysWhere()
{
    QTemporaryDir folder;
    AdsConnection connection;
    connection.setCatalogue(AliasCatalogue::load(folder.path()));
    QVERIFY(connection.setAliasName(QStringLiteral("ORVEXNET_GLOBAL")));
    QVERIFY(!connection.connectToDatabase());
    QVERIFY2(connection.errorText().contains(QStringLiteral("\"ADS.ini\" wurde nicht gefunden")),
             qPrintable(connection.errorText()));
    // The folder is given with native separators, as the user would type it.
    QVERIFY(connection.errorText().contains(QDir::toNativeSeparators(folder.path())));

    // An empty ADS.ini now exists, so the catalogue error gives way to the plain alias error text.
    QFile empty(QDir(folder.path()).filePath(QStringLiteral("ADS.ini")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    connection.setCatalogue(AliasCatalogue::load(folder.path()));
    QVERIFY(!connection.connectToDatabase());
    QCOMPARE(connection.errorText(), QStringLiteral("TAdsConnection.AliasName is not valid"));
}

void TestConnection::connectErrors_data()
{
    QTest::addColumn<QString>("alias");
    // A leading "~" in the error column means the error text must only contain the rest of it.
    QTest::addColumn<QString>("error"); // exact text, or a part of it after "~"
    QTest::addColumn<QString>("mustNotExist");

    QTest::newRow("alias not in catalogue") << "NOBODY" << "TAdsConnection.AliasName is not valid" << "";
    // An empty alias and an alias with an empty value give the same message.
    QTest::newRow("empty alias") << ""
                                 << "Must specify connection string before getting a server connection."
                                 << "";
    QTest::newRow("alias with empty value")
        << "EMPTY_VALUE" << "Must specify connection string before getting a server connection." << "";
    // mustNotExist names a file that the failed connect must not have created in the program
    // folder.
    QTest::newRow("missing sqlite file") << "MISSING_FILE" << "~does not exist" << "nothere.db";
    QTest::newRow("missing dictionary file") << "MISSING_DICT" << "~does not exist" << "sub/nothere.ADD";
    QTest::newRow("text file") << "NOT_A_DB" << "~not a database" << "";
    QTest::newRow("folder") << "FOLDER" << "~not a database file" << "";
    // Port 1 on loopback is expected to refuse connections; the error must name the host.
    QTest::newRow("closed server port") << "PG_CLOSED" << "~127.0.0.1" << "";
    if (EngineCase::runs(TestEngine::PostgreSQL))
        QTest::newRow("login refused") << "PG_NOROLE" << "~no_such_role" << "";
}

void TestConnection::connectErrors()
{
    QFETCH(QString, alias);
    QFETCH(QString, error);
    QFETCH(QString, mustNotExist);
    AdsConnection connection;
    QVERIFY(prepare(connection, alias));
    // The connected signal must never fire on a failed attempt.
    QSignalSpy opened(&connection, &AdsConnection::connected);

    QVERIFY(!connection.connectToDatabase());
    QVERIFY(!connection.isConnected());
    QCOMPARE(opened.count(), 0);
    if (error.startsWith(u'~'))
        QVERIFY2(connection.errorText().contains(error.mid(1)), qPrintable(connection.errorText()));
    else
        QCOMPARE(connection.errorText(), error);
    if (!mustNotExist.isEmpty())
        QVERIFY(!QFile::exists(m_programFolder.filePath(mustNotExist)));
    // A failed connect leaves the connection usable for the next alias.
    QVERIFY(connection.setAliasName(QStringLiteral("LIB_SQLITE")));
    QVERIFY2(connection.connectToDatabase(), qPrintable(connection.errorText()));
}

void TestConnection::loginOnlyForDictionaries_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("raised");
    QTest::newRow("sqlite free tables") << "LIB_SQLITE" << false;
    QTest::newRow("sqlite .ADD") << "DICT_SQLITE" << true;
    // The login signal is expected for dictionary files in either extension case and for a server
    // URL without a user, and never for free-table files or a URL that names its user.
    QTest::newRow("sqlite .add") << "DICT_LOWER" << true;
    if (EngineCase::runs(TestEngine::PostgreSQL)) {
        QTest::newRow("server url with user") << "PG_USER" << false;
        QTest::newRow("server url without user") << "PG_DICT" << true;
    }
}

void TestConnection::loginOnlyForDictionaries()
{
    QFETCH(QString, alias);
    QFETCH(bool, raised);
    AdsConnection connection;
    QVERIFY(prepare(connection, alias));
    // The preset user name is what the handler is offered; the handler then overwrites user and
    // password through its reference parameters.
    connection.setUserName(QStringLiteral("AdsSys"));
    int calls = 0;
    QString offeredUser;
    connect(&connection, &AdsConnection::login, this, [&](QString &user, QString &password) {
        ++calls;
        offeredUser = user;
        user = QStringLiteral("AdsSys");
        password = QStringLiteral("kelto");
    });

    QVERIFY2(connection.connectToDatabase(), qPrintable(connection.errorText()));
    QCOMPARE(calls, raised ? 1 : 0);
    if (raised)
        QCOMPARE(offeredUser, QStringLiteral("AdsSys"));
    if (connection.engine() == AdsConnection::Engine::PostgreSQL) {
        QSqlQuery q(connection.database());
        QVERIFY(q.exec(QStringLiteral("SELECT current_user")) && q.next());
        // With a user in the URL, the session runs as that URL user; otherwise it runs as the name
        // the handler supplied.
        QCOMPARE(q.value(0).toString(), raised ? QStringLiteral("AdsSys") : QUrl(m_pgWithUser).userName());
    }
}

void TestConnection::fixedLoginsReachOneRole_data()
{
    QTest::addColumn<QString>("loginName");
    QTest::newRow("library login") << "AdsSys";
    // Both spellings must end up as the mixed-case role created with a quoted name in
    // initTestCase().
    QTest::newRow("execution login") << "ADSSYS";
}

void TestConnection::fixedLoginsReachOneRole()
{
    QFETCH(QString, loginName);
    OXNET_REQUIRE_PG();
    AdsConnection connection;
    QVERIFY(prepare(connection, QStringLiteral("PG_DICT")));
    connect(&connection, &AdsConnection::login, this, [&](QString &user, QString &password) {
        user = loginName;
        password = QStringLiteral("kelto");
    });
    QVERIFY2(connection.connectToDatabase(), qPrintable(connection.errorText()));
    QSqlQuery q(connection.database());
    QVERIFY(q.exec(QStringLiteral("SELECT current_user")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("AdsSys"));
}

void TestConnection::serverConnectionsProbeForADeadPeer()
{
    OXNET_REQUIRE_PG();
    AdsConnection connection;
    QVERIFY(prepare(connection, QStringLiteral("PG_USER")));
    QVERIFY2(connection.connectToDatabase(), qPrintable(connection.errorText()));
    // PQsocket() gives the libpq socket, whose options are read back with getsockopt().
    const int fd = PQsocket(connection.nativePgHandle());
    QVERIFY(fd >= 0);
    // Silence is probed after 10 s, three probes 5 s apart, and unacknowledged data waits 30 s.
    QCOMPARE(socketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    QCOMPARE(socketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 10);
    QCOMPARE(socketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 5);
    QCOMPARE(socketOption(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
    // TCP_USER_TIMEOUT is in milliseconds, so 30000 is the 30 s in the comment above.
    QCOMPARE(socketOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 30000);
}

void TestConnection::silentNetworkEndsTheRunAndTheNextRunReconnects()
{
    OXNET_REQUIRE_PG();
    const QUrl server(m_pgWithUser);
    // The trigger is part of the query text below, so the relay goes silent exactly when that
    // query has been sent.
    SilentRelay relay(quint16(server.port()), QByteArrayLiteral("pg_sleep(3)"));
    QVERIFY(relay.port() != 0);
    // The URL's own values shorten the probes, so the test waits seconds, not half a minute.
    QUrl viaRelay(server);
    viaRelay.setPort(relay.port());
    // Idle 1 s, interval 1 s and two probes give up after about 3 s, matching the 3000 ms user
    // timeout, well before the relay's one-minute limit.
    viaRelay.setQuery(QStringLiteral("keepalives_idle=1&keepalives_interval=1&keepalives_count=2&tcp_user_timeout=3000"));
    AdsConnection connection;
    connection.setCatalogue(AliasCatalogue::fromIni(
        IniFile::fromBytes("[DATABASES]\r\nRELAYED=" + viaRelay.toString().toUtf8() + "\r\n"), m_programFolder.path()));
    QVERIFY(connection.setAliasName(QStringLiteral("RELAYED")));
    QVERIFY2(connection.connectToDatabase(), qPrintable(connection.errorText()));

    AdsQuery query;
    query.setDatabase(connection.database());
    // Blocking fetch makes open() wait for the result, so it returns only after the dead peer has
    // been noticed.
    query.setFetchMode(AdsQuery::FetchMode::Blocking);
    query.setSqlText(QStringLiteral("SELECT pg_sleep(3)"));
    QVERIFY(!query.open());
    // gaveUp would mean the relay closed the connection itself after a minute, rather than the
    // client noticing the dead peer first.
    QVERIFY2(!relay.gaveUp(), "the dead peer was not noticed");
    QVERIFY2(query.errorText().startsWith(QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen")),
             qPrintable(query.errorText()));

    query.setSqlText(QStringLiteral("SELECT 42"));
    // The same query object runs again, and the connection must be reopened for it; the new relay
    // pair is not silent.
    QVERIFY2(query.open(), qPrintable(query.errorText()));
    QCOMPARE(query.value(0, 0).toInt(), 42);
}

void TestConnection::closingReleasesTheQueriesStatements_data()
{
    QTest::addColumn<bool>("behindTheConnection");
    QTest::newRow("connection disconnects") << false;
    QTest::newRow("database closed behind the connection") << true;
}

void TestConnection::closingReleasesTheQueriesStatements()
{
    QFETCH(bool, behindTheConnection);
    const QString file = m_programFolder.filePath(QStringLiteral("lib.db"));
    // No handle is open before connecting, so the counts below come only from this connection.
    QCOMPARE(openHandlesTo(file), 0);
    AdsConnection connection;
    QVERIFY(prepare(connection, QStringLiteral("LIB_SQLITE")));
    QVERIFY2(connection.connectToDatabase(), qPrintable(connection.errorText()));
    AdsQuery query;
    query.setDatabase(connection.database());
    // More rows than the first page: the query still holds its statement when open() returns.
    query.setSqlText(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                    "WHERE x < 5000) SELECT x FROM c"));
    QVERIFY2(query.open(), qPrintable(query.errorText()));
    QVERIFY(query.isFetching());
    // The open statement keeps a handle to the file while the query is still fetching.
    QVERIFY(openHandlesTo(file) > 0);

    if (behindTheConnection) {
        QSqlDatabase db = connection.database();
        db.close();
        // QTRY_VERIFY keeps the event loop running, because the query notices the closed database
        // later rather than at once.
        QTRY_VERIFY(!query.isFetching());
    } else {
        connection.disconnectFromDatabase();
        // Disconnecting through the connection deactivates the query at once.
        QVERIFY(!query.isActive());
    }
    // Either way, every handle to the file must be released.
    QCOMPARE(openHandlesTo(file), 0);
}

void TestConnection::containsPredicate_data()
{
    EngineCase::addColumn();
    QTest::addColumn<QVariant>("field"); // QString is stored as text, QByteArray as bytes
    QTest::addColumn<QVariant>("term");
    QTest::addColumn<bool>("found");

    // A null QVariant of type QString is bound as SQL NULL in a text column.
    const QVariant nullText = QVariant(QMetaType::fromType<QString>());
    const QByteArray cp1252 = CodePage::fromUnicode(u"UPDATE Kunden SET Straße = 'ÜBERWEG' -- Änderung Š");
    // The explicit length 14 keeps the zero byte and the text after it; without it, construction
    // would stop at the zero.
    QByteArray withZero("select\0 BINARY", 14);
    struct Case
    {
        const char *name;
        QVariant field;
        QVariant term;
        bool found;
    };
    const QList<Case> cases = {
        {"text, ASCII other case", QStringLiteral("SELECT * FROM Kunden"), QStringLiteral("from kUNDEN"), true},
        {"text, umlaut other case", QStringLiteral("Größe der ÄNDERUNG"), QStringLiteral("änderung"), true},
        {"text, capital umlaut term", QStringLiteral("größe"), QStringLiteral("GRÖSSE"), false},
        {"text, umlaut term matches", QStringLiteral("größe"), QStringLiteral("GRÖßE"), true},
        {"text, Ÿ matches ÿ", QStringLiteral("Ÿ-Kurve"), QStringLiteral("ÿ-kURVE"), true},
        {"text, apostrophe found", QStringLiteral("Kunde O'Neil"), QStringLiteral("o'neil"), true},
        {"text, absent", QStringLiteral("SELECT 1"), QStringLiteral("select 2"), false},
        {"text, term longer than field", QStringLiteral("ab"), QStringLiteral("abc"), false},
        {"text, empty term", QStringLiteral("x"), QStringLiteral(""), true},
        {"text, NULL field", nullText, QStringLiteral("x"), false},
        {"text, NULL term", QStringLiteral("x"), nullText, false},
        {"bytes cp1252, ASCII", cp1252, QStringLiteral("update kunden"), true},
        {"bytes cp1252, umlaut other case", cp1252, QStringLiteral("überweg"), true},
        {"bytes cp1252, small term finds capital", cp1252, QStringLiteral("änderung"), true},
        {"bytes cp1252, sharp s", cp1252, QStringLiteral("STRASSE"), false},
        {"bytes cp1252, code page letter", cp1252, QStringLiteral("š"), true},
        {"bytes cp1252, umlaut first", CodePage::fromUnicode(u"Übersicht"), QStringLiteral("übersicht"), true},
        {"bytes cp1252, umlaut last", CodePage::fromUnicode(u"Maße: GRÖßE"), QStringLiteral("größe"), true},
        {"bytes cp1252, umlaut differs", CodePage::fromUnicode(u"Maße: GROSSE"), QStringLiteral("größe"), false},
        {"bytes cp1252, absent", cp1252, QStringLiteral("delete"), false},
        {"bytes UTF-8, umlaut other case", QStringLiteral("ÄNDERUNG am Maß").toUtf8(), QStringLiteral("änderung"), true},
        {"bytes UTF-8, small umlaut", QStringLiteral("Änderung am Maß").toUtf8(), QStringLiteral("MAß"), true},
        {"bytes with zero byte, ASCII", withZero, QStringLiteral("binary"), true},
        {"bytes, NULL", QVariant(QMetaType::fromType<QByteArray>()), QStringLiteral("x"), false},
    };
    // Each case is added once per engine through EngineCase::addRows.
    for (const Case &c : cases)
        EngineCase::addRows(c.name, [&c](QTestData &row) { row << c.field << c.term << c.found; });
}

void TestConnection::containsPredicate()
{
    QFETCH(QVariant, field);
    QFETCH(QVariant, term);
    QFETCH(bool, found);
    AdsConnection connection;
    QVERIFY(prepare(connection, libraryAlias(EngineCase::fetch())));
    QVERIFY2(connection.connectToDatabase(), qPrintable(connection.errorText()));
    QString error;
    // Called for both engines, so the same test runs unchanged on SQLite and PostgreSQL.
    QVERIFY2(connection.ensurePgContainsFunction(&error), qPrintable(error));

    const bool isBytes = field.metaType() == QMetaType::fromType<QByteArray>();
    const bool pg = connection.engine() == AdsConnection::Engine::PostgreSQL;
    // Byte fields use bytea on PostgreSQL and blob on SQLite; string fields always use text.
    const QString type = isBytes ? (pg ? QStringLiteral("bytea") : QStringLiteral("blob")) : QStringLiteral("text");
    QSqlQuery q(connection.database());
    // The table is recreated for each row so it holds exactly one value, and the count is either 1
    // or 0.
    QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS probe")));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE probe (f %1)").arg(type)));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO probe (f) VALUES (?)")));
    q.addBindValue(field);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.prepare(QStringLiteral("SELECT count(*) FROM probe WHERE CONTAINS ( f, ? )")));
    q.addBindValue(term);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toInt(), found ? 1 : 0);
}

// The function is created once in the library database and found by the full-text statement
// form, which writes the term into the text.
void TestConnection::containsIsFoundByStatements()
{
    OXNET_REQUIRE_PG();
    AdsConnection connection;
    QVERIFY(prepare(connection, QStringLiteral("PG_DICT")));
    connect(&connection, &AdsConnection::login, this, [](QString &user, QString &password) {
        user = QStringLiteral("AdsSys");
        password = QStringLiteral("kelto");
    });
    QVERIFY2(connection.connectToDatabase(), qPrintable(connection.errorText()));
    QString error;
    QVERIFY2(connection.ensurePgContainsFunction(&error), qPrintable(error));
    QVERIFY2(connection.ensurePgContainsFunction(&error), qPrintable(error)); // again: unchanged
    QSqlQuery q(connection.database());
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'contains'")) && q.next());
    // Exactly two functions of this name must exist after the second call, so calling again adds
    // none.
    QCOMPARE(q.value(0).toInt(), 2);
    QVERIFY(q.exec(QStringLiteral("CREATE TEMP TABLE lib (SQL_BEFEHL bytea, SUCHBEGRIFF varchar(60))")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO lib VALUES ('\\x53454c454354'::bytea, 'Umsätze')")));
    // The term is written into the statement text, with extra blanks and a line break inside the
    // CONTAINS calls.
    QVERIFY(q.exec(QStringLiteral("select * FROM lib WHERE CONTAINS ( SQL_BEFEHL, 'select')\n"
                                  "OR CONTAINS (  SUCHBEGRIFF, 'select')")));
    QVERIFY(q.next());
    // A capital-letter term with an umlaut must find the stored mixed-case word.
    QVERIFY(q.exec(QStringLiteral("select * FROM lib WHERE CONTAINS ( SUCHBEGRIFF, 'UMSÄTZE')")));
    QVERIFY(q.next());
}

// Long fields go through the vector scan in blocks of 16, 32 and 64 bytes: the term must be found
// on every side of a block edge, and near misses that pass the first/last-byte filter must not match.
void TestConnection::containsScansLongFields_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("isBlob");
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("found");

    struct Encoding
    {
        const char *name;
        bool isBlob;
        // Turns the text into the bytes stored in the field; isBlob tells the matcher whether
        // those bytes come from a blob or a text field.
        QByteArray (*encode)(const QString &);
    };
    const Encoding encodings[] = {
        {"cp1252 bytes", true, [](const QString &t) { return CodePage::fromUnicode(t); }},
        {"UTF-8 bytes", true, [](const QString &t) { return t.toUtf8(); }},
        {"UTF-8 text", false, [](const QString &t) { return t.toUtf8(); }},
    };
    // The stored form in capitals, the term in small letters.
    const QList<QPair<QString, QString>> terms = {
        {QStringLiteral("VARIABLEOXN"), QStringLiteral("variableoxn")},
        {QStringLiteral("ÜBERWEISUNGSTRÄGER"), QStringLiteral("überweisungsträger")},
        {QStringLiteral("ÄÖÜ"), QStringLiteral("äöü")},
    };
    for (const Encoding &encoding : encodings) {
        for (const auto &[stored, term] : terms) {
            // Decoys share the first and last letter but differ inside.
            QString decoy = stored;
            // Swaps the second letter for X or Y, so "VARIABLEOXN" becomes "VXRIABLEOXN": same
            // first and last letter, different inside.
            decoy[1] = decoy[1] == u'X' ? u'Y' : u'X';
            // Start offsets just before, on and after the 16, 32 and 64 byte edges, plus one far
            // into the field; at 15 the eleven-letter ASCII term spans bytes 15 to 25 across the
            // first edge.
            for (int at : {0, 15, 16, 31, 32, 33, 63, 64, 65, 190}) {
                const QString text = QString(at, u'q') + stored + QString(40, u'q');
                QTest::addRow("%s, %s at %d", encoding.name, qPrintable(term), at)
                    << encoding.encode(text) << encoding.isBlob << term << true;
            }
            QString decoys;
            // Decoys separated by blanks until at least 300 characters, long enough for many scan
            // blocks.
            while (decoys.size() < 300)
                decoys += decoy + u' ';
            QTest::addRow("%s, %s decoys only", encoding.name, qPrintable(term))
                << encoding.encode(decoys) << encoding.isBlob << term << false;
            QTest::addRow("%s, %s after decoys, at the end", encoding.name, qPrintable(term))
                << encoding.encode(decoys + stored) << encoding.isBlob << term << true;
            // Dropping the last letter leaves a term cut off by the end of the field, which must
            // not match.
            QTest::addRow("%s, %s cut off by the end", encoding.name, qPrintable(term))
                << encoding.encode(decoys + stored.chopped(1)) << encoding.isBlob << term << false;
        }
    }
}

void TestConnection::containsScansLongFields()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, isBlob);
    QFETCH(QString, term);
    QFETCH(bool, found);
    // Calls the matcher directly on the raw bytes and their length, with no database involved.
    QCOMPARE(SqlContains::matches(field.constData(), field.size(), isBlob, term), found);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
