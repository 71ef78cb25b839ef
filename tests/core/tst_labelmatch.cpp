// The statement chooser's type-ahead comparison: case, umlauts, ß and what counts as covered.

#include "LabelMatch.h"

#include <QtTest>

// Each row added in prefixLength_data becomes one run of prefixLength, named after its row.
class TestLabelMatch : public QObject
{
    Q_OBJECT

private slots:
    void prefixLength_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("endsInside");

        QTest::newRow("nothing typed") << "Umsatz" << "" << 0 << false;
        QTest::newRow("letter case ignored") << "Umsatz 2024" << "uMS" << 3 << false;
        QTest::newRow("whole label") << "Umsatz" << "UMSATZ" << 6 << false;
        // The length counts covered label characters; -1 marks typed text that is no prefix, here
        // because it runs past the label's end.
        QTest::newRow("longer than the label") << "Ums" << "Umsatz" << -1 << false;
        QTest::newRow("typed a finds ä") << "Ärger" << "arg" << 3 << false;
        QTest::newRow("typed Ä finds a") << "arger" << "Är" << 2 << false;
        // Nine typed characters cover eight of the label, "Größe üb": the typed "ss" counts as the
        // single ß.
        QTest::newRow("ö and ü") << "Größe über" << "grosse ub" << 8 << false;
        QTest::newRow("ss finds ß") << "Straße" << "strasse" << 6 << false;
        QTest::newRow("ß finds ss") << "Strasse" << "STRAß" << 6 << false;
        // "stras" covers S, t, r, a and only the first s of ß, so ß is counted into the length of
        // 5 and the match ends inside it.
        QTest::newRow("half of ß") << "Straße" << "stras" << 5 << true;
        QTest::newRow("accents dropped") << "Café crème" << "cafe cre" << 8 << false;
        QTest::newRow("not a prefix") << "Umsatz" << "satz" << -1 << false;
        QTest::newRow("a is not e") << "Bär" << "ber" << -1 << false;
        QTest::newRow("blank counts") << "Kunden Liste" << "kundenl" << -1 << false;
        QTest::newRow("empty label") << "" << "a" << -1 << false;
        QTest::newRow("digits and signs") << "2024-01 (alt)" << "2024-01 (" << 9 << false;
    }

    void prefixLength()
    {
        QFETCH(QString, label);
        QFETCH(QString, typed);
        QFETCH(int, length);
        QFETCH(bool, endsInside);
        // Seeded with the opposite of the expected flag, so the comparison passes only if
        // prefixLength wrote the flag.
        bool inside = !endsInside;
        QCOMPARE(LabelMatch::prefixLength(label, typed, &inside), length);
        // Rows without a match leave the flag unchecked.
        if (length >= 0)
            QCOMPARE(inside, endsInside);
    }
};

// No application object is created; prefixLength needs none.
QTEST_APPLESS_MAIN(TestLabelMatch)
#include "tst_labelmatch.moc"
