// The snippet file held against itself (writer, reader, round trips, repeated start/close
// cycles), its failures, and the snippet list's model.

#include "FileSizeLimit.h"
#include "SnippetFile.h"
#include "SnippetModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include "TestSupport.h"

#include <QtTest>

#include <functional>

#include <sys/stat.h>

using Blocks = QList<SnippetBlock>;

namespace {

// Fifty asterisks. initTestCase checks that this equals SnippetFile::separator(), so every
// expected file below can be built from it.
const QByteArray kSep(50, '*');

// Joins lines with CR LF after each, the way the writer ends them.
QByteArray crlf(const QList<QByteArray> &lines)
{
    // An empty list gives an empty array, not a lone CR LF.
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

// The rows a file gives, without the trailer of lines outside any block.
QList<SnippetBlock> rowsOf(const QList<SnippetBlock> &blocks)
{
    QList<SnippetBlock> rows;
    for (const SnippetBlock &b : blocks) {
        // A block flagged as trailer holds the lines outside any block and is never a row.
        if (!b.trailer)
            rows.append(b);
    }
    return rows;
}

QStringList trailerOf(const QList<SnippetBlock> &blocks)
{
    // Only the last block is checked, and a trailer's lines are taken from file.lines. An empty
    // list, or a last block that is no trailer, gives no lines.
    return !blocks.isEmpty() && blocks.last().trailer ? blocks.last().file.lines : QStringList();
}

} // namespace

namespace QTest {
// Lets QCOMPARE print a block on failure as its caption and its code, with the code lines joined
// by a literal backslash-n. QTest frees the qstrdup copy.
template<>
char *toString(const SnippetBlock &b)
{
    return qstrdup(qPrintable(QStringLiteral("{%1 | %2}").arg(b.caption, b.code.join(QStringLiteral("\\n")))));
}
} // namespace QTest

// The writer rows compare exact bytes, the reader rows compare parsed blocks, and the round-trip
// tests check that writing what was read gives the same bytes. The failure cases use folders,
// FIFOs and a lowered file-size limit.
class TestSnippetFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writerLayout_data();
    void writerLayout();
    void reader_data();
    void reader();
    void fileKeepsItsBytes_data();
    void fileKeepsItsBytes();
    void roundTrip_data();
    void roundTrip();
    void cyclesChangeNothingAfterTheFirst();
    void everyTypedCodeLineComesBack();
    void readsByBareNameInWorkingDirectory();
    void missingFileIsNoError();
    void unreadableFileIsReported_data();
    void unreadableFileIsReported();
    void uncreatableFileIsReported_data();
    void uncreatableFileIsReported();
    void fullDiskKeepsOldFile();
    void model();

private:
    // Shared by the tests that write layout.mem or round.mem or read none.mem. Tests that need the
    // bare file name or an otherwise empty folder make their own QTemporaryDir.
    QTemporaryDir m_dir;
};

void TestSnippetFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Checking the separator and the file name once here lets the later rows rely on kSep and on
    // the literal name.
    QCOMPARE(SnippetFile::separator(), QString(kSep));
    QCOMPARE(SnippetFile::fileName(), QStringLiteral("SQL-CodeList.MEM"));
}

void TestSnippetFile::writerLayout_data()
{
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<QByteArray>("file");
    // Each block is written as its caption, its code and a separator, after one opening separator.
    // Code lines lose blanks at their ends, and trailing empty lines are dropped, as with B's two.
    QTest::newRow("seven-line example")
        << Blocks{{"A", {"  select 1"}}, {"B", {"x", "", ""}}}
        << crlf({kSep, "A", "select 1", kSep, "B", "x", kSep});
    // Even an empty list writes one separator.
    QTest::newRow("empty list") << Blocks{} << crlf({kSep});
    // A block without code gets one empty code line, which roundTrip shows reading back as a
    // single empty line.
    QTest::newRow("no code lines") << Blocks{{"A", {}}} << crlf({kSep, "A", "", kSep});
    // Lines that are blank after trimming become empty, so all-blank code collapses to one empty
    // line.
    QTest::newRow("blank code") << Blocks{{"A", {"  ", "\t", ""}}} << crlf({kSep, "A", "", kSep});
    QTest::newRow("inner indentation and blank lines kept")
        << Blocks{{"A", {"", "  select *", "", "    from t  ", " "}}}
        << crlf({kSep, "A", "select *", "", "    from t", kSep});
    // Control characters and blanks are stripped from both ends, but 0x7f is kept.
    QTest::newRow("control characters stripped at the ends")
        << Blocks{{"A", {QString::fromLatin1("\x01\x1f x\x7f\x02")}}}
        << crlf({kSep, "A", "x\x7f", kSep});
    // The caption is written as given, without trimming.
    QTest::newRow("caption unchanged") << Blocks{{"  Kopf  ", {"1"}}} << crlf({kSep, "  Kopf  ", "1", kSep});
    const QString sep = QString(kSep);
    // A line that would read as a separator keeps a trailing blank, also after the ends are trimmed.
    QTest::newRow("comment box line")
        << Blocks{{"A", {"/*", sep, "*/"}}} << crlf({kSep, "A", "/*", kSep + " ", "*/", kSep});
    QTest::newRow("trimmed first line would be a separator")
        << Blocks{{"A", {"  " + sep, "x"}}} << crlf({kSep, "A", kSep + " ", "x", kSep});
    QTest::newRow("trimmed last line would be a separator")
        << Blocks{{"A", {"x", sep + "\t", ""}}} << crlf({kSep, "A", "x", kSep + " ", kSep});
    // A caption equal to the separator also gets a trailing blank.
    QTest::newRow("caption equal to the separator") << Blocks{{sep, {"x"}}} << crlf({kSep, kSep + " ", "x", kSep});
    // What the reader makes of two separators in a row is written as it was read.
    QTest::newRow("two separators in a row")
        << Blocks{{"A", {"x"}}, {sep, {}}, {"y", {}}} << crlf({kSep, "A", "x", kSep, kSep, "y", "", kSep});
    QTest::newRow("two separators in a row at both ends")
        << Blocks{{sep, {}}, {"A", {"x"}}, {sep, {}}} << crlf({kSep, kSep, "A", "x", kSep, kSep});
    // Without a byte order mark the writer encodes in Windows-1252, one byte per character, the
    // euro sign included.
    QTest::newRow("windows-1252 without mark")
        << Blocks{{QString::fromUtf8("Größe €"), {QString::fromUtf8("ä")}}}
        << crlf({kSep, "Gr\xF6\xDF" "e \x80", "\xE4", kSep});
}

void TestSnippetFile::writerLayout()
{
    QFETCH(Blocks, blocks);
    QFETCH(QByteArray, file);
    // The same bytes must come from toBytes in memory and from write on disk.
    QCOMPARE(SnippetFile::toBytes(blocks), file);
    const QString path = m_dir.filePath("layout.mem");
    const Status written = SnippetFile::write(path, blocks);
    QVERIFY2(written, qPrintable(written.error()));
    QCOMPARE(TestSupport::readFile(path), file);
}

void TestSnippetFile::reader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<QStringList>("kept"); // lines outside any block
    const QString sep = QString(kSep);
    // An empty file gives no rows and no trailer, and so does a file with only a separator.
    QTest::newRow("empty file") << QByteArray() << Blocks{} << QStringList();
    QTest::newRow("one separator") << crlf({kSep}) << Blocks{} << QStringList();
    // Without any separator, every line stays in the trailer and none becomes a row.
    QTest::newRow("no separator") << crlf({"A", "select 1"}) << Blocks{} << QStringList{"A", "select 1"};
    QTest::newRow("block without code") << crlf({kSep, "A", kSep}) << Blocks{{"A", {}}} << QStringList();
    QTest::newRow("one empty code line") << crlf({kSep, "A", "", kSep}) << Blocks{{"A", {""}}} << QStringList();
    // A block needs its closing separator, so B and its code remain trailer lines.
    QTest::newRow("missing closing separator: last block is no row")
        << crlf({kSep, "A", "1", kSep, "B", "2"}) << Blocks{{"A", {"1"}}} << QStringList{"B", "2"};
    QTest::newRow("lines after last separator make no block")
        << crlf({kSep, "A", "1", kSep, "junk", "more"}) << Blocks{{"A", {"1"}}} << QStringList{"junk", "more"};
    // Lines before the first separator show as a row with an empty caption whose code is every
    // line but the first. The first line appears in neither the caption nor the code.
    QTest::newRow("first line not a separator")
        << crlf({"stray", "c1", "c2", kSep, "A", "x", kSep})
        << Blocks{{"", {"c1", "c2"}}, {"A", {"x"}}} << QStringList();
    // After A's block, the second separator of the pair becomes the caption of a row without code,
    // and y becomes a further row without code.
    QTest::newRow("two separators in a row")
        << crlf({kSep, "A", "x", kSep, kSep, "y", kSep})
        << Blocks{{"A", {"x"}}, {sep, {}}, {"y", {}}} << QStringList();
    QTest::newRow("leading double separator")
        << crlf({kSep, kSep, "A", "x", kSep}) << Blocks{{sep, {}}, {"A", {"x"}}} << QStringList();
    // Only a line exactly equal to the separator separates blocks. With a trailing blank it is a
    // code line, which is the form the writer gives such lines.
    QTest::newRow("separator with trailing blank is code")
        << crlf({kSep, "A", kSep + " ", kSep}) << Blocks{{"A", {sep + " "}}} << QStringList();
    // CR, LF and CR LF each end a line, and the last line needs no break. Traced through, the
    // lines are separator, A, l1, an empty line, l3 and separator.
    QTest::newRow("lone cr, lone lf and no final break")
        << QByteArray(kSep + "\rA\nl1\r\n\rl3\n" + kSep) << Blocks{{"A", {"l1", "", "l3"}}} << QStringList();
    // A UTF-8 byte order mark selects UTF-8 decoding and does not become part of the first line.
    QTest::newRow("utf-8 mark")
        << QByteArray("\xEF\xBB\xBF") + crlf({kSep, "Gr\xC3\xBC\xC3\x9F" "e", "\xE2\x9C\x93", kSep})
        << Blocks{{QString::fromUtf8("Grüße"), {QString::fromUtf8("✓")}}} << QStringList();
    // The UTF-16 row is encoded from text, so its bytes are never spelled out. The FF FE mark
    // marks it as little-endian.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QTest::newRow("utf-16 mark")
        << QByteArray("\xFF\xFE") + QByteArray(utf16(QString::fromUtf8("%1\r\nÄ\r\n✓\r\n%1\r\n").arg(sep)))
        << Blocks{{QString::fromUtf8("Ä"), {QString::fromUtf8("✓")}}} << QStringList();
    QTest::newRow("no mark is windows-1252")
        << crlf({kSep, "M\xFCller", "\x80", kSep}) << Blocks{{QString::fromUtf8("Müller"), {QString::fromUtf8("€")}}} << QStringList();
}

void TestSnippetFile::reader()
{
    QFETCH(QByteArray, file);
    QFETCH(Blocks, blocks);
    QFETCH(QStringList, kept);
    const Blocks read = SnippetFile::fromBytes(file);
    // Rows and trailer are compared separately, so matching rows cannot hide lost trailer lines.
    QCOMPARE(rowsOf(read), blocks);
    QCOMPARE(trailerOf(read), kept);
}

// Files of another program, or of an older writer, come back byte for byte after a read and a
// write; what the list shows of them is in reader().
void TestSnippetFile::fileKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("text before the first separator") << crlf({"Notizen", "von Hand", kSep, "A", "x", kSep});
    QTest::newRow("junk after the last separator") << crlf({kSep, "A", "x", kSep, "junk", "", "more"});
    QTest::newRow("no separator at all") << crlf({"nur Text", "", "  eingerückt"});
    QTest::newRow("only junk and one separator") << crlf({"junk", kSep, "tail"});
    QTest::newRow("block without closing separator") << crlf({kSep, "A", "1", kSep, "B", "2"});
    // The third code line holds a tab. Blocks read from a file keep their blank ends when written,
    // unlike the blocks built in code in writerLayout.
    QTest::newRow("code with blank ends") << crlf({kSep, "A", "", "  select 1  ", "	", "", kSep});
    QTest::newRow("block without code line") << crlf({kSep, "A", kSep, "B", "", kSep});
    QTest::newRow("two separators in a row") << crlf({kSep, kSep, kSep, "A", kSep, kSep});
    QTest::newRow("separator with blank as code") << crlf({kSep, "A", kSep + " ", kSep});
    QTest::newRow("umlauts and euro") << crlf({kSep, "Größ" "e", " ", kSep, "ä"});
}

void TestSnippetFile::fileKeepsItsBytes()
{
    QFETCH(QByteArray, file);
    const Blocks read = SnippetFile::fromBytes(file);
    // A read followed by toBytes reproduces the file exactly.
    QCOMPARE(SnippetFile::toBytes(read), file);
    // In the list: a row added at the end and removed again, a row removed from before others.
    SnippetModel model;
    model.appendBlocks(read);
    QCOMPARE(model.rowCount(), rowsOf(read).size()); // the trailer is no row
    model.append({"neu", {"select 2"}});
    // Remove returns true for an index in range, and the last row is the one just appended, so the
    // rows are back as read.
    QVERIFY(model.remove(model.rowCount() - 1));
    QCOMPARE(SnippetFile::toBytes(model.blocks()), file);
    const QStringList kept = trailerOf(read);
    // After clear, the old trailer is still written, so lines outside any block outlive an emptied
    // list.
    model.clear();
    QCOMPARE(trailerOf(SnippetFile::fromBytes(SnippetFile::toBytes(model.blocks()))), kept);
}

void TestSnippetFile::roundTrip_data()
{
    QTest::addColumn<Blocks>("blocks");
    QTest::addColumn<Blocks>("readBack");
    // Reading back gives trimmed code: leading blanks go, and trailing empty lines are dropped.
    QTest::newRow("seven-line example") << Blocks{{"A", {"  select 1"}}, {"B", {"x", "", ""}}}
                                        << Blocks{{"A", {"select 1"}}, {"B", {"x"}}};
    QTest::newRow("empty list") << Blocks{} << Blocks{};
    // Empty code and all-blank code both come back as one empty line.
    QTest::newRow("blank and empty codes") << Blocks{{"A", {}}, {"B", {" ", "\t"}}}
                                           << Blocks{{"A", {""}}, {"B", {""}}};
    QTest::newRow("code unchanged inside")
        << Blocks{{"Join", {"select a.*,", "  b.x", "", "from a join b on a.id = b.id"}}}
        << Blocks{{"Join", {"select a.*,", "  b.x", "", "from a join b on a.id = b.id"}}};
    QTest::newRow("umlaut caption") << Blocks{{QString::fromUtf8("Kundenübersicht Straße"), {"select 1"}}}
                                    << Blocks{{QString::fromUtf8("Kundenübersicht Straße"), {"select 1"}}};
    // An empty caption is written as an empty line and reads back as empty.
    QTest::newRow("empty caption") << Blocks{{"", {"1"}}} << Blocks{{"", {"1"}}};
    // A code line equal to the separator stays in its block, with a trailing blank.
    QTest::newRow("separator inside code")
        << Blocks{{"A", {"1", QString(kSep), "C", "2"}}} << Blocks{{"A", {"1", QString(kSep) + " ", "C", "2"}}};
}

void TestSnippetFile::roundTrip()
{
    QFETCH(Blocks, blocks);
    QFETCH(Blocks, readBack);
    const QString path = m_dir.filePath("round.mem");
    QVERIFY(SnippetFile::write(path, blocks));
    // A Result converts to false on failure, and its error text becomes the failure message.
    const Result<Blocks> result = SnippetFile::read(path);
    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(*result, readBack);
    // Writing what was read gives the same file again.
    const QByteArray first = TestSupport::readFile(path);
    QVERIFY(SnippetFile::write(path, *result));
    QCOMPARE(TestSupport::readFile(path), first);
}

// Every file of up to six lines made of the lines that trouble the format: reading it and writing
// it back is one start/close cycle, which changes no byte.
void TestSnippetFile::cyclesChangeNothingAfterTheFirst()
{
    // The five lines that stress the format: the separator, the separator with a blank, an empty
    // line, a line with a leading blank, and a lone asterisk.
    const QList<QByteArray> alphabet{kSep, kSep + " ", "", " x", "*"};
    int files = 0;
    // std::function lets the lambda call itself. Each call checks one file and then extends it by
    // every alphabet line, depth first, up to six lines.
    std::function<void(QList<QByteArray>)> visit = [&](QList<QByteArray> lines) {
        const QByteArray original = crlf(lines);
        const Blocks read = SnippetFile::fromBytes(original);
        const QByteArray first = SnippetFile::toBytes(read);
        const Blocks again = SnippetFile::fromBytes(first);
        ++files;
        // An empty file is an empty list, which the writer writes as one separator.
        const bool changed = lines.isEmpty() ? first != crlf({kSep}) : first != original;
        // The first write must give back the original bytes. A second read must also give as many
        // blocks as the first and write the same bytes again.
        if (changed || again.size() != read.size() || SnippetFile::toBytes(again) != first) {
            // CR LF is shown as | so that a failing file fits on one message line.
            const auto shown = [](const QByteArray &bytes) { return QString::fromLatin1(bytes).replace("\r\n", "|"); };
            QFAIL(qPrintable(shown(original) + QStringLiteral(" gives ") + shown(first) + QStringLiteral(", then ")
                             + shown(SnippetFile::toBytes(again))));
        }
        if (lines.size() == 6)
            return;
        for (const QByteArray &line : alphabet) {
            visit(lines + QList<QByteArray>{line});
            // Stopping at the first failure avoids thousands of further reports.
            if (QTest::currentTestFailed())
                return;
        }
    };
    visit({});
    if (!QTest::currentTestFailed())
        QCOMPARE(files, 19531);
}

// Whatever code a user drops on the list: one block comes back, with every line that is not blank
// at the code's ends (a line equal to the separator with a trailing blank).
void TestSnippetFile::everyTypedCodeLineComesBack()
{
    const QString sep = QString(kSep);
    // Six kinds of typed line, including the separator plain, indented and with a trailing blank.
    const QStringList typed{sep, "", "  ", "x", " " + sep, sep + " "};
    // The captions include an empty one and the separator itself, which the writer must give a
    // trailing blank.
    for (const QString &caption : {QStringLiteral("A"), QString(), sep}) {
        // Every code of 0 to 4 lines over the six kinds is tried, which is 1 + 6 + 36 + 216 + 1296
        // codes per caption.
        for (int n = 0; n <= 4; ++n) {
            QList<int> digits(n, 0);
            // The digits count in base six like an odometer: each pass builds one code, then
            // increments with carry. Once every digit has wrapped to 0, more stays false and the
            // loop ends. With n = 0 one empty code is tried.
            for (bool more = true; more;) {
                QStringList code;
                for (int d : digits)
                    code << typed.at(d);
                const Blocks back = SnippetFile::fromBytes(SnippetFile::toBytes({{caption, code}}));
                // However the code looks, it must never split into a second block.
                QCOMPARE(back.size(), 1);
                QStringList nonBlank;
                for (const QString &line : code) {
                    if (!line.trimmed().isEmpty())
                        nonBlank << line.trimmed();
                }
                QStringList backNonBlank;
                for (const QString &line : back.first().code) {
                    if (!line.trimmed().isEmpty())
                        backNonBlank << line.trimmed();
                }
                QCOMPARE(backNonBlank, nonBlank);
                // The caption is compared trimmed because a separator caption comes back with a
                // trailing blank.
                QCOMPARE(back.first().caption.trimmed(), caption);
                more = false;
                for (int i = 0; i < n && !more; ++i) {
                    more = ++digits[i] < typed.size();
                    if (!more)
                        digits[i] = 0;
                }
            }
        }
    }
}

void TestSnippetFile::readsByBareNameInWorkingDirectory()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The previous working directory is restored at the end so the tests that follow see it again.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    const Blocks blocks{{"A", {"1"}}};
    // A bare file name is resolved against the working directory, for the write and for the read.
    QVERIFY(SnippetFile::write(SnippetFile::fileName(), blocks));
    QVERIFY(QFile::exists(work.filePath("SQL-CodeList.MEM")));
    // valueOr({}) gives an empty list on failure, which would not equal the blocks.
    QCOMPARE(SnippetFile::read(SnippetFile::fileName()).valueOr({}), blocks);
    QVERIFY(QDir::setCurrent(previous));
}

void TestSnippetFile::missingFileIsNoError()
{
    // A missing file reads as success with an empty list.
    const Result<Blocks> result = SnippetFile::read(m_dir.filePath("none.mem"));
    QVERIFY(result);
    QVERIFY(result->isEmpty());
}

void TestSnippetFile::unreadableFileIsReported_data()
{
    QTest::addColumn<QString>("kind");
    // Each exists but cannot be read as a file, even by root; a FIFO would block the start for ever.
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
}

void TestSnippetFile::unreadableFileIsReported()
{
    QFETCH(QString, kind);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // Each kind puts something that is not a regular file at the snippet path.
    const QString path = work.filePath(SnippetFile::fileName());
    if (kind == "folder")
        QVERIFY(QDir(work.path()).mkdir(SnippetFile::fileName()));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const Result<Blocks> result = SnippetFile::read(path);
    QVERIFY(!result);
    // The error names the absolute path.
    QCOMPARE(result.error(), QStringLiteral("Datei %1 kann nicht geöffnet werden. Das ist keine gewöhnliche Datei.")
                                 .arg(QFileInfo(path).absoluteFilePath()));
}

void TestSnippetFile::uncreatableFileIsReported_data()
{
    QTest::addColumn<QString>("relativePath");
    // The three rows fail for different reasons: a missing parent, a parent that is a regular
    // file, and an existing folder at the path.
    QTest::newRow("missing folder") << "no/such/folder/SQL-CodeList.MEM";
    QTest::newRow("parent is a regular file") << "plain/SQL-CodeList.MEM";
    QTest::newRow("path is a folder") << "folder";
}

void TestSnippetFile::uncreatableFileIsReported()
{
    QFETCH(QString, relativePath);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // A regular file and a folder are prepared for the last two rows and checked afterwards to be
    // untouched.
    QVERIFY(TestSupport::writeFile(work.filePath("plain"), "old"));
    QVERIFY(QDir(work.path()).mkdir("folder"));
    const QString path = work.filePath(relativePath);
    const Status written = SnippetFile::write(path, {{"A", {"1"}}});
    QVERIFY(!written);
    const QString &error = written.error();
    // Only the fixed start of the message is compared. Some further text must follow it, but its
    // wording is not checked.
    const QString prefix = QStringLiteral("Datei \"%1\" kann nicht erstellt werden. ").arg(QFileInfo(path).absoluteFilePath());
    QVERIFY2(error.startsWith(prefix), qPrintable(error));
    QVERIFY(error.size() > prefix.size());
    QCOMPARE(TestSupport::readFile(work.filePath("plain")), QByteArray("old"));
    QVERIFY(QFileInfo(work.filePath("folder")).isDir());
}

void TestSnippetFile::fullDiskKeepsOldFile()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString path = work.filePath(SnippetFile::fileName());
    const Blocks oldBlocks{{"Alt", {"select 1"}}};
    QVERIFY(SnippetFile::write(path, oldBlocks));
    const QByteArray old = TestSupport::readFile(path);
    Blocks bigger;
    // Two hundred blocks take far more than the 1024-byte limit set below, while the one-block old
    // file fits within it.
    for (int i = 0; i < 200; ++i)
        bigger.append({QStringLiteral("Block %1").arg(i), {QStringLiteral("select %1 from kunden").arg(i)}});
    Status written;
    {
        // The limit lasts only for this scope. Where it cannot be lowered, the test is skipped
        // rather than failed.
        FileSizeLimit limit(1024);
        if (!limit.isActive())
            QSKIP("cannot lower the file-size limit here");
        written = SnippetFile::write(path, bigger);
    }
    const QString &error = written.error();
    // work.filePath gives an absolute path, so it matches the absolute path in the message.
    QVERIFY2(error.startsWith(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. ").arg(path)), qPrintable(error));
    QCOMPARE(TestSupport::readFile(path), old);
    // Only the snippet file remains; a leftover file from the failed write would appear here,
    // hidden ones included.
    QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList{SnippetFile::fileName()});
    // The old file still reads as its one block.
    QCOMPARE(SnippetFile::read(path).valueOr({}), oldBlocks);
}

void TestSnippetFile::model()
{
    SnippetModel model;
    // The tester checks the model's consistency after every change and reports any breach as a
    // test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    // Two blocks appended together raise a single rowsInserted.
    model.appendBlocks(SnippetFile::fromBytes(crlf({kSep, "A", "1", kSep, "B", "2", "3", kSep})));
    QCOMPARE(inserted.count(), 1);
    model.append({"D", {"4"}});
    model.insert(2, {"C", {}});
    model.insert(-5, {"first", {}});   // clamped to the start
    model.insert(99, {"last", {}});    // clamped to the end
    // Two read blocks plus D, C, first and last make 6 rows.
    QCOMPARE(model.rowCount(), 6);
    QStringList captions;
    for (int r = 0; r < model.rowCount(); ++r)
        captions << model.data(model.index(r)).toString();
    // C went in at row 2 before first was inserted, so it ends up at row 3.
    QCOMPARE(captions, (QStringList{"first", "A", "B", "C", "D", "last"}));
    // CodeRole gives the code lines, while the default role gives the caption.
    QCOMPARE(model.data(model.index(2), SnippetModel::CodeRole).toStringList(), (QStringList{"2", "3"}));
    QCOMPARE(model.block(2), (SnippetBlock{"B", {"2", "3"}}));
    // An index out of range gives a default-constructed block.
    QCOMPARE(model.block(42), SnippetBlock());

    // Removing row 0 leaves five rows, so index 5 is out of range.
    QVERIFY(model.remove(0));
    QVERIFY(!model.remove(5));
    QVERIFY(!model.remove(-1));
    QCOMPARE(model.blocks().first().caption, QStringLiteral("A"));
    // The five remaining rows survive a write and a read as five blocks.
    QCOMPARE(SnippetFile::fromBytes(SnippetFile::toBytes(model.blocks())).size(), 5);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clear();
    // Clear resets the model once rather than removing rows.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    // An emptied list writes a lone separator.
    QCOMPARE(SnippetFile::toBytes(model.blocks()), crlf({kSep}));
}

QTEST_GUILESS_MAIN(TestSnippetFile)
#include "tst_snippetfile.moc"
