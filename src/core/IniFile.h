#pragma once
// An INI profile file that other programs write too (ADS.ini, the settings file).
// Section and key names compare without regard to case, blanks around names and values are
// ignored, and every line the program does not change is written back exactly as it was read.

#include "Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile
{
public:
    IniFile() = default;

    // Parses file bytes (byte-order mark honoured, else Windows-1252).
    static IniFile fromBytes(const QByteArray &bytes);

    // Reads a file; a missing or unreadable one gives the reason.
    static Result<IniFile> readFile(const QString &path);

    bool hasSection(const QString &section) const;

    // The first entry of that name in the section; *found says whether there was one.
    QString value(const QString &section, const QString &key, bool *found = nullptr) const;

    // A whole number in decimal, or hexadecimal with the prefix 0x (64 bits); anything else gives def.
    qint64 intValue(const QString &section, const QString &key, qint64 def) const;

    // Every key=value line of the section, in file order (duplicates kept).
    QList<QPair<QString, QString>> entries(const QString &section) const;

    // Replaces the value in place, or appends the key at the end of its section,
    // or appends the section at the end of the file.
    void setValue(const QString &section, const QString &key, const QString &value);

    // The whole file: lines the program did not change come back exactly as read (line break
    // included), changed and new lines end in CR LF. A file read with a byte-order mark keeps
    // its mark and encoding; any other file is Windows-1252.
    QByteArray toBytes() const;

    // Writes the whole file atomically.
    Status save(const QString &path) const;

    // Decimal with an optional sign, or 0x and hex digits; nothing else, and nothing beyond 64 bits.
    static std::optional<qint64> parseWholeNumber(const QString &text);

private:
    enum class Encoding { Cp1252, Utf8, Utf16LE, Utf16BE };

    struct Line
    {
        QByteArray raw;   // exactly as read (in the file's encoding), without its line break
        QByteArray eol;   // the line break as read; empty on a last line without one
        QString section;  // set on a section line
        QString key;      // set on a key line
        QString value;
        bool isSection = false;
        bool isKey = false;
        bool isBlank = false;
    };

    static Line parseLine(const QByteArray &raw, const QString &text);
    Line makeLine(const QString &text) const;
    QByteArray encode(const QString &text) const;
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;

    QList<Line> m_lines;
    Encoding m_encoding = Encoding::Cp1252;
};
