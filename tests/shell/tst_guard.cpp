// The single-instance guard: its lock logic in-process, then real copies of the program.
#include "Unit_Mutext.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int RefusalMs = 5000;

// Restores an environment variable when the test leaves, whatever happened.
class EnvGuard
{
public:
    explicit EnvGuard(const char *name)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_value;
};

// A copy of the program, killed when the test lets go of it.
struct Copy
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QElapsedTimer sinceStart;
    ~Copy()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

} // namespace

class TestGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void furtherCopyRequested_data();
    void furtherCopyRequested();
    void lockDirectoryChoice();
    void mutexLivesWhileAnyHolderLives();
    void handleIsCloseOnExec();

    void secondStartsAreRefusedWhileFirstRuns();
    void furtherCopyKeepsRefusingAfterFirstIsKilled();
    void simultaneousStartsLetExactlyOneRun();

private:
    std::unique_ptr<Copy> start(const QString &runtimeDir, const QStringList &arguments);
    // True when process `pid` holds a lock on the mutex file in `runtimeDir` (read from /proc/locks).
    static bool holdsMutex(const QString &runtimeDir, qint64 pid);
    static bool waitUntilHolding(const QString &runtimeDir, qint64 pid);
    static void verifyRefused(Copy &copy);

    QTemporaryDir m_work;
};

void TestGuard::furtherCopyRequested_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program path
    QTest::addColumn<bool>("further");

    QTest::newRow("no argument") << QStringList{} << false;
    QTest::newRow("one argument") << QStringList{"x"} << false;
    QTest::newRow("two arguments") << QStringList{"x", "y"} << true;
    QTest::newRow("empty first, non-empty second") << QStringList{"", "y"} << true;
    QTest::newRow("empty second") << QStringList{"x", ""} << false;
    QTest::newRow("empty second, third given") << QStringList{"x", "", "z"} << false;
    QTest::newRow("blank second counts as given") << QStringList{"x", " "} << true;
}

void TestGuard::furtherCopyRequested()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, further);

    std::vector<QByteArray> storage{QByteArray("oxnet_sql_editor")};
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    QCOMPARE(Unit_Mutext::furtherCopyRequested(int(storage.size()), argv.data()), further);
}

void TestGuard::lockDirectoryChoice()
{
    EnvGuard restoreRuntime("XDG_RUNTIME_DIR");
    EnvGuard restoreTemp("TMPDIR");
    QTemporaryDir runtime;
    QTemporaryDir temp;
    QVERIFY(runtime.isValid() && temp.isValid());
    qputenv("TMPDIR", QFile::encodeName(temp.path())); // the fallback is made here, not in the real /tmp

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QCOMPARE(Unit_Mutext::lockDirectory(), runtime.path());

    // Unset, or not usable, falls back to a private folder of this user under the temp folder.
    // A runtime folder that others may enter (XDG_RUNTIME_DIR=/tmp, say) is not usable: another
    // user's copy would refuse ours. So is one that belongs to someone else.
    QTemporaryDir shared;
    QTemporaryDir foreign;
    QVERIFY(shared.isValid() && foreign.isValid());
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    QList<QByteArray> unusable{QByteArray(), QByteArray("relative/run"), QByteArray("/no/such/folder"),
                               QFile::encodeName(shared.path())};
    if (::getuid() == 0 && ::chown(QFile::encodeName(foreign.path()).constData(), 65534, 65534) == 0)
        unusable.append(QFile::encodeName(foreign.path()));
    const QString fallback = temp.path() + QStringLiteral("/oxnet-%1").arg(::getuid());
    for (const QByteArray &value : std::as_const(unusable)) {
        if (value.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", value);
        QCOMPARE(Unit_Mutext::lockDirectory(), fallback);
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QCOMPARE(st.st_uid, ::getuid());
    }

    // A fallback folder that others can enter is made private before it is used.
    QVERIFY(::chmod(QFile::encodeName(fallback).constData(), 0777) == 0);
    QCOMPARE(Unit_Mutext::lockDirectory(), fallback);
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
}

void TestGuard::mutexLivesWhileAnyHolderLives()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const Unit_Mutext::MutexHandle first = Unit_Mutext::createMutex(dir.path());
    QVERIFY(first.handle >= 0);
    QVERIFY(!first.existedBefore);
    QVERIFY(QFile::exists(dir.filePath(QString::fromLatin1(Unit_Mutext::MutexName))));

    const Unit_Mutext::MutexHandle second = Unit_Mutext::createMutex(dir.path());
    QVERIFY(second.handle >= 0);
    QVERIFY(second.existedBefore);

    // The second holder's probe must not have cost it its own lock: with the first gone,
    // the mutex still exists for a third.
    Unit_Mutext::closeMutex(first.handle);
    const Unit_Mutext::MutexHandle third = Unit_Mutext::createMutex(dir.path());
    QVERIFY(third.existedBefore);

    Unit_Mutext::closeMutex(second.handle);
    Unit_Mutext::closeMutex(third.handle);
    const Unit_Mutext::MutexHandle fresh = Unit_Mutext::createMutex(dir.path());
    QVERIFY(fresh.handle >= 0);
    QVERIFY(!fresh.existedBefore);
    Unit_Mutext::closeMutex(fresh.handle);

    // No folder to put the lock in: no handle, and nothing that would refuse the start.
    const Unit_Mutext::MutexHandle none = Unit_Mutext::createMutex(dir.filePath(QStringLiteral("missing")));
    QCOMPARE(none.handle, -1);
    QVERIFY(!none.existedBefore);
}

void TestGuard::handleIsCloseOnExec()
{
    // A child program started by the workbench must not keep the mutex alive after it ends.
    QTemporaryDir dir;
    const Unit_Mutext::MutexHandle mutex = Unit_Mutext::createMutex(dir.path());
    QVERIFY(mutex.handle >= 0);
    QVERIFY(::fcntl(mutex.handle, F_GETFD) & FD_CLOEXEC);
    Unit_Mutext::closeMutex(mutex.handle);
}

std::unique_ptr<Copy> TestGuard::start(const QString &runtimeDir, const QStringList &arguments)
{
    auto copy = std::make_unique<Copy>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    copy->process->setProcessEnvironment(env);
    copy->process->setWorkingDirectory(m_work.path());
    copy->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy->process->setStandardOutputFile(QProcess::nullDevice());
    copy->sinceStart.start();
    copy->process->start(QStringLiteral(OXNET_APP_PATH), arguments);
    if (!copy->process->waitForStarted(10000))
        qWarning("could not start %s: %s", OXNET_APP_PATH, qPrintable(copy->process->errorString()));
    return copy;
}

bool TestGuard::holdsMutex(const QString &runtimeDir, qint64 pid)
{
    struct stat st {};
    const QString path = runtimeDir + QLatin1Char('/') + QLatin1String(Unit_Mutext::MutexName);
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // Lines read "1: FLOCK  ADVISORY  READ  1234 08:01:5678 0 EOF"; "->" marks a waiter.
    const QByteArray inode = ':' + QByteArray::number(quint64(st.st_ino));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields.at(1) == "FLOCK" && fields.at(4).toLongLong() == pid
            && fields.at(5).endsWith(inode))
            return true;
    }
    return false;
}

bool TestGuard::waitUntilHolding(const QString &runtimeDir, qint64 pid)
{
    if (pid <= 0)
        return false; // the copy did not even start
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (holdsMutex(runtimeDir, pid))
            return true;
        QTest::qWait(20);
    }
    return false;
}

void TestGuard::verifyRefused(Copy &copy)
{
    // Refused: it ends by itself, cleanly, with 0, and only after the whole wait. A copy that
    // went on to the main window would still be running.
    QVERIFY2(copy.process->waitForFinished(RefusalMs + 15000), "a refused copy did not end by itself");
    QCOMPARE(copy.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process->exitCode(), 0);
    QVERIFY2(copy.sinceStart.elapsed() >= RefusalMs, qPrintable(QString::number(copy.sinceStart.elapsed())));
}

void TestGuard::secondStartsAreRefusedWhileFirstRuns()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());

    auto first = start(runtime.path(), {});
    QVERIFY(waitUntilHolding(runtime.path(), first->process->processId()));

    auto noArgument = start(runtime.path(), {});
    auto oneArgument = start(runtime.path(), {QStringLiteral("x")});
    auto emptySecond = start(runtime.path(), {QStringLiteral("x"), QString()});
    auto further = start(runtime.path(), {QStringLiteral("a"), QStringLiteral("b")});

    verifyRefused(*noArgument);
    verifyRefused(*oneArgument);
    verifyRefused(*emptySecond);

    // The first copy and the further copy are not disturbed and keep running.
    // A copy that runs is still there seven seconds after its start (a refused one is gone by then).
    const int stillRunningAfter = int(qMax<qint64>(0, 7000 - first->sinceStart.elapsed()));
    QVERIFY(!first->process->waitForFinished(stillRunningAfter));
    QCOMPARE(first->process->state(), QProcess::Running);
    QCOMPARE(further->process->state(), QProcess::Running);
    QVERIFY(holdsMutex(runtime.path(), further->process->processId()));
}

void TestGuard::furtherCopyKeepsRefusingAfterFirstIsKilled()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());

    auto first = start(runtime.path(), {});
    QVERIFY(waitUntilHolding(runtime.path(), first->process->processId()));
    auto further = start(runtime.path(), {QStringLiteral("1"), QStringLiteral("2")});
    QVERIFY(waitUntilHolding(runtime.path(), further->process->processId()));

    // kill -9: no orderly end, the lock goes with the process.
    first->process->kill();
    QVERIFY(first->process->waitForFinished(5000));
    auto stillRefused = start(runtime.path(), {});
    verifyRefused(*stillRefused);

    further->process->kill();
    QVERIFY(further->process->waitForFinished(5000));
    auto afterAll = start(runtime.path(), {});
    QVERIFY(waitUntilHolding(runtime.path(), afterAll->process->processId()));
    QVERIFY2(!afterAll->process->waitForFinished(RefusalMs + 1500), "a start after every copy ended was refused");
}

void TestGuard::simultaneousStartsLetExactlyOneRun()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());

    std::vector<std::unique_ptr<Copy>> copies;
    for (int i = 0; i < 3; ++i)
        copies.push_back(start(runtime.path(), {}));

    QTest::qWait(RefusalMs + 2000);
    int running = 0;
    for (const auto &copy : copies) {
        if (copy->process->state() == QProcess::Running) {
            ++running;
        } else {
            QCOMPARE(copy->process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy->process->exitCode(), 0);
        }
    }
    QCOMPARE(running, 1);
}

QTEST_MAIN(TestGuard)
#include "tst_guard.moc"
