#include "TextFile.h"

#include "CodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace TextFile {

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

bool readBytes(const QString &path, QByteArray *bytes, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    // Never fall back to rewriting in place: that is what leaves truncated files on a full disk.
    file.setDirectWriteFallback(false);
    // Unbuffered, so a short write is seen here: a buffered short write at commit is not
    // reported as an error by QFileDevice, and the truncated file would replace the old one.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        ok = n > 0;
        done += ok ? n : 0;
    }
    if (!ok || !file.commit()) {
        if (reason) {
            *reason = file.errorString();
            if (reason->isEmpty() || file.error() == QFileDevice::NoError)
                *reason = QStringLiteral("Schreibfehler");
        }
        file.cancelWriting();
        return false;
    }
    return true;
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

bool writeLines(const QString &path, const QStringList &lines, QString *reason)
{
    return writeBytes(path, encodeLines(lines), reason);
}

} // namespace TextFile
