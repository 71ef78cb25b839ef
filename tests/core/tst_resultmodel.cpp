// What a grid cell shows of a large value: its start, cut before a character, never the megabytes
// that would freeze every repaint; an edit still starts from the whole value.
#include "AdsQuery.h"
#include "ResultModel.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Checks that ResultModel gives a cell's whole value for Qt::EditRole but, for Qt::DisplayRole, at
// most its first 1000 characters followed by an ellipsis. Each data row runs one SELECT through
// AdsQuery on a SQLite file in a temporary directory and compares both roles of cell (0, 0); the
// rows cover short text, over three million characters, exactly 1000 characters and a blob of
// Windows-1252 bytes.
class TestResultModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void largeValuesShowTheirStart_data();
    void largeValuesShowTheirStart();

private:
    QTemporaryDir m_dir;
};

void TestResultModel::largeValuesShowTheirStart_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("whole");

    // Each ä takes two bytes in UTF-8, so after the one-byte 'a', byte offset 1000 falls in the
    // middle of the 500th ä.
    const QString umlauts = QStringLiteral("a") + QString(3 * 1024 * 1024, QChar(0xE4)); // a cut lands inside an ä
    QTest::newRow("short text unchanged") << "SELECT 'Kunde ä'" << QStringLiteral("Kunde ä");
    QTest::newRow("3 MB of UTF-8 text") << QStringLiteral("SELECT '%1'").arg(umlauts) << umlauts;
    // 1000 characters is the longest value shown whole, the boundary of the size check below.
    QTest::newRow("exactly the cap") << QStringLiteral("SELECT '%1'").arg(QString(1000, u'x')) << QString(1000, u'x');
    QTest::newRow("text kept as Windows-1252 bytes")
        << QStringLiteral("SELECT CAST(zeroblob(0) || X'%1' AS BLOB)").arg(QString::fromLatin1(QByteArray(5000, '\xC4').toHex()))
        << QString(5000, QChar(0xC4));
}

void TestResultModel::largeValuesShowTheirStart()
{
    QFETCH(QString, sql);
    QFETCH(QString, whole);
    // The data tag names the connection, so no two rows share a connection name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(QTest::currentDataTag()));
    db.setDatabaseName(m_dir.filePath(QStringLiteral("m.db")));
    QVERIFY(db.open());
    {
        // Query and model live in this block so both are gone before the connection closes.
        AdsQuery qry;
        qry.setDatabase(db);
        qry.setSqlText(sql);
        QVERIFY(qry.open());
        ResultModel model;
        model.setQuery(&qry);
        const QModelIndex cell = model.index(0, 0);
        QCOMPARE(model.data(cell, Qt::EditRole).toString(), whole);
        const QString shown = model.data(cell, Qt::DisplayRole).toString();
        if (whole.size() <= 1000) {
            QCOMPARE(shown, whole);
        } else {
            QCOMPARE(shown.size(), 1001);
            QCOMPARE(shown.left(1000), whole.left(1000));
            QCOMPARE(shown.back(), QChar(0x2026));
        }
    }
    db.close();
}

QTEST_GUILESS_MAIN(TestResultModel)
#include "tst_resultmodel.moc"
