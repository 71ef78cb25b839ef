#pragma once
// The draft journal: every statement change that is not yet stored is kept in a small file of the
// user's local data folder, so a crash, a kill or a refused save loses nothing. One folder per
// library, one subfolder per running instance (held by a lock for the instance's life), one file per
// statement. Drafts of an instance that is gone are offered at the next start; a live instance's
// drafts are never touched by another one.

#include "Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

struct DraftEntry
{
    QString key;             // "id-<ID>" for a stored statement, "new-<token>" for one never stored
    qint64 statementId = 0;  // 0: never stored
    QString label;           // the label field's text
    QString alias;           // the alias a save would write
    QMap<QString, QByteArray> fields; // field name -> content a post would write
    QDateTime when;          // time of the snapshot
    QString file;            // where it lies (set when read back)

    // Same unsaved content, whenever and wherever it was written.
    bool sameContent(const DraftEntry &other) const;
};

class DraftJournal : public QObject
{
    Q_OBJECT

public:
    // Test seams: the clock that stamps entries, and how a delayed call is scheduled.
    using Clock = std::function<QDateTime()>;
    using Scheduler = std::function<void(int delayMs, std::function<void()> call)>;
    // What is unsaved right now; nullopt when nothing is.
    using Snapshot = std::function<std::optional<DraftEntry>()>;

    // A change is journalled at most this long after it was made.
    static constexpr int kDebounceMs = 300;

    struct Options
    {
        QString rootFolder;      // empty: "drafts" in the user's local data folder
        QString libraryIdentity; // e.g. the library's connection text; hashed into a folder name
        Clock clock;             // empty: the system clock
        Scheduler scheduler;     // empty: a single-shot timer on this object
        int debounceMs = kDebounceMs;
    };

    explicit DraftJournal(Options options, QObject *parent = nullptr);
    ~DraftJournal() override;

    static QString defaultRootFolder();
    static QString keyForId(qint64 id) { return QStringLiteral("id-%1").arg(id); }
    static QString newKey();

    // Creates this instance's folder and takes its lock; removes what dead writers left behind.
    Status open();
    bool isOpen() const;
    QString libraryFolder() const { return m_libraryFolder; }
    QString instanceFolder() const { return m_instanceFolder; }

    void setSnapshot(Snapshot snapshot) { m_snapshot = std::move(snapshot); }
    // Something may have changed: the snapshot is taken once the debounce interval has passed
    // since the first change not yet journalled (later changes ride along, never postpone it).
    void changed();
    bool isDue() const { return m_due; }
    // Takes the snapshot now and writes or removes the entry accordingly.
    void snapshotNow();
    // The statement was stored or its change cancelled: its entry goes.
    void remove(const QString &key);
    // Waits until every write and removal handed to the writer is on disk.
    void waitForWrites();

    // Entries of this instance, as they lie in its folder now.
    QList<DraftEntry> entries() const;

    // Drafts left by instances of this library that are no longer running, newest first. Their
    // folders stay claimed (no other instance offers them) until released or this one ends.
    QList<DraftEntry> orphans();
    // Removes an offered draft (discarded, or restored and journalled anew by this instance).
    bool discardOrphan(const DraftEntry &entry);
    // Lets go of the claimed folders; undecided drafts are offered again at the next start.
    void releaseOrphans();

    static QByteArray encode(const DraftEntry &entry);
    static std::optional<DraftEntry> decode(const QByteArray &bytes);

private:
    void write(const DraftEntry &entry);
    void schedule(std::function<void()> job);
    QString pathFor(const QString &key) const;
    static QList<DraftEntry> readFolder(const QString &folder);

    Options m_options;
    Snapshot m_snapshot;
    QString m_libraryFolder;
    QString m_instanceFolder;
    int m_lockFd = -1;
    QMap<QString, int> m_claimed; // orphan folder -> lock descriptor
    bool m_due = false;
    std::optional<DraftEntry> m_lastWritten;
    std::unique_ptr<QThreadPool> m_writer;
};
