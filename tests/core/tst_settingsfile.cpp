// The settings file: defaults, tolerant reading, 64-bit statement IDs, in-place writing, and
// failed reads and writes.

#include "FileSizeLimit.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "TestSupport.h"

#include <QtTest>

#include <sys/stat.h>

// Every test starts from an empty MEMOS folder inside one temporary directory that lasts for the
// whole run. Qt calls init() before each test function and before each of its data rows.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void read_data();
    void read();
    void newFileIsExactlyThreeLines();
    void existingFileKeepsEverythingElse();
    void writtenValuesReadBack();
    void missingFolderIsReportedAndNotCreated();
    void unreadableExistingFileIsNotReplaced_data();
    void unreadableExistingFileIsNotReplaced();
    void fullDiskKeepsOldFile();

private:
    QTemporaryDir m_dir;
    // The path ends with a slash, so the expected settings path is the folder path with the file
    // name appended directly.
    QString m_memos;
};

void TestSettingsFile::init()
{
    QVERIFY(m_dir.isValid());
    m_memos = m_dir.path() + QStringLiteral("/MEMOS/");
    // Removing the folder first clears anything an earlier test left at the settings path, such as
    // a FIFO or a folder. One test deletes the MEMOS folder itself, so mkpath must recreate it
    // every time.
    QDir(m_memos).removeRecursively();
    QVERIFY(QDir().mkpath(m_memos));
}

void TestSettingsFile::read_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file at all
    QTest::addColumn<bool>("existed");
    QTest::addColumn<qint64>("slider");
    QTest::addColumn<qint64>("adtId");
    // Each row gives a name, the file bytes, and then the expected fileExisted, sliderCodeList and
    // adtId.
    const auto row = [](const char *name, const QByteArray &file, bool existed, qint64 slider, qint64 adtId) {
        QTest::newRow(name) << file << existed << slider << adtId;
    };
    // Without a file the read still succeeds and gives the defaults: slider 50 and statement 1.
    row("missing file", QByteArray(), false, 50, 1);
    row("both values", "[AlleUser]\r\nSLIDER-CodeList=120\r\nADT_ID=33\r\n", true, 120, 33);
    // A value that is not a number falls back to its default for that key only, so ADT_ID=5 is
    // still taken.
    row("slider not a number", "[AlleUser]\r\nSLIDER-CodeList=hoch\r\nADT_ID=5\r\n", true, 50, 5);
    row("section without keys", "[AlleUser]\r\n", true, 50, 1);
    row("empty file", "", true, 50, 1);
    // Section and key names match regardless of case, and plain LF line ends are read too.
    row("lower case names", "[alleuser]\nslider-codelist=80\nadt_id=7\n", true, 80, 7);
    // Blanks around the key and the value are ignored, and a 0x prefix reads as hex: 0x78 is 120.
    row("blanks and hex", "[AlleUser]\r\n  SLIDER-CodeList =  0x78 \r\nADT_ID= 9\r\n", true, 120, 9);
    // ADT_ID=4 belongs to [Other], so the empty AlleUser section leaves the default of 1.
    row("keys of another section ignored", "[Other]\r\nADT_ID=4\r\n[AlleUser]\r\n", true, 50, 1);
    // The slider's 50..250 range is the window's rule: the file hands on what it holds.
    row("out-of-range slider passed on", "[AlleUser]\r\nSLIDER-CodeList=300\r\n", true, 300, 1);
    // Zero is kept as read rather than replaced by the default.
    row("deleted statement zero", "[AlleUser]\r\nADT_ID=0\r\n", true, 50, 0);
    // 2^32 + 2: cut to 32 bits it would be statement 2.
    row("ID above 32 bits", "[AlleUser]\r\nADT_ID=4294967298\r\n", true, 50, 4294967298);
}

void TestSettingsFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, existed);
    QFETCH(qint64, slider);
    QFETCH(qint64, adtId);
    const QString path = SettingsFile::pathIn(m_memos);
    // A null array writes no file, which is how the first row gets the missing-file case. An empty
    // but non-null array writes an empty file.
    if (!file.isNull())
        QVERIFY(TestSupport::writeFile(path, file));
    const Result<SettingsFile::Values> values = SettingsFile::read(path);
    QVERIFY2(values, qPrintable(values.error()));
    QCOMPARE(values->fileExisted, existed);
    QCOMPARE(values->sliderCodeList, slider);
    QCOMPARE(values->adtId, adtId);
}

void TestSettingsFile::newFileIsExactlyThreeLines()
{
    const QString path = SettingsFile::pathIn(m_memos);
    // The folder path plus the fixed name must be exactly the settings path.
    QCOMPARE(path, m_memos + "OXNET-SQL-GENERATOR.MEM");
    QVERIFY(SettingsFile::write(path, 120, 0));
    QCOMPARE(TestSupport::readFile(path), QByteArray("[AlleUser]\r\nSLIDER-CodeList=120\r\nADT_ID=0\r\n"));
}

void TestSettingsFile::existingFileKeepsEverythingElse()
{
    const QString path = SettingsFile::pathIn(m_memos);
    // The file mixes a comment, another section with its own ADT_ID, a foreign key, blank lines
    // and a last line without a break.
    QVERIFY(TestSupport::writeFile(path, "; Einstellungen f\xFCr alle\n[Suite]\nADT_ID=99\n\n[alleuser]\n"
                            "Farbe=rot\nadt_id = 4\nslider-codelist=60\n\n[Ende]\nx=1"));
    QVERIFY(SettingsFile::write(path, 75, 12));
    // Only the two keys in the case-insensitively matched section are rewritten, each in its own
    // place, with the canonical name, no blanks and CR LF. Everything else stays byte for byte,
    // including [Suite]'s ADT_ID=99 and the unterminated last line.
    QCOMPARE(TestSupport::readFile(path), QByteArray("; Einstellungen f\xFCr alle\n[Suite]\nADT_ID=99\n\n[alleuser]\n"
                                       "Farbe=rot\nADT_ID=12\r\nSLIDER-CodeList=75\r\n\n[Ende]\nx=1"));
}

void TestSettingsFile::writtenValuesReadBack()
{
    const QString path = SettingsFile::pathIn(m_memos);
    QVERIFY(TestSupport::writeFile(path, "[AlleUser]\r\nADT_ID=3\r\n"));
    // The value 250 is the slider's upper end, and 4294967298 checks that the ID survives a write
    // and a read without being cut to 32 bits.
    QVERIFY(SettingsFile::write(path, 250, 4294967298));
    const Result<SettingsFile::Values> values = SettingsFile::read(path);
    QVERIFY(values && values->fileExisted);
    QCOMPARE(values->sliderCodeList, 250);
    QCOMPARE(values->adtId, 4294967298);
}

void TestSettingsFile::missingFolderIsReportedAndNotCreated()
{
    QVERIFY(QDir(m_memos).removeRecursively());
    const QString path = SettingsFile::pathIn(m_memos);
    const Status written = SettingsFile::write(path, 50, 1);
    QVERIFY(!written);
    QCOMPARE(written.error(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    // The failed write must not have created the missing folder.
    QVERIFY(!QFileInfo::exists(m_memos));
}

void TestSettingsFile::unreadableExistingFileIsNotReplaced_data()
{
    QTest::addColumn<QString>("kind");
    // Each exists but cannot be read, even by root; a FIFO would block a plain read for ever.
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
}

void TestSettingsFile::unreadableExistingFileIsNotReplaced()
{
    QFETCH(QString, kind);
    const QString path = SettingsFile::pathIn(m_memos);
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const Status written = SettingsFile::write(path, 50, 1);
    QVERIFY(!written);
    QCOMPARE(written.error(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    // After the failed write, the folder is still a folder, and the FIFO has not been turned into
    // one.
    QCOMPARE(QFileInfo(path).isDir(), kind == "folder");
    const Result<SettingsFile::Values> values = SettingsFile::read(path);
    QVERIFY(!values);
    // Read refuses both kinds as well, with a message naming the path.
    QCOMPARE(values.error(), QStringLiteral("Datei %1 kann nicht gelesen werden. Das ist keine gewöhnliche Datei.").arg(path));
}

void TestSettingsFile::fullDiskKeepsOldFile()
{
    const QString path = SettingsFile::pathIn(m_memos);
    // Other programs' lines make the new file larger than the "disk" allows.
    const QByteArray old = "[AlleUser]\r\nSLIDER-CodeList=60\r\nADT_ID=3\r\n[Notes]\r\n"
        + QByteArray(4000, 'n') + "\r\n";
    QVERIFY(TestSupport::writeFile(path, old));
    // The result is declared outside the block so it outlives the limit.
    Status written;
    {
        // The limit lasts only for this scope, so the checks below read and list files without it.
        FileSizeLimit limit(1024);
        // Systems where the limit cannot be lowered skip this test rather than fail it.
        if (!limit.isActive())
            QSKIP("cannot lower the file-size limit here");
        written = SettingsFile::write(path, 200, 9);
    }
    QCOMPARE(written.error(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    // The old file is unchanged, byte for byte, after the failed write.
    QCOMPARE(TestSupport::readFile(path), old);
    // No stray temporary file is left beside it.
    QCOMPARE(QDir(m_memos).entryList(QDir::Files | QDir::Hidden), QStringList{SettingsFile::fileName()});
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
