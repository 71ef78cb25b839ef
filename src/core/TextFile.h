#pragma once
// Whole-file text reading and writing with the program's file conventions:
// read honours a UTF-8/UTF-16 byte-order mark (else Windows-1252) and takes only plain files of a
// sane size; write is Windows-1252, CR LF after every line, no mark, and atomic: a failed write
// keeps the old file whole.

#include "Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TextFile {

// The largest file the program reads; every file it reads is far smaller.
inline constexpr qint64 kMaxReadBytes = 64 * 1024 * 1024;

// Decodes file bytes; a byte-order mark selects UTF-8 or UTF-16 (either order) and is dropped.
QString decode(const QByteArray &bytes);

// Splits at CR LF, lone CR and lone LF. A break at the very end adds no empty line;
// an empty text gives no lines.
QStringList splitLines(QStringView text);

// Reads a whole file. A FIFO, a device or a folder is refused without waiting on it, and so is a
// file larger than maxBytes; the error is the reason alone (the caller names the file).
Result<QByteArray> readBytes(const QString &path, qint64 maxBytes = kMaxReadBytes);

// The lines as file bytes: each followed by CR LF, in Windows-1252, no byte-order mark.
QByteArray encodeLines(const QStringList &lines);

// Writes the lines, each followed by CR LF, in Windows-1252, atomically.
Status writeLines(const QString &path, const QStringList &lines);

// Replaces the file with the bytes through a temporary beside it, renamed over it when complete.
// A folder that takes no new files but holds a writable file gets the new content written into
// that file in place, verified before the old content goes. A link is followed; anything but a
// plain file at the path is refused. Temporaries left by a killed writer are removed first.
Status writeBytes(const QString &path, const QByteArray &bytes);

namespace testing {
// While set, writeBytes cannot create a file, as in a folder that refuses new files (root is
// not stopped by a folder's permissions, so tests use this).
void setNewFilesRefused(bool refused);
} // namespace testing

} // namespace TextFile
