// The window's text routines: repeating, searching from the right, trimming control characters,
// suite paths, version record.

#include "TextRoutines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "TestSupport.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray marker()
{
    // Kept in two pieces here too, so this test binary never carries a record of its own.
    return QByteArray("@@OXNET") + QByteArray("-FILEVERSION@@");
}

} // namespace

// Data-driven tests: for each slot with a _data twin, QtTest first fills the table from the _data
// slot, then runs the test slot once per row, and QFETCH reads that row's columns by name and
// type.
class TestTextRoutines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replicate_data();
    void replicate();
    void posVonRechts_data();
    void posVonRechts();
    void trimmedOfControls_data();
    void trimmedOfControls();
    void suitePaths_data();
    void suitePaths();
    void versionOfTheBuiltProgram();
    void versionFromFileContents_data();
    void versionFromFileContents();
    void missingFileAndExeMapping();
};

// REPLICATE(text, count) repeats text count times, so "ab" with 3 gives "ababab". A count of zero
// or below, or empty text, gives an empty result.
void TestTextRoutines::replicate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("separator line") << "*" << 50 << QString(50, u'*');
    // The expected value is a null QString. QCOMPARE on QString compares contents, so an empty but
    // non-null result matches as well.
    QTest::newRow("zero gives empty") << "abc" << 0 << QString();
    QTest::newRow("negative gives empty") << "abc" << -3 << QString();
    QTest::newRow("multi-character text") << "ab" << 3 << "ababab";
    QTest::newRow("empty text") << "" << 10 << QString();
}

void TestTextRoutines::replicate()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(REPLICATE(text, count), expected);
}

// POS_VON_RECHTS(n, s, t) gives the 1-based position of the n-th occurrence of s in t, counted
// from the right end. It gives 0 when there is no such occurrence, when n is below 1, or when t is
// empty.
void TestTextRoutines::posVonRechts_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("t");
    QTest::addColumn<int>("expected");
    // Trace: in "C:\A\B\x.exe" the backslashes sit at 1-based positions 3, 5 and 7. Counting from
    // the right, the first is 7 and the second is 5.
    QTest::newRow("second backslash") << 2 << "\\" << "C:\\A\\B\\x.exe" << 5;
    QTest::newRow("last backslash") << 1 << "\\" << "C:\\A\\B\\x.exe" << 7;
    // The subject holds only one backslash, so a third one from the right does not exist and the
    // answer is 0.
    QTest::newRow("third of one") << 3 << "\\" << "C:\\x.exe" << 0;
    QTest::newRow("n below 1") << 0 << "\\" << "C:\\A\\B" << 0;
    QTest::newRow("empty subject") << 1 << "\\" << "" << 0;
    QTest::newRow("not found") << 1 << "/" << "C:\\A" << 0;
    QTest::newRow("longer search text at start") << 1 << "ab" << "abxab" << 4;
    // "abxab" holds "ab" at positions 1 and 4. The second occurrence from the right is therefore
    // at 1.
    QTest::newRow("second longer search text") << 2 << "ab" << "abxab" << 1;
    // The piece at the last character is shorter than s and so never matches it.
    QTest::newRow("short piece at end") << 1 << "bb" << "abbb" << 3;
    // "aa" matches "aaa" at both 2 and 1, so occurrences may overlap and each one counts.
    QTest::newRow("overlapping occurrences") << 2 << "aa" << "aaa" << 1;
    QTest::newRow("search longer than subject") << 1 << "abcd" << "abc" << 0;
}

void TestTextRoutines::posVonRechts()
{
    QFETCH(int, n);
    QFETCH(QString, s);
    QFETCH(QString, t);
    QFETCH(int, expected);
    QCOMPARE(POS_VON_RECHTS(n, s, t), expected);
}

// Trimming drops characters at or below the blank from both ends only. Tab, CR, LF, \x01 and \x1f
// go with the spaces, while those between visible characters stay.
void TestTextRoutines::trimmedOfControls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("only controls") << QStringLiteral(" \t\r\n\x01") << QString();
    QTest::newRow("both ends, inside kept") << QStringLiteral("\x1f  a \t b\r\n ") << QStringLiteral("a \t b");
    // 127 and the no-break space are above the blank: they stay.
    QTest::newRow("delete and no-break space stay") << QStringLiteral("\x7f" "a" "\u00a0") << QStringLiteral("\x7f" "a" "\u00a0");
}

// The leading :: is needed because inside this member the bare name would find the slot
// trimmedOfControls itself. The function's result is turned into a QString with toString() before
// the compare.
void TestTextRoutines::trimmedOfControls()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(::trimmedOfControls(text).toString(), trimmed);
}

// The first result is the program path cut just after its second separator from the right, which
// drops the program name and its folder. The second is that result followed by "MEMOS" and a
// separator. With fewer than two separators, the first result is the bare separator.
void TestTextRoutines::suitePaths_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("oxnet");
    QTest::addColumn<QString>("memos");
    // Trace: in "X:\A\B\prog.exe" the second backslash from the right is at position 5. Keeping
    // the first 5 characters gives "X:\A\".
    QTest::newRow("two levels") << "X:\\A\\B\\prog.exe" << QChar(u'\\') << "X:\\A\\" << "X:\\A\\MEMOS\\";
    QTest::newRow("suite example") << "X:\\SUITE\\TOOLS\\prog.exe" << QChar(u'\\') << "X:\\SUITE\\"
                                   << "X:\\SUITE\\MEMOS\\";
    // With only one separator, nothing ahead of it is kept, so the drive letter is lost as well.
    QTest::newRow("drive root") << "X:\\prog.exe" << QChar(u'\\') << "\\" << "\\MEMOS\\";
    QTest::newRow("linux two levels") << "/a/b/prog" << QChar(u'/') << "/a/" << "/a/MEMOS/";
    QTest::newRow("linux one level") << "/a/prog" << QChar(u'/') << "/" << "/MEMOS/";
    QTest::newRow("linux root") << "/prog" << QChar(u'/') << "/" << "/MEMOS/";
    QTest::newRow("no separator") << "prog" << QChar(u'/') << "/" << "/MEMOS/";
}

// The :: again reaches the free function rather than this slot of the same name.
void TestTextRoutines::suitePaths()
{
    QFETCH(QString, program);
    QFETCH(QChar, separator);
    QFETCH(QString, oxnet);
    QFETCH(QString, memos);
    const SuitePaths paths = ::suitePaths(program, separator);
    QCOMPARE(paths.oxnetLocal, oxnet);
    QCOMPARE(paths.memosLocal, memos);
}

// The built program must carry a record holding the project version. The test checks three cases:
// the program's own path, a ".exe" name whose file exists only without the suffix, and a bare
// relative name resolved against the working directory.
void TestTextRoutines::versionOfTheBuiltProgram()
{
    QCOMPARE(DATEIVERSION(QStringLiteral(OXNET_APP_PATH)), QStringLiteral(OXNET_PROJECT_VERSION));
    // The creation sequence asks for "oxnet_sql_editor.exe" in the working directory.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("oxnet_sql_editor"));
    QVERIFY(QFile::copy(QStringLiteral(OXNET_APP_PATH), copy));
    // Only the suffix-less copy exists, so asking for the ".exe" name falls back to the file
    // without ".exe".
    QCOMPARE(DATEIVERSION(copy + QStringLiteral(".exe")), QStringLiteral(OXNET_PROJECT_VERSION));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // The version is saved first and the working directory is restored before any compare. A
    // failing QCOMPARE returns from the slot, and it must not leave the process inside the
    // temporary directory that is about to be removed.
    const QString version = DATEIVERSION(QStringLiteral("oxnet_sql_editor.exe"));
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(version, QStringLiteral(OXNET_PROJECT_VERSION));
}

// A record is the marker followed by four dot-separated decimal numbers, each 0 to 65535, ended by
// a NUL or by the end of the file. Anything else gives an empty string, and leading zeros are
// dropped from the result.
void TestTextRoutines::versionFromFileContents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QByteArray filler(100000, '\x90');
    QTest::newRow("no record") << filler << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
    // The 100000-byte filler puts the record deep inside a large file, with more bytes after its
    // NUL.
    QTest::newRow("record amid bytes") << filler + marker() + "2.1.0.17" + '\0' + filler << "2.1.0.17";
    QTest::newRow("record at the very end") << filler + marker() + "1.2.3.4" << "1.2.3.4";
    QTest::newRow("leading zeros dropped") << marker() + "02.01.00.017" + '\0' << "2.1.0.17";
    QTest::newRow("limits") << marker() + "65535.0.0.65535" + '\0' << "65535.0.0.65535";
    // 65536 is one past the largest allowed number, so the whole record is refused rather than
    // clipped.
    QTest::newRow("number too large") << marker() + "65536.0.0.1" + '\0' << QString();
    QTest::newRow("six digits") << marker() + "100000.0.0.1" + '\0' << QString();
    QTest::newRow("three numbers only") << marker() + "1.2.3" + '\0' << QString();
    QTest::newRow("marker cut short") << filler + marker().left(10) << QString();
    QTest::newRow("broken record then good one")
        << marker() + "x" + filler + marker() + "3.4.5.6" + '\0' << "3.4.5.6";
}

// Each row's bytes are written to a file named "prog" with no suffix, and its version is read from
// that file.
void TestTextRoutines::versionFromFileContents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prog"));
    QVERIFY(TestSupport::writeFile(path, bytes));
    const QString version = DATEIVERSION(path);
    QCOMPARE(version, expected);
    // Present but without a record is empty, never the "missing" answer.
    QVERIFY(!version.isNull() || expected.isNull());
}

// "-1" means that no file answers to the name. An empty string means that a file is there but
// yields no version.
void TestTextRoutines::missingFileAndExeMapping()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(DATEIVERSION(dir.filePath(QStringLiteral("nothing"))), QStringLiteral("-1"));
    // Neither "nothing.exe" nor the fallback "nothing" exists, so the answer is still "-1".
    QCOMPARE(DATEIVERSION(dir.filePath(QStringLiteral("nothing.exe"))), QStringLiteral("-1"));
    QCOMPARE(DATEIVERSION(QString()), QStringLiteral("-1"));

    // An existing "x.exe" is read itself, not the file without the suffix.
    QVERIFY(TestSupport::writeFile(dir.filePath(QStringLiteral("both")), marker() + "1.1.1.1" + '\0'));
    QVERIFY(TestSupport::writeFile(dir.filePath(QStringLiteral("both.exe")), marker() + "2.2.2.2" + '\0'));
    QCOMPARE(DATEIVERSION(dir.filePath(QStringLiteral("both.exe"))), QStringLiteral("2.2.2.2"));

    // A name that exists but cannot be read as a file has no version, and is not "missing".
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // A directory exists, so the answer is not "-1", but it has no contents to read.
    QCOMPARE(DATEIVERSION(dir.filePath(QStringLiteral("folder"))), QString());
    // Nor has a FIFO, which must not block the start waiting for a writer.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.exe"))).constData(), 0600), 0);
    // Nothing ever opens the FIFO for writing, so a read that waited for a writer would hang the
    // test at this line.
    QCOMPARE(DATEIVERSION(dir.filePath(QStringLiteral("fifo.exe"))), QString());
}

// QTEST_GUILESS_MAIN builds main() on QCoreApplication. The .moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTextRoutines)
#include "tst_textroutines.moc"
