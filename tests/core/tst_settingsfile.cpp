// The settings file: defaults, tolerant reading, in-place writing, and failed writes.

#include "FileSizeLimit.h"
#include "SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "TestSupport.h"

#include <QtTest>

namespace {

} // namespace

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
    void unreadableExistingFileIsNotReplaced();
    void fullDiskKeepsOldFile();

private:
    QTemporaryDir m_dir;
    QString m_memos;
};

void TestSettingsFile::init()
{
    QVERIFY(m_dir.isValid());
    m_memos = m_dir.path() + QStringLiteral("/MEMOS/");
    QDir(m_memos).removeRecursively();
    QVERIFY(QDir().mkpath(m_memos));
}

void TestSettingsFile::read_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file at all
    QTest::addColumn<bool>("existed");
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("adtId");
    QTest::newRow("missing file") << QByteArray() << false << 50 << 1;
    QTest::newRow("both values") << QByteArray("[AlleUser]\r\nSLIDER-CodeList=120\r\nADT_ID=33\r\n") << true << 120 << 33;
    QTest::newRow("slider not a number") << QByteArray("[AlleUser]\r\nSLIDER-CodeList=hoch\r\nADT_ID=5\r\n") << true << 50 << 5;
    QTest::newRow("section without keys") << QByteArray("[AlleUser]\r\n") << true << 50 << 1;
    QTest::newRow("empty file") << QByteArray("") << true << 50 << 1;
    QTest::newRow("lower case names") << QByteArray("[alleuser]\nslider-codelist=80\nadt_id=7\n") << true << 80 << 7;
    QTest::newRow("blanks and hex") << QByteArray("[AlleUser]\r\n  SLIDER-CodeList =  0x78 \r\nADT_ID= 9\r\n") << true << 120 << 9;
    QTest::newRow("keys of another section ignored") << QByteArray("[Other]\r\nADT_ID=4\r\n[AlleUser]\r\n") << true << 50 << 1;
    // The slider's 50..250 range is the window's rule: the file hands on what it holds.
    QTest::newRow("out-of-range slider passed on") << QByteArray("[AlleUser]\r\nSLIDER-CodeList=300\r\n") << true << 300 << 1;
    QTest::newRow("deleted statement zero") << QByteArray("[AlleUser]\r\nADT_ID=0\r\n") << true << 50 << 0;
}

void TestSettingsFile::read()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, existed);
    QFETCH(int, slider);
    QFETCH(int, adtId);
    const QString path = SettingsFile::pathIn(m_memos);
    if (!file.isNull())
        QVERIFY(TestSupport::writeFile(path, file));
    const SettingsFile::Values values = SettingsFile::read(path);
    QCOMPARE(values.fileExisted, existed);
    QCOMPARE(values.sliderCodeList, slider);
    QCOMPARE(values.adtId, adtId);
}

void TestSettingsFile::newFileIsExactlyThreeLines()
{
    const QString path = SettingsFile::pathIn(m_memos);
    QCOMPARE(path, m_memos + "OXNET-SQL-GENERATOR.MEM");
    QString error;
    QVERIFY(SettingsFile::write(path, 120, 0, &error));
    QCOMPARE(TestSupport::readFile(path), QByteArray("[AlleUser]\r\nSLIDER-CodeList=120\r\nADT_ID=0\r\n"));
}

void TestSettingsFile::existingFileKeepsEverythingElse()
{
    const QString path = SettingsFile::pathIn(m_memos);
    QVERIFY(TestSupport::writeFile(path, "; Einstellungen f\xFCr alle\n[Suite]\nADT_ID=99\n\n[alleuser]\n"
                            "Farbe=rot\nadt_id = 4\nslider-codelist=60\n\n[Ende]\nx=1"));
    QString error;
    QVERIFY(SettingsFile::write(path, 75, 12, &error));
    QCOMPARE(TestSupport::readFile(path), QByteArray("; Einstellungen f\xFCr alle\n[Suite]\nADT_ID=99\n\n[alleuser]\n"
                                       "Farbe=rot\nADT_ID=12\r\nSLIDER-CodeList=75\r\n\n[Ende]\nx=1"));
}

void TestSettingsFile::writtenValuesReadBack()
{
    const QString path = SettingsFile::pathIn(m_memos);
    QVERIFY(TestSupport::writeFile(path, "[AlleUser]\r\nADT_ID=3\r\n"));
    QVERIFY(SettingsFile::write(path, 250, 42, nullptr));
    const SettingsFile::Values values = SettingsFile::read(path);
    QVERIFY(values.fileExisted);
    QCOMPARE(values.sliderCodeList, 250);
    QCOMPARE(values.adtId, 42);
}

void TestSettingsFile::missingFolderIsReportedAndNotCreated()
{
    QVERIFY(QDir(m_memos).removeRecursively());
    const QString path = SettingsFile::pathIn(m_memos);
    QString error;
    QVERIFY(!SettingsFile::write(path, 50, 1, &error));
    QCOMPARE(error, QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    QVERIFY(!QFileInfo::exists(m_memos));
}

void TestSettingsFile::unreadableExistingFileIsNotReplaced()
{
    // A folder in the file's place exists but cannot be read (even by root).
    const QString path = SettingsFile::pathIn(m_memos);
    QVERIFY(QDir().mkpath(path));
    QVERIFY(QFile::exists(path));
    QString error;
    QVERIFY(!SettingsFile::write(path, 50, 1, &error));
    QCOMPARE(error, QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    QVERIFY(QFileInfo(path).isDir());
    const SettingsFile::Values values = SettingsFile::read(path);
    QVERIFY(values.fileExisted);
    QCOMPARE(values.sliderCodeList, 50);
}

void TestSettingsFile::fullDiskKeepsOldFile()
{
    const QString path = SettingsFile::pathIn(m_memos);
    // Other programs' lines make the new file larger than the "disk" allows.
    const QByteArray old = "[AlleUser]\r\nSLIDER-CodeList=60\r\nADT_ID=3\r\n[Notes]\r\n"
        + QByteArray(4000, 'n') + "\r\n";
    QVERIFY(TestSupport::writeFile(path, old));
    QString error;
    {
        FileSizeLimit limit(1024);
        if (!limit.isActive())
            QSKIP("cannot lower the file-size limit here");
        QVERIFY(!SettingsFile::write(path, 200, 9, &error));
    }
    QCOMPARE(error, QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    QCOMPARE(TestSupport::readFile(path), old);
    // No stray temporary file is left beside it.
    QCOMPARE(QDir(m_memos).entryList(QDir::Files | QDir::Hidden), QStringList{SettingsFile::fileName()});
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
