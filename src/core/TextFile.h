#pragma once
// Whole-file text reading and writing with the program's file conventions:
// read honours a UTF-8/UTF-16 byte-order mark (else Windows-1252); write is Windows-1252,
// CR LF after every line, no mark, through QSaveFile so a failed write keeps the old file whole.

#include <QString>
#include <QStringList>

namespace TextFile {

// Decodes file bytes; a byte-order mark selects UTF-8 or UTF-16 (either order) and is dropped.
QString decode(const QByteArray &bytes);

// Splits at CR LF, lone CR and lone LF. A break at the very end adds no empty line;
// an empty text gives no lines.
QStringList splitLines(QStringView text);

// Reads a whole file. On failure returns false and puts the system's reason into *reason.
bool readBytes(const QString &path, QByteArray *bytes, QString *reason);

// The lines as file bytes: each followed by CR LF, in Windows-1252, no byte-order mark.
QByteArray encodeLines(const QStringList &lines);

// Writes the lines, each followed by CR LF, in Windows-1252, atomically.
bool writeLines(const QString &path, const QStringList &lines, QString *reason);

// Writes the bytes atomically (the old file stays whole when anything fails).
bool writeBytes(const QString &path, const QByteArray &bytes, QString *reason);

} // namespace TextFile
