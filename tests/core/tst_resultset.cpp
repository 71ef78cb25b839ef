// Packed result storage and the table model over it (live edits, refused writes, progressive fill).

#include "AdsQuery.h"
#include "PromptRecorder.h"
#include "ResultModel.h"
#include "ResultSet.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Tests ResultSet's typed row storage directly, then ResultModel showing an AdsQuery's result from
// one SQLite file. initTestCase creates table p once, and the slots run in declaration order, so
// the model tests share its rows: modelWritesEditsInsertsAndDeletes leaves id 1 with amount 42,
// and refusedEditStaysInRowAndIsReported renames id 2 to 'bee'. A model whose query selects the
// key writes each edit straight to the table; a refused write keeps the input in the row and
// reports the database's message through the prompts object.
class TestResultSet : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;

private Q_SLOTS:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void rowEditsKeepOtherRows();
    void memoryStaysNearPayload();
    void modelFollowsProgressiveFill();
    void modelIsReadOnlyWithoutKey();
    void modelWritesEditsInsertsAndDeletes();
    void refusedEditStaysInRowAndIsReported();
    void blobTextShowsUtf8OrWindows1252_data();
    void blobTextShowsUtf8OrWindows1252();
};

void TestResultSet::initTestCase()
{
    // Opened once and kept for every slot; each AdsQuery below runs on it.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("model"));
    m_db.setDatabaseName(m_dir.filePath(QStringLiteral("m.db")));
    QVERIFY(m_db.open());
    QSqlQuery q(m_db);
    // id INTEGER PRIMARY KEY gives the model a key and lets SQLite assign one to inserted rows;
    // NOT NULL on name is what the refused-edit test trips.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT NOT NULL, amount INT)")));
    // The amounts sum to 4 here; once the edit test sets id 1 to 42 they sum to 47.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO p VALUES (1, 'a', -1), (2, 'b', 0), (3, 'c', 5)")));
}

void TestResultSet::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::newRow("null") << QVariant() << int(ResultSet::ValueType::Null);
    // The integer rows sit on the limits of 8-, 16-, 32- and 64-bit signed values and one past the
    // 32-bit maximum; each must still come back as Integer.
    QTest::newRow("int8 edge") << QVariant(qlonglong(-128)) << int(ResultSet::ValueType::Integer);
    QTest::newRow("int16 edge") << QVariant(qlonglong(32767)) << int(ResultSet::ValueType::Integer);
    QTest::newRow("int32 edge") << QVariant(qlonglong(-2147483648LL)) << int(ResultSet::ValueType::Integer);
    QTest::newRow("int32 past edge") << QVariant(qlonglong(2147483648LL)) << int(ResultSet::ValueType::Integer);
    QTest::newRow("int64 min") << QVariant(qlonglong(std::numeric_limits<qint64>::min())) << int(ResultSet::ValueType::Integer);
    QTest::newRow("double") << QVariant(-0.1) << int(ResultSet::ValueType::Double);
    QTest::newRow("empty text") << QVariant(QString("")) << int(ResultSet::ValueType::Text);
    // 255 'x' are 255 UTF-8 bytes and the 128 ä of the next row are 256, so the two rows sit on
    // either side of 256 bytes.
    QTest::newRow("text 255") << QVariant(QString(255, QChar(u'x'))) << int(ResultSet::ValueType::Text);
    QTest::newRow("text 256 umlauts") << QVariant(QString(128, QChar(u'ä'))) << int(ResultSet::ValueType::Text);
    // The explicit length keeps the NUL bytes, so the stored length cannot come from a terminator.
    QTest::newRow("blob with zeros") << QVariant(QByteArray("\0\1\2", 3)) << int(ResultSet::ValueType::Blob);
    // 2 << 20 is 2097152 bytes.
    QTest::newRow("big blob") << QVariant(QByteArray(2 << 20, 'z')) << int(ResultSet::ValueType::Blob);
}

void TestResultSet::roundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    ResultSet rs;
    // Only blobs get a Blob column; every other value goes into an Untyped column, so the stored
    // type follows the value itself.
    const ColumnKind kind = type == int(ResultSet::ValueType::Blob) ? ColumnKind::Blob : ColumnKind::Untyped;
    rs.reset({"before", "v", "after"}, {ColumnKind::Integer64, kind, ColumnKind::Text});
    // The neighbours prove that the cell's length was read right.
    for (int r = 0; r < 3; ++r)
        rs.appendRow({QVariant(qlonglong(r)), value, QVariant(QStringLiteral("end"))});
    QCOMPARE(rs.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(int(rs.type(r, 1)), type);
        // A null input comes back as an invalid QVariant.
        QCOMPARE(rs.value(r, 1), value.isValid() ? value : QVariant());
        QCOMPARE(rs.value(r, 0).toLongLong(), r);
        QCOMPARE(rs.value(r, 2).toString(), QStringLiteral("end"));
    }
}

void TestResultSet::rowEditsKeepOtherRows()
{
    ResultSet rs;
    rs.reset({"n", "t"}, {ColumnKind::Integer32, ColumnKind::Text});
    for (int r = 0; r < 40000; ++r)
        rs.appendRow({r, QStringLiteral("row %1").arg(r)});
    // 300 characters are far longer than 'row 5', so the replaced row grows.
    rs.replaceRow(5, {-5, QString(300, QChar(u'q'))});
    // Removing row 0 shifts every later row down by one: the replaced row 5 is now row 4, and 'row
    // 39999' is now row 39998.
    rs.removeRow(0);
    QCOMPARE(rs.rowCount(), 39999);
    QCOMPARE(rs.value(4, 0).toInt(), -5);
    QCOMPARE(rs.value(4, 1).toString().size(), 300);
    QCOMPARE(rs.value(0, 1).toString(), QStringLiteral("row 1"));
    QCOMPARE(rs.value(39998, 1).toString(), QStringLiteral("row 39999"));
    // isNegative holds for the integer -5 but not for the text cell of the same row.
    QVERIFY(rs.isNegative(4, 0));
    QVERIFY(!rs.isNegative(4, 1));
}

void TestResultSet::memoryStaysNearPayload()
{
    // Memory is deterministic (no timing): typical rows cost little more than their values.
    ResultSet rs;
    // Each row below adds its values in column order between beginRow and endRow.
    rs.reset({"id", "n", "d", "t"}, {ColumnKind::Integer64, ColumnKind::Integer32, ColumnKind::Float, ColumnKind::Text});
    const QByteArray text("customer name 12345");
    for (int r = 0; r < 200000; ++r) {
        rs.beginRow();
        rs.addInteger(r);
        // The C++ remainder keeps the dividend's sign, so -r % 1000 runs from 0 down to -999; for
        // r = 1234 it is -234.
        rs.addInteger(-r % 1000);
        rs.addDouble(r * 0.5);
        rs.addText(text.constData(), std::size_t(text.size()));
        rs.endRow();
    }
    // Integer arithmetic: memory may exceed the payload by at most a fifth, e.g. 1200 bytes for a
    // 1000-byte payload.
    QVERIFY2(rs.memoryUsed() <= rs.payloadBytes() * 12 / 10,
             qPrintable(QStringLiteral("%1 bytes for %2").arg(rs.memoryUsed()).arg(rs.payloadBytes())));
}

void TestResultSet::modelFollowsProgressiveFill()
{
    AdsQuery q;
    q.setDatabase(m_db);
    // The recursive CTE yields 3000 rows, more than the first page.
    q.setSqlText(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) SELECT x FROM c"));
    ResultModel model;
    model.setQuery(&q);
    // The spy exists before open so it sees the rows inserted as later pages arrive.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QVERIFY(q.open());
    // Right after open the model holds only the first page; the rest comes while the event loop
    // runs.
    QCOMPARE(model.rowCount(), AdsQuery::FirstPageRows);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("x"));
    // QTRY_VERIFY runs the event loop until fetching ends or its timeout passes.
    QTRY_VERIFY(!q.isFetching());
    QVERIFY(inserted.count() >= 1);
    QCOMPARE(model.rowCount(), 3000);
    QCOMPARE(model.index(2999, 0).data().toString(), QStringLiteral("3000"));
    // Closing the query empties the model, columns included.
    q.close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
}

void TestResultSet::modelIsReadOnlyWithoutKey()
{
    AdsQuery q;
    q.setDatabase(m_db);
    // The selection lacks the key column id, and the model then refuses edits, inserts and
    // deletes.
    q.setSqlText(QStringLiteral("SELECT name, amount FROM p"));
    ResultModel model;
    model.setQuery(&q);
    QVERIFY(q.open());
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("z")));
    QVERIFY(!model.insertRows(model.rowCount(), 1));
    QVERIFY(!model.removeRows(0, 1));
    // The refused edit left the shown value as it was.
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("a"));
}

void TestResultSet::modelWritesEditsInsertsAndDeletes()
{
    AdsQuery q;
    q.setDatabase(m_db);
    // SELECT * includes the key id, so this model is editable.
    q.setSqlText(QStringLiteral("SELECT * FROM p ORDER BY id"));
    ResultModel model;
    PromptRecorder prompts;
    model.setPrompts(&prompts);
    model.setQuery(&q);
    QVERIFY(q.open());
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    // The edit is written at once: id 1 gets amount 42 and no pending edit stays in the row.
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("42")));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("42"));
    QVERIFY(!model.hasPendingEdit(0));

    // The inserted row stays new, unsaved, until submit writes it.
    QVERIFY(model.insertRows(model.rowCount(), 1));
    QCOMPARE(model.rowCount(), 4);
    QVERIFY(model.isNewRow(3));
    // The name fills the NOT NULL column; after submit the row shows the id SQLite assigned.
    QVERIFY(model.setData(model.index(3, 1), QStringLiteral("neu")));
    QVERIFY(model.submit());
    QCOMPARE(model.rowCount(), 4);
    QVERIFY(!model.isNewRow(3));
    QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("4")); // key given by the table
    QCOMPARE(model.index(3, 1).data().toString(), QStringLiteral("neu"));

    // Removing the row deletes it from the table, which is back to three rows.
    QVERIFY(model.removeRows(3, 1));
    QCOMPARE(model.rowCount(), 3);
    QSqlQuery check(m_db);
    QVERIFY(check.exec(QStringLiteral("SELECT count(*), sum(amount) FROM p")) && check.next());
    QCOMPARE(check.value(0).toInt(), 3);
    // -1, 0 and 5 with id 1 changed to 42 give 42 + 0 + 5 = 47.
    QCOMPARE(check.value(1).toInt(), 47);
    // No prompt means no error was reported for any of these writes.
    QVERIFY(prompts.entries.isEmpty());
}

void TestResultSet::refusedEditStaysInRowAndIsReported()
{
    AdsQuery q;
    q.setDatabase(m_db);
    q.setSqlText(QStringLiteral("SELECT id, name FROM p ORDER BY id"));
    ResultModel model;
    PromptRecorder prompts;
    model.setPrompts(&prompts);
    model.setQuery(&q);
    QVERIFY(q.open());

    // NOT NULL refuses the empty name: the database's text is shown, the input stays.
    QVERIFY(model.setData(model.index(1, 1), QVariant(QMetaType::fromType<QString>())));
    // Exactly one error prompt, carrying the database's message.
    QCOMPARE(prompts.texts(PromptRecorder::Kind::Error).size(), 1);
    QVERIFY2(prompts.texts(PromptRecorder::Kind::Error).first().contains(QStringLiteral("NOT NULL")),
             qPrintable(prompts.texts(PromptRecorder::Kind::Error).first()));
    // The refused input stays as a pending edit: the row shows the empty input while storedValue
    // still holds 'b'.
    QVERIFY(model.hasPendingEdit(1));
    QCOMPARE(model.index(1, 1).data().toString(), QString());
    QCOMPARE(model.storedValue(1, 1).toString(), QStringLiteral("b"));

    // A new row missing its NOT NULL value is refused and kept as well.
    QVERIFY(model.insertRows(model.rowCount(), 1));
    // Without a name the new row fails NOT NULL, so submit returns false and the row stays new.
    QVERIFY(!model.submit());
    QVERIFY(model.isNewRow(3));

    // Correcting the input writes it.
    model.revert();
    QCOMPARE(model.rowCount(), 3);
    // A valid name is written at once and clears the pending edit of row 1.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("bee")));
    QVERIFY(!model.hasPendingEdit(1));
    QCOMPARE(model.storedValue(1, 1).toString(), QStringLiteral("bee"));
}

void TestResultSet::blobTextShowsUtf8OrWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // Each row stores bytes in a blob; the UTF-8 and the Windows-1252 spelling of the same word
    // must show the same text.
    QTest::newRow("UTF-8 umlauts") << QByteArray("Gr\xC3\xB6\xC3\x9F" "e") << QString::fromUtf8("Größe");
    QTest::newRow("Windows-1252 umlauts") << QByteArray("Gr\xF6\xDF" "e") << QString::fromUtf8("Größe");
    QTest::newRow("UTF-8 euro") << QByteArray("\xE2\x82\xAC 5") << QString::fromUtf8("€ 5");
    QTest::newRow("Windows-1252 euro") << QByteArray("\x80 5") << QString::fromUtf8("€ 5");
    // A lead byte with no continuation is no valid UTF-8, so the whole value is read as
    // Windows-1252, giving the expected 'GrÃ'.
    QTest::newRow("UTF-8 cut off at the end") << QByteArray("Gr\xC3") << QString::fromUtf8("GrÃ");
    // An overlong two-byte form is refused as UTF-8 and shown byte for byte as Windows-1252.
    QTest::newRow("overlong form is no UTF-8") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
    // ASCII reads the same in both encodings, and CR LF is kept.
    QTest::newRow("plain ASCII") << QByteArray("SELECT 1\r\n") << QStringLiteral("SELECT 1\r\n");
}

void TestResultSet::blobTextShowsUtf8OrWindows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QSqlQuery insert(m_db);
    // The table is created by the first row and emptied by each, so the query below returns only
    // this row's value.
    QVERIFY(insert.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS blobs (id INTEGER PRIMARY KEY, v BLOB)")));
    QVERIFY(insert.exec(QStringLiteral("DELETE FROM blobs")));
    insert.prepare(QStringLiteral("INSERT INTO blobs (v) VALUES (?)"));
    // The bound QByteArray is stored as a blob, as the type check below confirms.
    insert.addBindValue(bytes);
    QVERIFY(insert.exec());

    // As the grid shows the cell: the model asks the result for the blob's text.
    AdsQuery q;
    q.setDatabase(m_db);
    q.setSqlText(QStringLiteral("SELECT v FROM blobs"));
    ResultModel model;
    model.setQuery(&q);
    QVERIFY(q.open());
    // The cell is a Blob in the result, so the text shown comes from decoding its bytes.
    QCOMPARE(int(q.resultSet().type(0, 0)), int(ResultSet::ValueType::Blob));
    QCOMPARE(model.index(0, 0).data().toString(), shown);
}

// The GUILESS main gives a core application whose event loop QTRY_VERIFY drives.
QTEST_GUILESS_MAIN(TestResultSet)
#include "tst_resultset.moc"
