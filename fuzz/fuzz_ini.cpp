// The INI profile round trip: a file read and written back unchanged is the same file, writing is
// stable, and a value set by the program is read back after a save and a load.

#include "FuzzCheck.h"
#include "IniFile.h"

#include <QStringDecoder>

#include <cstdint>

namespace {

// A value the way a user types it into a setting: printable, no quotes, no blanks at the ends.
QString valueFrom(QByteArrayView bytes)
{
    QString value;
    for (char c : bytes.last(qMin<qsizetype>(bytes.size(), 16))) {
        const char printable = char(' ' + (static_cast<unsigned char>(c) % 95));
        if (printable != '"' && printable != '\'')
            value += QLatin1Char(printable);
    }
    return value.trimmed();
}

bool isUtf16(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// UTF-16 text that decodes without a replacement must come back byte for byte too.
bool isCleanUtf16(const QByteArray &bytes)
{
    if (bytes.size() % 2 != 0)
        return false;
    QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    (void)decoder.decode(QByteArrayView(bytes).sliced(2));
    return !decoder.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini = IniFile::fromBytes(input);
    const QByteArray once = ini.toBytes();
    if (!isUtf16(input) || isCleanUtf16(input)) {
        if (once != input) {
            fuzzShowBytes("read", input);
            fuzzShowBytes("written", once);
        }
        FUZZ_CHECK(once == input, "a file the program did not change is written back byte for byte");
    }
    const QByteArray twice = IniFile::fromBytes(once).toBytes();
    FUZZ_CHECK(twice == once, "writing what was written gives the same bytes");

    static const QString sections[] = {QStringLiteral("ADS"), QStringLiteral("Einstellungen"), QStringLiteral("neu")};
    static const QString keys[] = {QStringLiteral("Pfad"), QStringLiteral("ADT_ID"), QStringLiteral("x")};
    const uchar pick = size > 0 ? data[0] : 0;
    const QString &section = sections[pick % 3];
    const QString &key = keys[(pick / 3) % 3];
    const QString value = valueFrom(input);
    ini.setValue(section, key, value);
    const QByteArray saved = ini.toBytes();
    bool found = false;
    const QString loaded = IniFile::fromBytes(saved).value(section, key, &found);
    if (!found || loaded != value) {
        fuzzShowBytes("saved", saved);
        fuzzShowText("set", value);
        fuzzShowText("loaded", loaded);
    }
    FUZZ_CHECK(found && loaded == value, "a value set is read back after a round trip");
    return 0;
}
