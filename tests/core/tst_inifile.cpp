// The file layer shared by the settings file, the snippet file and the alias catalogue:
// the INI profile reader/writer, the Windows-1252 code page and whole-file text reading/writing
// (special files, folders that take no new files, temporaries left by a killed writer).

#include "CodePage.h"
#include "FileSizeLimit.h"
#include "IniFile.h"
#include "TestSupport.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds UTF-16 file bytes with a byte order mark added by hand: FF FE for little-endian, FE FF
// for big-endian, followed by the encoded text.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QStringEncoder encoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    return QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder(text));
}

// Makes writeBytes meet a folder that takes no new files, for as long as it lives.
struct NewFilesRefused
{
    // Switches the writer's test seam on for the object's lifetime and off in the destructor, so a
    // failed check cannot leave it on.
    NewFilesRefused() { TextFile::testing::setNewFilesRefused(true); }
    ~NewFilesRefused() { TextFile::testing::setNewFilesRefused(false); }
};

// Returns 0 when stat fails. An unchanged inode shows a file was rewritten in place rather than
// replaced by a new one.
ino_t inode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void wholeNumbers_data();
    void wholeNumbers();
    void unchangedFileComesBackByteForByte_data();
    void unchangedFileComesBackByteForByte();
    void setValueChangesOnlyItsLine_data();
    void setValueChangesOnlyItsLine();
    void loadAndSave();
    void adtIdAbove32Bits();

    void codePageRoundTripsAllBytes();
    void codePageMapping_data();
    void codePageMapping();
    void decodeHonoursByteOrderMark_data();
    void decodeHonoursByteOrderMark();
    void splitLines_data();
    void splitLines();
    void writeLinesUsesCrLfAndCodePage();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void folderWithoutNewFilesIsWrittenInPlace_data();
    void folderWithoutNewFilesIsWrittenInPlace();
    void staleTemporariesAreRemoved();
};

void TestIniFile::lookup_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");
    // A catalogue with a comment line, an inline ";A" that the "exact" row keeps as part of the
    // value, a UNC path and a second section repeating a key.
    const QByteArray ads = "; alias catalogue\r\n[DATABASES]\r\nOXNET = C:\\ORVEX\\OXNET.ADD ;A\r\n"
                           "Lager=\\\\srv\\daten\\lager.add\r\n\r\n[Other]\r\nOXNET=wrong\r\n";
    QTest::newRow("exact") << ads << "DATABASES" << "OXNET" << true << "C:\\ORVEX\\OXNET.ADD ;A";
    QTest::newRow("names ignore case") << ads << "databases" << "oxnet" << true << "C:\\ORVEX\\OXNET.ADD ;A";
    QTest::newRow("backslashes kept") << ads << "DATABASES" << "LAGER" << true << "\\\\srv\\daten\\lager.add";
    // Lager exists only in DATABASES, so the lookup must not fall through to another section.
    QTest::newRow("other section not mixed in") << ads << "Other" << "Lager" << false << "";
    QTest::newRow("missing section") << ads << "Nope" << "OXNET" << false << "";
    QTest::newRow("blanks around names")
        << QByteArray("  [ AlleUser ]  \nADT_ID   =   7  \n") << "AlleUser" << "ADT_ID" << true << "7";
    QTest::newRow("quotes dropped") << QByteArray("[S]\nk=\"a b\"\n") << "S" << "k" << true << "a b";
    QTest::newRow("comment line is no key") << QByteArray("[S]\n;k=1\n") << "S" << "k" << false << "";
    // With duplicate keys, the first one wins.
    QTest::newRow("first of duplicate keys") << QByteArray("[S]\nk=1\nk=2\n") << "S" << "k" << true << "1";
    QTest::newRow("empty value") << QByteArray("[S]\nk=\n") << "S" << "k" << true << "";
    // Without a mark, the value is read as Windows-1252: FC is ü and 80 is €.
    QTest::newRow("windows-1252 value") << QByteArray("[S]\nk=M\xFC" "ller \x80\n") << "S" << "k" << true
                                        << QString::fromUtf8("Müller €");
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF[S]\nk=M\xC3\xBCller\n") << "S" << "k" << true
                                     << QString::fromUtf8("Müller");
    QTest::newRow("utf-16 with mark") << utf16(QString::fromUtf8("[S]\r\nk=Grüße\r\n"), true) << "S" << "k"
                                      << true << QString::fromUtf8("Grüße");
}

void TestIniFile::lookup()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);
    const IniFile ini = IniFile::fromBytes(file);
    // Starts as the opposite of the expected result, so the comparison proves value() really wrote
    // the flag.
    bool wasFound = !found;
    QCOMPARE(ini.value(section, key, &wasFound), value);
    QCOMPARE(wasFound, found);
}

void TestIniFile::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("decimal") << "120" << qint64(120);
    QTest::newRow("blanks") << "  42 " << qint64(42);
    QTest::newRow("negative") << "-5" << qint64(-5);
    QTest::newRow("hex") << "0x1F" << qint64(31);
    QTest::newRow("hex upper prefix") << "0X10" << qint64(16);
    QTest::newRow("above 32 bits") << "4294967298" << qint64(4294967298);
    QTest::newRow("hex above 32 bits") << "0x100000002" << qint64(4294967298);
    QTest::newRow("largest 64-bit") << "9223372036854775807" << qint64(9223372036854775807);
    // The rows from here on are malformed, and each must give back the default of -99.
    QTest::newRow("hex without digits") << "0x" << qint64(-99);
    QTest::newRow("hex with a sign after the prefix") << "0x-5" << qint64(-99);
    QTest::newRow("hex with a second prefix") << "0x0x5" << qint64(-99);
    QTest::newRow("hex with a blank inside") << "0x 5" << qint64(-99);
    QTest::newRow("hex with a non-hex digit") << "0x1G" << qint64(-99);
    QTest::newRow("not a number") << "abc" << qint64(-99);
    QTest::newRow("trailing text") << "12abc" << qint64(-99);
    QTest::newRow("fraction") << "1.5" << qint64(-99);
    QTest::newRow("empty") << "" << qint64(-99);
    // One past the largest 64-bit value must not wrap around; it gives the default.
    QTest::newRow("beyond 64 bits") << "9223372036854775808" << qint64(-99);
}

void TestIniFile::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    // Embeds the text as one value; every test text is ASCII, so toLatin1 keeps it unchanged.
    const IniFile ini = IniFile::fromBytes("[S]\r\nk=" + text.toLatin1() + "\r\n");
    QCOMPARE(ini.intValue("S", "k", -99), expected);
    QCOMPARE(ini.intValue("S", "missing", -99), -99);
}

// Parsing and writing back an untouched file must reproduce it exactly, whatever its line breaks,
// stray lines, 8-bit bytes or mark.
void TestIniFile::unchangedFileComesBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addRow("crlf") << QByteArray("[A]\r\nx=1\r\n");
    QTest::addRow("lf only") << QByteArray("[A]\nx=1\n");
    QTest::addRow("mixed breaks, lone cr") << QByteArray("[A]\rx=1\n\r\n; c\r\ny = 2 \r\n");
    QTest::addRow("no final break") << QByteArray("[A]\r\nx=1");
    QTest::addRow("8-bit bytes") << QByteArray("[A]\r\nx=\x80\x81\x9D\xFF\xE4\r\n");
    QTest::addRow("odd lines") << QByteArray("garbage\r\n[broken\r\n=novalue\r\n\t\r\n");
    QTest::addRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF[A]\nx=\xE2\x9C\x93\n");
    QTest::addRow("utf-16le mark") << utf16(QString::fromUtf8("[A]\r\nx=✓\n"), true);
    QTest::addRow("utf-16be mark") << utf16(QString::fromUtf8("[A]\r\nx=✓"), false);
    // Only the first mark is the file's: a second one is part of the text and stays.
    QTest::addRow("utf-8, two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx=1\n");
    // The helper adds its own mark, so the leading U+FEFF in the text makes a second mark.
    QTest::addRow("utf-16le, two marks") << utf16(QChar(0xFEFF) + QStringLiteral("[A]\r\nx=1\r\n"), true);
    QTest::addRow("utf-16be, two marks") << utf16(QChar(0xFEFF) + QStringLiteral("[A]\r\nx=1\r\n"), false);
    QTest::addRow("empty") << QByteArray();
}

void TestIniFile::unchangedFileComesBackByteForByte()
{
    QFETCH(QByteArray, file);
    QCOMPARE(IniFile::fromBytes(file).toBytes(), file);
}

void TestIniFile::setValueChangesOnlyItsLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Only the replaced line is rewritten, and it ends in CR LF even in an LF file; every other
    // line keeps its bytes.
    QTest::newRow("replace in lf file")
        << QByteArray("; keep\n[AlleUser]\nSLIDER-CodeList=50\nADT_ID=3\n[X]\nADT_ID=9\n")
        << "AlleUser" << "ADT_ID" << "12"
        << QByteArray("; keep\n[AlleUser]\nSLIDER-CodeList=50\nADT_ID=12\r\n[X]\nADT_ID=9\n");
    // A replaced line takes the key spelling given to setValue and has no blanks around "=".
    QTest::newRow("replace ignores case")
        << QByteArray("[alleuser]\r\nslider-codelist = 7\r\n") << "AlleUser" << "SLIDER-CodeList" << "60"
        << QByteArray("[alleuser]\r\nSLIDER-CodeList=60\r\n");
    // A new key goes after the section's last key, ahead of the blank line that separates
    // sections.
    QTest::newRow("new key before blank line")
        << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n") << "A" << "z" << "3"
        << QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
    // A missing final break is added before the new line.
    QTest::newRow("new key in last section without final break")
        << QByteArray("[A]\r\nx=1") << "A" << "z" << "3" << QByteArray("[A]\r\nx=1\r\nz=3\r\n");
    // An unknown section is appended at the end, and its lines use CR LF.
    QTest::newRow("new section at end") << QByteArray("[A]\nx=1") << "B" << "k" << "v"
                                        << QByteArray("[A]\nx=1\r\n[B]\r\nk=v\r\n");
    QTest::newRow("empty file") << QByteArray() << "S" << "k" << "v" << QByteArray("[S]\r\nk=v\r\n");
    // A file with a UTF-8 mark gets the new value in UTF-8, C3 A4 for ä. A file without a mark
    // gets Windows-1252, as in the last row.
    QTest::newRow("utf-8 file keeps mark and its other lines")
        << QByteArray("\xEF\xBB\xBF[A]\r\nn=\xE2\x9C\x93\r\nk=1\r\n") << "A" << "k" << QString::fromUtf8("ä")
        << QByteArray("\xEF\xBB\xBF[A]\r\nn=\xE2\x9C\x93\r\nk=\xC3\xA4\r\n");
    QTest::newRow("utf-16 file keeps mark and encoding")
        << utf16(QString::fromUtf8("[A]\r\nn=✓\r\nk=1\r\n"), true) << "A" << "k" << "2"
        << utf16(QString::fromUtf8("[A]\r\nn=✓\r\nk=2\r\n"), true);
    QTest::newRow("utf-16 file with two marks keeps both, second is no part of the section name")
        << utf16(QChar(0xFEFF) + QStringLiteral("[A]\r\nk=1\r\n"), true) << "A" << "k" << "2"
        << utf16(QChar(0xFEFF) + QStringLiteral("[A]\r\nk=2\r\n"), true);
    QTest::newRow("windows-1252 value") << QByteArray("[A]\r\n") << "A" << "k" << QString::fromUtf8("Größe €")
                                        << QByteArray("[A]\r\nk=Gr\xF6\xDF" "e \x80\r\n");
}

void TestIniFile::setValueChangesOnlyItsLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    IniFile ini = IniFile::fromBytes(before);
    ini.setValue(section, key, value);
    QCOMPARE(ini.toBytes(), after);
    // Reading the written bytes back must give the value just set.
    QCOMPARE(IniFile::fromBytes(after).value(section, key), value);
}

void TestIniFile::loadAndSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("x.ini");
    // A missing file is an error carrying a message, not an empty profile.
    const Result<IniFile> missing = IniFile::readFile(path);
    QVERIFY(!missing);
    QVERIFY(!missing.error().isEmpty());

    IniFile ini;
    ini.setValue("S", "k", "1");
    const Status saved = ini.save(path);
    QVERIFY2(saved, qPrintable(saved.error()));
    const Result<IniFile> again = IniFile::readFile(path);
    QVERIFY2(again, qPrintable(again.error()));
    // Section and key names match regardless of case when reading a number, too.
    QCOMPARE(again->intValue("s", "K", 0), 1);

    // Saving does not create a missing folder; it fails with a message.
    const Status refused = ini.save(dir.filePath("missing/x.ini"));
    QVERIFY(!refused);
    QVERIFY(!refused.error().isEmpty());
}

void TestIniFile::adtIdAbove32Bits()
{
    // 4294967298 = 2^32 + 2: cut to 32 bits it would read back as 2.
    IniFile ini;
    ini.setValue("AlleUser", "ADT_ID", QString::number(qint64(4294967298)));
    // Written as text and read back as a 64-bit number, the value must survive whole.
    QCOMPARE(IniFile::fromBytes(ini.toBytes()).intValue("AlleUser", "ADT_ID", 1), qint64(4294967298));
}

void TestIniFile::codePageRoundTripsAllBytes()
{
    // All 256 byte values, in order.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = CodePage::toUnicode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(CodePage::fromUnicode(text), all);
    // Every byte is its own character: no two bytes decode alike.
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
}

void TestIniFile::codePageMapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "select *" << QByteArray("select *");
    QTest::newRow("umlauts") << QString::fromUtf8("ÄÖÜäöüß") << QByteArray("\xC4\xD6\xDC\xE4\xF6\xFC\xDF");
    QTest::newRow("euro and quotes") << QString::fromUtf8("€„“–") << QByteArray("\x80\x84\x93\x96");
    QTest::newRow("undefined byte passes through") << QString(QChar(0x81)) << QByteArray("\x81");
}

void TestIniFile::codePageMapping()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CodePage::fromUnicode(text), bytes);
    QCOMPARE(CodePage::toUnicode(bytes), text);
}

void TestIniFile::decodeHonoursByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString umlauts = QString::fromUtf8("Grüße ✓");
    QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF") + umlauts.toUtf8() << umlauts;
    QTest::newRow("utf-16le") << utf16(umlauts, true) << umlauts;
    QTest::newRow("utf-16be") << utf16(umlauts, false) << umlauts;
    // Without a mark, the bytes C3 A4 are not taken as UTF-8 but as two Windows-1252 characters, Ã
    // and ¤.
    QTest::newRow("no mark is windows-1252") << QByteArray("Gr\xFC\xDF" "e \xC3\xA4") << QString::fromUtf8("Grüße Ã¤");
}

void TestIniFile::decodeHonoursByteOrderMark()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextFile::decode(bytes), text);
}

void TestIniFile::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
    // A lone CR and a lone LF each end a line.
    QTest::newRow("lone cr and lf") << "a\rb\nc" << QStringList{"a", "b", "c"};
    // LF followed by CR is two breaks, not one pair, so an empty line lies between them.
    QTest::newRow("lf cr is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
    // Breaks end lines rather than separate them, so a final break adds no empty line: four lines
    // here, and none for empty text.
    QTest::newRow("blank lines kept") << "\r\n\r\nx\r\n\r\n" << QStringList{"", "", "x", ""};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestIniFile::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(TextFile::splitLines(text), lines);
}

void TestIniFile::writeLinesUsesCrLfAndCodePage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("out.txt");
    QVERIFY(TextFile::writeLines(path, {QString::fromUtf8("Ä"), QString(), "x"}));
    // Every line, the last one included, ends in CR LF, and Ä is written as the Windows-1252 byte
    // C4.
    QCOMPARE(TextFile::readBytes(path).valueOr({}), QByteArray("\xC4\r\n\r\nx\r\n"));
}

void TestIniFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");   // relative to the folder that holds "old"
    QTest::addColumn<int>("newSize");
    // The limit is set through FileSizeLimit for the duration of the write.
    QTest::addColumn<int>("diskLimit");    // 0: no limit
    // A path below a regular file can never be created, whoever runs the test.
    QTest::newRow("parent is a regular file") << "old/child" << 10 << 0;
    // Smaller than Qt's write buffer: the short write would only show at commit.
    QTest::newRow("full disk, small file") << "old" << 4000 << 1024;
    QTest::newRow("full disk, large file") << "old" << 100000 << 1024;
}

void TestIniFile::failedWriteKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(int, newSize);
    QFETCH(int, diskLimit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = dir.filePath("old");
    QVERIFY(TextFile::writeBytes(old, "old\r\n"));
    Status written;
    {
        std::optional<FileSizeLimit> limit;
        if (diskLimit > 0) {
            limit.emplace(static_cast<rlim_t>(diskLimit));
            // Where the limit cannot be lowered, the row is skipped rather than failed.
            if (!limit->isActive())
                QSKIP("cannot lower the file-size limit here");
        }
        // The write runs inside the scope so the limit is lifted again before the checks below.
        written = TextFile::writeBytes(dir.filePath(target), QByteArray(newSize, 'x'));
    }
    QVERIFY(!written);
    QVERIFY(!written.error().isEmpty());
    // After a failed write, the old file keeps its content.
    QCOMPARE(TextFile::readBytes(old).valueOr({}), QByteArray("old\r\n"));
    // The folder listing, hidden files included, must show that no temporary was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old"});
}

void TestIniFile::specialFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The expected messages are compared word for word with the errors returned.
    const QString special = QStringLiteral("Das ist keine gewöhnliche Datei.");
    // A FIFO blocks a plain open for ever, /dev/zero never ends: both come back at once.
    QTest::newRow("fifo") << "fifo" << special;
    QTest::newRow("link to /dev/zero") << "zero" << special;
    QTest::newRow("folder") << "folder" << special;
    QTest::newRow("larger than the limit") << "large" << QStringLiteral("Die Datei ist zu groß (mehr als 64 MB).");
}

void TestIniFile::specialFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("OXNET-SQL-GENERATOR.MEM");
    const QByteArray native = QFile::encodeName(path);
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == "zero") {
        // A symbolic link whose target is /dev/zero.
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        // Sparse: it takes no room on the disk.
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly));
        // One byte past the read limit; resize makes the file without writing its bytes.
        QVERIFY(large.resize(TextFile::kMaxReadBytes + 1));
    }
    const Result<QByteArray> read = TextFile::readBytes(path);
    QVERIFY(!read);
    QCOMPARE(read.error(), reason);
    // The profile reader must refuse the file just as the byte reader does.
    QVERIFY(!IniFile::readFile(path));

    // Only the fifo, the link and the folder go on to the write check.
    if (kind == "large")
        return;
    // Nor is anything but a plain file replaced, and a link to a device is not followed into /dev.
    const Status written = TextFile::writeBytes(path, "x\r\n");
    QVERIFY(!written);
    QCOMPARE(written.error(), reason);
    // System is included so a fifo or link would be listed; only the original entry may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"OXNET-SQL-GENERATOR.MEM"});
}

void TestIniFile::folderWithoutNewFilesIsWrittenInPlace_data()
{
    QTest::addColumn<bool>("byPermissions");
    QTest::addColumn<bool>("fullDisk");
    // Root creates files in any folder whatever its permissions, so the seam stands in for that.
    QTest::newRow("folder refuses new files") << false << false;
    QTest::newRow("folder refuses new files, full disk") << false << true;
    QTest::newRow("read-only folder (not as root)") << true << false;
}

void TestIniFile::folderWithoutNewFilesIsWrittenInPlace()
{
    QFETCH(bool, byPermissions);
    QFETCH(bool, fullDisk);
    // The permissions row is skipped for root; the seam rows still run.
    if (byPermissions && ::geteuid() == 0)
        QSKIP("a folder's permissions do not stop root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("OXNET-SQL-GENERATOR.MEM");
    // Longer than the new content: what is left over must go.
    const QByteArray old = "[AlleUser]\r\nSLIDER-CodeList=60\r\nADT_ID=3\r\n; " + QByteArray(3000, 'o') + "\r\n";
    const QByteArray fresh = "[AlleUser]\r\nSLIDER-CodeList=70\r\nADT_ID=4\r\n";
    QVERIFY(TextFile::writeBytes(path, old));
    const ino_t before = inode(path);
    Status written;
    {
        std::optional<NewFilesRefused> seam;
        if (!byPermissions)
            seam.emplace();
        // The saved permissions are restored inside the scope, so the temporary folder can be
        // cleaned up and read again.
        const QFile::Permissions folder = QFile::permissions(dir.path());
        if (byPermissions)
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        std::optional<FileSizeLimit> limit;
        if (fullDisk) {
            // Room for the old content and half the new one.
            limit.emplace(static_cast<rlim_t>(old.size() + fresh.size() / 2));
            if (!limit->isActive())
                QSKIP("cannot lower the file-size limit here");
        }
        written = TextFile::writeBytes(path, fresh);
        // The limit is lifted before the permissions are restored and before the checks read the
        // file.
        limit.reset();
        QFile::setPermissions(dir.path(), folder);
    }
    // No temporary or backup is left beside the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"OXNET-SQL-GENERATOR.MEM"});
    // The same inode shows the file was rewritten in place, not replaced.
    QCOMPARE(inode(path), before);
    if (fullDisk) {
        // The new content does not fit beside the old one: a real failure, the old content whole.
        QVERIFY(!written);
        QCOMPARE(TextFile::readBytes(path).valueOr({}), old);
    } else {
        QVERIFY2(written, qPrintable(written.error()));
        QCOMPARE(TextFile::readBytes(path).valueOr({}), fresh);
    }
}

void TestIniFile::staleTemporariesAreRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("SQL-CodeList.MEM");
    // These must survive the write: the target, its backup, a temporary with a suffix of another
    // shape, a locked temporary and another file's temporary. Only the Ab3dE9 temporary added
    // below is expected to go.
    const QStringList kept{"SQL-CodeList.MEM", "SQL-CodeList.MEM.backup", "SQL-CodeList.MEM.oxtmp-1234567",
                           "SQL-CodeList.MEM.oxtmp-Held01", "other.MEM.oxtmp-abc123"};
    for (const QString &name : kept + QStringList{"SQL-CodeList.MEM.oxtmp-Ab3dE9"})
        QVERIFY(TestSupport::writeFile(dir.filePath(name), "stale"));
    // A writer that is still alive holds its temporary locked.
    const int held = ::open(QFile::encodeName(dir.filePath("SQL-CodeList.MEM.oxtmp-Held01")).constData(), O_RDONLY);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    const Status written = TextFile::writeBytes(path, "new\r\n");
    ::close(held);
    QVERIFY2(written, qPrintable(written.error()));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    // An exact match also shows that the write left no temporary of its own.
    QCOMPARE(left, expected);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
