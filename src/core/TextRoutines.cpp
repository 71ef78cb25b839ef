#include "TextRoutines.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

QString REPLICATE(const QString &sZeichen, int nAnzahl)
{
    QString result;
    if (nAnzahl <= 0)
        return result;
    result.reserve(sZeichen.size() * nAnzahl);
    for (int i = 0; i < nAnzahl; ++i)
        result += sZeichen;
    return result;
}

int POS_VON_RECHTS(int n, const QString &s, const QString &t)
{
    if (t.isEmpty() || n < 1)
        return 0;
    int count = 1;
    const QStringView subject(t);
    for (qsizetype i = t.size(); i >= 1; --i) {
        // The piece starting at i is cut short by the end of t.
        const qsizetype len = std::min(s.size(), t.size() - (i - 1));
        if (subject.sliced(i - 1, len) == s) {
            if (count == n)
                return static_cast<int>(i);
            ++count;
        }
    }
    return 0;
}

QStringView trimmedOfControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin);
}

namespace {

// Built from two pieces so that this reader's own code never holds the marker in one piece.
QByteArray versionMarker()
{
    return QByteArray("@@OXNET") + QByteArray("-FILEVERSION@@");
}

// Parses "a.b.c.d" at the start of text, each a decimal number 0..65535.
bool parseVersion(QByteArrayView text, QString *out)
{
    QStringList parts;
    qsizetype i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.')
                return false;
            ++i;
        }
        const qsizetype start = i;
        quint32 value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 5) {
            value = value * 10 + static_cast<quint32>(text[i] - '0');
            ++i;
        }
        if (i == start || value > 65535)
            return false;
        // A sixth digit means the number does not fit.
        if (i < text.size() && text[i] >= '0' && text[i] <= '9')
            return false;
        parts.append(QString::number(value));
    }
    *out = parts.join(u'.');
    return true;
}

// First occurrence of needle in bytes at or after from, or -1. glibc's memmem skips ahead by
// the needle's length where QByteArray::indexOf walks byte by byte (about 50 times faster here).
qsizetype find(QByteArrayView bytes, const QByteArray &needle, qsizetype from)
{
    if (from >= bytes.size())
        return -1;
    const void *hit = memmem(bytes.data() + from, static_cast<size_t>(bytes.size() - from),
                             needle.constData(), static_cast<size_t>(needle.size()));
    return hit ? static_cast<const char *>(hit) - bytes.data() : -1;
}

QString findVersion(QByteArrayView bytes)
{
    const QByteArray marker = versionMarker();
    for (qsizetype at = find(bytes, marker, 0); at >= 0; at = find(bytes, marker, at + 1)) {
        QString version;
        const qsizetype from = at + marker.size();
        if (parseVersion(bytes.sliced(from, std::min<qsizetype>(32, bytes.size() - from)), &version))
            return version;
    }
    return {};
}

} // namespace

QString DATEIVERSION(const QString &fileName)
{
    QString path = fileName;
    if (!QFileInfo::exists(path) && path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        path.chop(4);
    if (!QFileInfo::exists(path))
        return QStringLiteral("-1");
    // A FIFO would block the start for ever and a device never ends: only plain files have a record.
    if (!QFileInfo(path).isFile())
        return {};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Mapping avoids copying a multi-megabyte executable; read it when the file cannot be mapped.
    if (file.size() > 0) {
        if (uchar *mapped = file.map(0, file.size())) {
            const QString version = findVersion(
                QByteArrayView(reinterpret_cast<const char *>(mapped), file.size()));
            file.unmap(mapped);
            return version;
        }
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return findVersion(bytes);
}

SuitePaths suitePaths(const QString &programPath, QChar separator)
{
    const QString sep(separator);
    const int n = POS_VON_RECHTS(2, sep, programPath);
    SuitePaths paths;
    // With fewer than two separators n is 0 and the suite folder is a lone separator.
    paths.oxnetLocal = programPath.left(std::max(0, n - 1)) + sep;
    paths.memosLocal = paths.oxnetLocal + QStringLiteral("MEMOS") + sep;
    return paths;
}
