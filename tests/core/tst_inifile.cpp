// The file layer shared by the settings file, the snippet file and the alias catalogue:
// the INI profile reader/writer, the Windows-1252 code page and whole-file text reading/writing.

#include "CodePage.h"
#include "FileSizeLimit.h"
#include "IniFile.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

QByteArray utf16(const QString &text, bool littleEndian)
{
    QStringEncoder encoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    return QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder(text));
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
};

void TestIniFile::lookup_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");
    const QByteArray ads = "; alias catalogue\r\n[DATABASES]\r\nOXNET = C:\\ORVEX\\OXNET.ADD ;A\r\n"
                           "Lager=\\\\srv\\daten\\lager.add\r\n\r\n[Other]\r\nOXNET=wrong\r\n";
    QTest::newRow("exact") << ads << "DATABASES" << "OXNET" << true << "C:\\ORVEX\\OXNET.ADD ;A";
    QTest::newRow("names ignore case") << ads << "databases" << "oxnet" << true << "C:\\ORVEX\\OXNET.ADD ;A";
    QTest::newRow("backslashes kept") << ads << "DATABASES" << "LAGER" << true << "\\\\srv\\daten\\lager.add";
    QTest::newRow("other section not mixed in") << ads << "Other" << "Lager" << false << "";
    QTest::newRow("missing section") << ads << "Nope" << "OXNET" << false << "";
    QTest::newRow("blanks around names")
        << QByteArray("  [ AlleUser ]  \nADT_ID   =   7  \n") << "AlleUser" << "ADT_ID" << true << "7";
    QTest::newRow("quotes dropped") << QByteArray("[S]\nk=\"a b\"\n") << "S" << "k" << true << "a b";
    QTest::newRow("comment line is no key") << QByteArray("[S]\n;k=1\n") << "S" << "k" << false << "";
    QTest::newRow("first of duplicate keys") << QByteArray("[S]\nk=1\nk=2\n") << "S" << "k" << true << "1";
    QTest::newRow("empty value") << QByteArray("[S]\nk=\n") << "S" << "k" << true << "";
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
    bool wasFound = !found;
    QCOMPARE(ini.value(section, key, &wasFound), value);
    QCOMPARE(wasFound, found);
}

void TestIniFile::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << "120" << 120;
    QTest::newRow("blanks") << "  42 " << 42;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("hex") << "0x1F" << 31;
    QTest::newRow("hex upper prefix") << "0X10" << 16;
    QTest::newRow("hex without digits") << "0x" << -99;
    QTest::newRow("hex with a sign after the prefix") << "0x-5" << -99;
    QTest::newRow("hex with a second prefix") << "0x0x5" << -99;
    QTest::newRow("hex with a blank inside") << "0x 5" << -99;
    QTest::newRow("hex with a non-hex digit") << "0x1G" << -99;
    QTest::newRow("not a number") << "abc" << -99;
    QTest::newRow("trailing text") << "12abc" << -99;
    QTest::newRow("fraction") << "1.5" << -99;
    QTest::newRow("empty") << "" << -99;
    QTest::newRow("too large") << "99999999999" << -99;
}

void TestIniFile::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const IniFile ini = IniFile::fromBytes("[S]\r\nk=" + text.toLatin1() + "\r\n");
    QCOMPARE(ini.intValue("S", "k", -99), expected);
    QCOMPARE(ini.intValue("S", "missing", -99), -99);
}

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

    QTest::newRow("replace in lf file")
        << QByteArray("; keep\n[AlleUser]\nSLIDER-CodeList=50\nADT_ID=3\n[X]\nADT_ID=9\n")
        << "AlleUser" << "ADT_ID" << "12"
        << QByteArray("; keep\n[AlleUser]\nSLIDER-CodeList=50\nADT_ID=12\r\n[X]\nADT_ID=9\n");
    QTest::newRow("replace ignores case")
        << QByteArray("[alleuser]\r\nslider-codelist = 7\r\n") << "AlleUser" << "SLIDER-CodeList" << "60"
        << QByteArray("[alleuser]\r\nSLIDER-CodeList=60\r\n");
    QTest::newRow("new key before blank line")
        << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n") << "A" << "z" << "3"
        << QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
    QTest::newRow("new key in last section without final break")
        << QByteArray("[A]\r\nx=1") << "A" << "z" << "3" << QByteArray("[A]\r\nx=1\r\nz=3\r\n");
    QTest::newRow("new section at end") << QByteArray("[A]\nx=1") << "B" << "k" << "v"
                                        << QByteArray("[A]\nx=1\r\n[B]\r\nk=v\r\n");
    QTest::newRow("empty file") << QByteArray() << "S" << "k" << "v" << QByteArray("[S]\r\nk=v\r\n");
    QTest::newRow("utf-8 file keeps mark and its other lines")
        << QByteArray("\xEF\xBB\xBF[A]\r\nn=\xE2\x9C\x93\r\nk=1\r\n") << "A" << "k" << QString::fromUtf8("ä")
        << QByteArray("\xEF\xBB\xBF[A]\r\nn=\xE2\x9C\x93\r\nk=\xC3\xA4\r\n");
    QTest::newRow("utf-16 file keeps mark and encoding")
        << utf16(QString::fromUtf8("[A]\r\nn=✓\r\nk=1\r\n"), true) << "A" << "k" << "2"
        << utf16(QString::fromUtf8("[A]\r\nn=✓\r\nk=2\r\n"), true);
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
    QCOMPARE(IniFile::fromBytes(after).value(section, key), value);
}

void TestIniFile::loadAndSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("x.ini");
    IniFile ini;
    QString reason;
    QVERIFY(!ini.load(path, &reason));
    QVERIFY(!reason.isEmpty());

    ini.setValue("S", "k", "1");
    QVERIFY(ini.save(path, &reason));
    IniFile again;
    QVERIFY(again.load(path));
    QCOMPARE(again.intValue("s", "K", 0), 1);

    QVERIFY(!ini.save(dir.filePath("missing/x.ini"), &reason));
    QVERIFY(!reason.isEmpty());
}

void TestIniFile::codePageRoundTripsAllBytes()
{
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
    QTest::newRow("lone cr and lf") << "a\rb\nc" << QStringList{"a", "b", "c"};
    QTest::newRow("lf cr is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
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
    QString reason;
    QVERIFY(TextFile::writeLines(path, {QString::fromUtf8("Ä"), QString(), "x"}, &reason));
    QByteArray bytes;
    QVERIFY(TextFile::readBytes(path, &bytes, &reason));
    QCOMPARE(bytes, QByteArray("\xC4\r\n\r\nx\r\n"));
}

void TestIniFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");   // relative to the folder that holds "old"
    QTest::addColumn<int>("newSize");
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
    QVERIFY(TextFile::writeBytes(old, "old\r\n", nullptr));
    QString reason;
    {
        std::optional<FileSizeLimit> limit;
        if (diskLimit > 0) {
            limit.emplace(static_cast<rlim_t>(diskLimit));
            if (!limit->isActive())
                QSKIP("cannot lower the file-size limit here");
        }
        QVERIFY(!TextFile::writeBytes(dir.filePath(target), QByteArray(newSize, 'x'), &reason));
    }
    QVERIFY(!reason.isEmpty());
    QByteArray bytes;
    QVERIFY(TextFile::readBytes(old, &bytes, nullptr));
    QCOMPARE(bytes, QByteArray("old\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old"});
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
