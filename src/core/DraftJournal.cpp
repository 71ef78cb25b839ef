/*
 * Keeps unsaved statement changes as JSON files in a per-instance folder guarded by an flock.
 * changed() debounces into snapshotNow(), which pulls a DraftEntry from the snapshot callback.
 * Encoding and file writes go to a one-thread pool so that they land in the order they were handed
 * over. open() must succeed first: until it holds the lock, changed, snapshotNow, remove and
 * entries do nothing. orphans() claims the folders of dead instances by taking their locks, and
 * these are let go by discardOrphan when a folder empties, by releaseOrphans, or by the
 * destructor.
 */
#include "DraftJournal.h"

#include "TextFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".draft");
const QString kLockName = QStringLiteral("owner.lock");

// Opens (creating) a folder's owner lock and takes it without waiting; -1 when another holds it.
int takeLock(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder + u'/' + kLockName);
    // O_NOFOLLOW refuses a lock file that is a symbolic link, and O_CLOEXEC keeps the descriptor
    // out of child processes.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // flock is released when the descriptor closes, also when the process dies, which is how a
    // dead instance's folder becomes lockable. LOCK_NB makes a held lock fail at once instead of
    // blocking.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A folder name for the library: its identity may hold a password or slashes.
QString hashOf(const QString &identity)
{
    // Takes the first 16 hex digits of SHA-256, which is 64 bits. The same identity always gives
    // the same folder, and the identity text itself never appears in the path.
    return QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

bool DraftEntry::sameContent(const DraftEntry &other) const
{
    // when and file are left out, so a re-snapshot of unchanged content compares equal.
    return key == other.key && statementId == other.statementId && label == other.label
           && alias == other.alias && fields == other.fields;
}

DraftJournal::DraftJournal(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_writer(std::make_unique<QThreadPool>())
{
    // One writer: the files of one statement are written in the order the snapshots were taken.
    m_writer->setMaxThreadCount(1);
    if (m_options.rootFolder.isEmpty())
        m_options.rootFolder = defaultRootFolder();
    if (!m_options.clock)
        m_options.clock = [] { return QDateTime::currentDateTime(); };
    // Fixed at construction, before open(), so libraryFolder() and orphans() work on a journal
    // that is not open.
    m_libraryFolder = m_options.rootFolder + u'/' + hashOf(m_options.libraryIdentity);
}

DraftJournal::~DraftJournal()
{
    // Pending writes must finish first, or entries() could miss a file still being written and the
    // folder could be removed under the writer.
    waitForWrites();
    releaseOrphans();
    if (m_lockFd >= 0) {
        // A folder with nothing left to offer goes with its instance.
        if (entries().isEmpty()) {
            // Removed while the lock is still held, so no other instance can claim the folder
            // halfway through.
            QDir(m_instanceFolder).removeRecursively();
        }
        ::close(m_lockFd);
    }
}

QString DraftJournal::defaultRootFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/drafts");
}

QString DraftJournal::newKey()
{
    // Yields "new-" followed by 12 hex digits of a random UUID.
    return QStringLiteral("new-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

Status DraftJournal::open()
{
    // A second call keeps the current folder and lock.
    if (isOpen())
        return {};
    // Process ID and a random part: unique among the instances that ever wrote here.
    const QString instance = QStringLiteral("%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    m_instanceFolder = m_libraryFolder + u'/' + instance;
    if (!QDir().mkpath(m_instanceFolder))
        return errorResult(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(m_instanceFolder));
    // On failure m_instanceFolder stays set but isOpen() remains false, so the journal does
    // nothing.
    m_lockFd = takeLock(m_instanceFolder);
    if (m_lockFd < 0)
        return errorResult(QStringLiteral("Der Ordner %1 ist belegt.").arg(m_instanceFolder));
    return {};
}

bool DraftJournal::isOpen() const
{
    return m_lockFd >= 0;
}

void DraftJournal::changed()
{
    // While m_due is set, further calls schedule nothing.
    if (m_due || !isOpen())
        return;
    m_due = true;
    auto fire = [this] {
        // snapshotNow may already have run directly and cleared m_due, in which case the delayed
        // call does nothing.
        if (m_due)
            snapshotNow();
    };
    if (m_options.scheduler)
        m_options.scheduler(m_options.debounceMs, fire);
    else
        QTimer::singleShot(m_options.debounceMs, this, fire);
}

void DraftJournal::snapshotNow()
{
    // Cleared first, so any change() after this point schedules a fresh snapshot.
    m_due = false;
    if (!isOpen() || !m_snapshot)
        return;
    std::optional<DraftEntry> entry = m_snapshot();
    if (!entry) {
        // Nothing unsaved any more (the change was undone): the last entry goes.
        if (m_lastWritten)
            remove(m_lastWritten->key);
        return;
    }
    // Identical content is not rewritten, even though its time would differ.
    if (m_lastWritten && m_lastWritten->sameContent(*entry))
        return;
    // Another statement's entry stays: it only goes when that statement is stored or cancelled.
    entry->when = m_options.clock();
    write(*entry);
}

void DraftJournal::write(const DraftEntry &entry)
{
    // Recorded before the file exists. A failed write only logs a warning, and the same content is
    // not tried again until it changes.
    m_lastWritten = entry;
    const QString path = pathFor(entry.key);
    // Encoding goes with the write: the GUI thread only copies the snapshot (shared data).
    schedule([path, entry] {
        if (const Status written = TextFile::writeBytes(path, encode(entry)); !written)
            qWarning("draft not written: %s", qPrintable(written.error()));
    });
}

void DraftJournal::remove(const QString &key)
{
    // Does nothing before open() or for an empty key.
    if (!isOpen() || key.isEmpty())
        return;
    if (m_lastWritten && m_lastWritten->key == key)
        m_lastWritten.reset();
    const QString path = pathFor(key);
    // Goes through the same single-thread queue, so it always follows any pending write of the
    // same file.
    schedule([path] { QFile::remove(path); });
}

void DraftJournal::schedule(std::function<void()> job)
{
    m_writer->start(std::move(job));
}

void DraftJournal::waitForWrites()
{
    m_writer->waitForDone();
}

QString DraftJournal::pathFor(const QString &key) const
{
    return m_instanceFolder + u'/' + key + kSuffix;
}

QList<DraftEntry> DraftJournal::readFolder(const QString &folder)
{
    QList<DraftEntry> found;
    const QDir dir(folder);
    // Only *.draft files are read; a file that cannot be read or decoded is skipped without a
    // message.
    for (const QString &name : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files)) {
        const Result<QByteArray> bytes = TextFile::readBytes(dir.filePath(name));
        if (!bytes)
            continue;
        std::optional<DraftEntry> entry = decode(*bytes);
        if (!entry)
            continue;
        entry->file = dir.filePath(name);
        found.append(*entry);
    }
    return found;
}

QList<DraftEntry> DraftJournal::entries() const
{
    return isOpen() ? readFolder(m_instanceFolder) : QList<DraftEntry>();
}

QList<DraftEntry> DraftJournal::orphans()
{
    QList<DraftEntry> found;
    const QDir library(m_libraryFolder);
    for (const QString &name : library.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = library.filePath(name);
        if (folder == m_instanceFolder)
            continue;
        // The check is needed because a second flock on a new descriptor for a folder this process
        // already holds would fail, and the folder would look alive and vanish from the list.
        if (!m_claimed.contains(folder)) {
            const int fd = takeLock(folder);
            if (fd < 0)
                continue; // its instance is alive
            m_claimed.insert(folder, fd);
        }
        // What a killed writer left half-done is no draft.
        QDir dir(folder);
        // Any file that is neither a draft nor the lock file goes, including hidden ones.
        for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!file.endsWith(kSuffix) && file != kLockName)
                dir.remove(file);
        }
        const QList<DraftEntry> drafts = readFolder(folder);
        if (drafts.isEmpty()) {
            // An empty folder is deleted while still locked, then its lock is closed.
            dir.removeRecursively();
            ::close(m_claimed.take(folder));
            continue;
        }
        found += drafts;
    }
    // Newest first by the when stamp.
    std::sort(found.begin(), found.end(), [](const DraftEntry &a, const DraftEntry &b) { return a.when > b.when; });
    return found;
}

bool DraftJournal::discardOrphan(const DraftEntry &entry)
{
    if (entry.file.isEmpty())
        return false;
    const QString folder = QFileInfo(entry.file).absolutePath();
    // Only drafts from folders this instance has claimed can go; entries of its own folder return
    // false.
    if (!m_claimed.contains(folder))
        return false;
    // If removal fails the folder stays claimed and false is returned.
    if (!QFile::remove(entry.file))
        return false;
    if (readFolder(folder).isEmpty()) {
        QDir(folder).removeRecursively();
        ::close(m_claimed.take(folder));
    }
    return true;
}

void DraftJournal::releaseOrphans()
{
    for (const int fd : std::as_const(m_claimed))
        ::close(fd);
    m_claimed.clear();
}

QByteArray DraftJournal::encode(const DraftEntry &entry)
{
    QJsonObject fields;
    for (auto it = entry.fields.cbegin(); it != entry.fields.cend(); ++it)
        fields.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    const QJsonObject object{
        {QStringLiteral("format"), 1},
        {QStringLiteral("key"), entry.key},
        {QStringLiteral("id"), QString::number(entry.statementId)},
        {QStringLiteral("label"), entry.label},
        {QStringLiteral("alias"), entry.alias},
        {QStringLiteral("when"), entry.when.toString(Qt::ISODateWithMs)},
        {QStringLiteral("fields"), fields},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<DraftEntry> DraftJournal::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    // A missing or non-numeric "format" reads as 0 and is rejected like any other version.
    if (object.value(QStringLiteral("format")).toInt() != 1)
        return std::nullopt;
    DraftEntry entry;
    entry.key = object.value(QStringLiteral("key")).toString();
    bool idOk = false;
    entry.statementId = object.value(QStringLiteral("id")).toString().toLongLong(&idOk);
    // Only a missing key or an id that does not parse rejects the file; a missing label or alias
    // becomes empty.
    if (entry.key.isEmpty() || !idOk)
        return std::nullopt;
    entry.label = object.value(QStringLiteral("label")).toString();
    entry.alias = object.value(QStringLiteral("alias")).toString();
    // A bad or missing time gives an invalid QDateTime rather than a rejection.
    entry.when = QDateTime::fromString(object.value(QStringLiteral("when")).toString(), Qt::ISODateWithMs);
    const QJsonObject fields = object.value(QStringLiteral("fields")).toObject();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        entry.fields.insert(it.key(), QByteArray::fromBase64(it.value().toString().toLatin1()));
    return entry;
}
