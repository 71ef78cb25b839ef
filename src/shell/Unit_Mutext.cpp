#include "Unit_Mutext.h"

#include "GuardBanner.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Unit_Mutext {

namespace {

int g_guardHandle = -1;
bool g_atExitRegistered = false;

constexpr int RefusalWaitMs = 5000;

int openLockFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int lockRetrying(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// The temp-folder fallback must be ours alone: a folder another user planted could let them
// hold our lock (and so keep us from starting) or watch it.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// A folder of this user that no one else may enter; unlike the fallback it is never chmod'ed,
// since it is not ours to change.
bool isOwnClosedFolder(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

void finalizationAtExit()
{
    finalization();
}

} // namespace

QString lockDirectory()
{
    // XDG_RUNTIME_DIR is per login and private by definition, but only when it really is: one
    // that is shared (say /tmp) or another user's would let other users' copies refuse ours.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isOwnClosedFolder(QFile::encodeName(runtime)))
        return QDir::cleanPath(runtime);

    const QString fallback = QDir::tempPath() + QStringLiteral("/oxnet-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(fallback);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(native) ? fallback : QString();
}

MutexHandle createMutex(const QString &directory)
{
    MutexHandle result;
    if (directory.isEmpty())
        return result;

    // The gate makes probe-and-lock one step for every copy; without it, two copies could both
    // win the exclusive probe one after the other and both believe they are first.
    const int gate = openLockFile(directory + QLatin1Char('/') + QLatin1String(MutexName) + QStringLiteral(".gate"));
    if (gate >= 0)
        lockRetrying(gate, LOCK_EX);

    const int fd = openLockFile(directory + QLatin1Char('/') + QLatin1String(MutexName));
    if (fd >= 0) {
        // Probe with an exclusive attempt before taking our shared lock: a failed shared→exclusive
        // upgrade would drop the lock this copy already held.
        if (lockRetrying(fd, LOCK_EX | LOCK_NB) == 0) {
            result.existedBefore = false;
        } else {
            result.existedBefore = (errno == EWOULDBLOCK);
        }
        // Under the gate no one else holds the exclusive lock, so this does not wait.
        if (lockRetrying(fd, LOCK_SH) == 0) {
            result.handle = fd;
        } else {
            ::close(fd);
        }
    }

    if (gate >= 0)
        ::close(gate); // also releases the gate lock
    return result;
}

void closeMutex(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

bool furtherCopyRequested(int argc, char **argv)
{
    return argc > 2 && argv && argv[2] && argv[2][0] != '\0';
}

Decision initialization(int argc, char **argv)
{
    const MutexHandle mutex = createMutex(lockDirectory());
    finalization(); // a repeated call must not leak the earlier handle
    g_guardHandle = mutex.handle;
    if (!g_atExitRegistered) {
        // Module finalisation also runs when some later step ends the process with exit().
        std::atexit(finalizationAtExit);
        g_atExitRegistered = true;
    }

    if (furtherCopyRequested(argc, argv))
        return Decision::Run;
    // A mutex that could not be created at all is no reason to refuse the start.
    return mutex.existedBefore ? Decision::Refuse : Decision::Run;
}

int refuseStart(int &argc, char **argv)
{
    {
        QApplication app(argc, argv);
        QPointer<GuardBanner> banner = new GuardBanner;
        banner->showMessage(QStringLiteral("<FONT FACE=\"ARIAL BOLD\" SIZE=\"16\" COLOR=\"clYellow\"><b>")
                            + QStringLiteral(" Programm läuft bereits! "));
        QApplication::beep();

        // The wait keeps painting the banner but handles no input, like a blocking sleep would.
        // A precise timer, re-armed until the deadline: coarse timers may fire up to 5 % early.
        const QDeadlineTimer deadline(RefusalWaitMs, Qt::PreciseTimer);
        while (!deadline.hasExpired()) {
            QEventLoop wait;
            QTimer::singleShot(int(qMax<qint64>(1, deadline.remainingTime())), Qt::PreciseTimer, &wait, &QEventLoop::quit);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
        delete banner.data(); // the banner goes with the process, unless it has gone already
    }
    finalization();
    return 0;
}

void finalization()
{
    closeMutex(g_guardHandle);
    g_guardHandle = -1;
}

int guardHandle()
{
    return g_guardHandle;
}

} // namespace Unit_Mutext
