#include "TextFile.h"

#include "CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

namespace {

bool g_newFilesRefused = false;

// Our temporaries are "<name>.oxtmp-XXXXXX" beside the target. A writer holds an flock on its
// temporary while it lives, so one that nobody holds was left by a writer that was killed.
const QString kTempInfix = QStringLiteral(".oxtmp-");
constexpr int kTempRandomChars = 6;

QString notAPlainFile()
{
    return QStringLiteral("Das ist keine gewöhnliche Datei.");
}

QString systemReason(int error)
{
    return error ? qt_error_string(error) : QStringLiteral("Schreibfehler");
}

// Closes the descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Each returns 0 or the errno of the failing call.
int writeAt(int fd, QByteArrayView bytes, off_t offset)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

int readAt(int fd, QByteArray *out, qsizetype size, off_t offset)
{
    out->resize(size);
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::pread(fd, out->data() + done, size_t(size - done), offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
}

int syncData(int fd)
{
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

// Syncs and reads back: 0 only when the file holds exactly these bytes at offset.
int verify(int fd, QByteArrayView bytes, off_t offset)
{
    int error = syncData(fd);
    QByteArray check;
    if (!error)
        error = readAt(fd, &check, bytes.size(), offset);
    if (!error && check != bytes)
        error = EIO;
    return error;
}

void removeStaleTemporaries(const QString &folder, const QString &fileName)
{
    const QString prefix = fileName + kTempInfix;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name.size() != prefix.size() + kTempRandomChars || !name.startsWith(prefix))
            continue;
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        Descriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat st;
        if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Held by a live writer: it is not ours to take away.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        ::unlink(native.constData());
    }
}

// For a folder that refuses new files: the new content goes into the file itself. It is first
// written completely behind the old content and read back, so until then the old content is
// untouched (a full disk fails here); only then does it move to the front.
Status writeInPlace(const QByteArray &nativePath, const QByteArray &bytes)
{
    Descriptor fd(::open(nativePath.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0)
        return errorResult(systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return errorResult(notAPlainFile());
    QByteArray old;
    if (const int error = readAt(fd.get(), &old, qsizetype(st.st_size), 0))
        return errorResult(systemReason(error));
    const off_t oldSize = off_t(old.size());

    int error = writeAt(fd.get(), bytes, oldSize);
    if (!error)
        error = verify(fd.get(), bytes, oldSize);
    if (error) {
        [[maybe_unused]] const int ignored = ::ftruncate(fd.get(), oldSize);
        syncData(fd.get());
        return errorResult(systemReason(error));
    }
    error = writeAt(fd.get(), bytes, 0);
    if (!error && ::ftruncate(fd.get(), off_t(bytes.size())) != 0)
        error = errno;
    if (!error)
        error = verify(fd.get(), bytes, 0);
    if (!error) {
        struct stat after;
        if (::fstat(fd.get(), &after) != 0 || after.st_size != off_t(bytes.size()))
            error = EIO;
    }
    if (error) {
        // Put the old content back as far as the file lets us.
        writeAt(fd.get(), old, 0);
        [[maybe_unused]] const int ignored = ::ftruncate(fd.get(), oldSize);
        syncData(fd.get());
        return errorResult(systemReason(error));
    }
    return {};
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

namespace testing {
void setNewFilesRefused(bool refused)
{
    g_newFilesRefused = refused;
}
} // namespace testing

QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const auto encoding = bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16BE;
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        return decoder(QByteArrayView(bytes).sliced(2));
    }
    return CodePage::toUnicode(bytes);
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.sliced(start).toString());
    return lines;
}

Result<QByteArray> readBytes(const QString &path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO does not wait for a writer that never comes.
    Descriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st;
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0)
        return errorResult(systemReason(errno));
    if (!S_ISREG(st.st_mode))
        return errorResult(notAPlainFile());
    const QString tooLarge = QStringLiteral("Die Datei ist zu groß (mehr als %1 MB).").arg(maxBytes / (1024 * 1024));
    if (st.st_size > maxBytes)
        return errorResult(tooLarge);
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype done = 0;
    // The file may grow while it is read: never past the limit.
    for (;;) {
        if (done == bytes.size()) {
            if (done > maxBytes)
                return errorResult(tooLarge);
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, qsizetype(maxBytes) + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errorResult(systemReason(errno));
        if (n == 0)
            break;
        done += n;
    }
    if (done > maxBytes)
        return errorResult(tooLarge);
    bytes.truncate(done);
    return bytes;
}

Status writeBytes(const QString &path, const QByteArray &bytes)
{
    const QFileInfo link(path);
    const QFileInfo target(link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath());
    const QByteArray nativeTarget = QFile::encodeName(target.absoluteFilePath());
    struct stat st;
    const bool exists = ::stat(nativeTarget.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return errorResult(notAPlainFile());

    removeStaleTemporaries(target.absolutePath(), target.fileName());
    QByteArray tempName = QFile::encodeName(target.absoluteFilePath() + kTempInfix)
                          + QByteArray(kTempRandomChars, 'X');
    int created = -1;
    if (g_newFilesRefused)
        errno = EACCES;
    else
        created = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (created < 0) {
        const int error = errno;
        if (exists)
            return writeInPlace(nativeTarget, bytes);
        return errorResult(systemReason(error));
    }
    Descriptor fd(created);
    // Marks the temporary as alive for removeStaleTemporaries of other writers.
    ::flock(fd.get(), LOCK_EX);
    int error = ::fchmod(fd.get(), exists ? (st.st_mode & 07777) : newFileMode()) == 0 ? 0 : errno;
    if (!error)
        error = writeAt(fd.get(), bytes, 0);
    if (!error)
        error = syncData(fd.get());
    if (!error && ::rename(tempName.constData(), nativeTarget.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(tempName.constData());
        return errorResult(systemReason(error));
    }
    return {};
}

QByteArray encodeLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += CodePage::fromUnicode(line);
        bytes += "\r\n";
    }
    return bytes;
}

Status writeLines(const QString &path, const QStringList &lines)
{
    return writeBytes(path, encodeLines(lines));
}

} // namespace TextFile
