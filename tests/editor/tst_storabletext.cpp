// Which characters Windows-1252 cannot hold, as the editor and the label field report them.
#include "StorableText.h"

#include <QtTest>

class TestStorableText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unstorableCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // A question mark can be stored as itself, so it is not reported.
        QTest::newRow("question mark itself") << QStringLiteral("a?b") << QStringList();
        QTest::newRow("code page's own 0x80..0x9F") << QStringLiteral("€ Ÿ ‚ … Š") << QStringList();
        // U+0081, U+008D and U+009D are expected to count as storable.
        QTest::newRow("undefined bytes read back") << QStringLiteral("\u0081\u008D\u009D") << QStringList();
        QTest::newRow("Latin-1 upper half") << QStringLiteral("äöüß ÿ") << QStringList();
        // Each character is named once, in the order of its first appearance, and ó, which the
        // code page holds, is not named.
        QTest::newRow("first appearance, once each")
            << QStringLiteral("Łódź ≤ Ł") << QStringList{QStringLiteral("Ł"), QStringLiteral("ź"), QStringLiteral("≤")};
        QTest::newRow("beyond 16 bits is one character")
            << QStringLiteral("x\U0001F600y") << QStringList{QStringLiteral("\U0001F600")};
        // A high surrogate with no low surrogate after it is reported as it stands.
        QTest::newRow("lone surrogate at the end") << QString(QChar(0xD83D)) << QStringList{QString(QChar(0xD83D))};
    }
    void unstorableCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(StorableText::unstorableCharacters(text), expected);
    }
};

QTEST_MAIN(TestStorableText)
#include "tst_storabletext.moc"
