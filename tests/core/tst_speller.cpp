// German spelling in core: which words the splitter hands on, what the dictionary says about
// them, suggestions, and the words ignored for the session or kept in the personal dictionary.

#include "Speller.h"
#include "SpellWords.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Data-driven Qt test cases; the tests that need a German dictionary skip themselves when
// initTestCase found none, so splitsGermanText, wordPositions and noDictionaryMarksNothing run
// everywhere.
class TestSpeller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void splitsGermanText_data();
    void splitsGermanText();
    void wordPositions();
    void verdicts_data();
    void verdicts();
    void suggestions_data();
    void suggestions();
    void personalDictionaryPersists();
    void ignoredWordsLastOneSession();
    void unwritablePersonalDictionary();
    void noDictionaryMarksNothing();

private:
    // Dictionary path found in the default folders; the tests read an empty value as no dictionary
    // and call QSKIP.
    QString m_dictionary;
};

void TestSpeller::initTestCase()
{
    m_dictionary = Speller::findDictionary(Speller::defaultFolders());
}

// Each row gives a text and the exact words the splitter must hand on, in order; numbers,
// addresses, paths, identifiers, all-capital words and dotted abbreviations must be left out.
void TestSpeller::splitsGermanText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("umlauts and ß") << "Die Größe der Straße ändert sich"
                                   << QStringList{"Die", "Größe", "der", "Straße", "ändert", "sich"};
    // Hyphenated compounds stay one word even when one part is an acronym, and a part left open
    // before "und" keeps its trailing hyphen.
    QTest::newRow("hyphenated words") << "SQL-Befehl per E-Mail, Daten- und Rechenzentrum"
                                      << QStringList{"SQL-Befehl", "per", "E-Mail", "Daten-", "und", "Rechenzentrum"};
    QTest::newRow("numbers") << "Version 2.5 hat 3 Fehler, ab 1.1.2024 und 10%"
                             << QStringList{"Version", "hat", "Fehler", "ab", "und"};
    // Web and mail addresses, drive and Unix paths and file names are dropped whole, even inside
    // parentheses, so none of their pieces reach the dictionary.
    QTest::newRow("addresses and paths") << "siehe https://beispiel.de/a-b, www.test.de, info@firma.de, C:\\Daten\\x.ads, /home/anwender/daten, (www.klammer.de) und ads.ini"
                                         << QStringList{"siehe", "und"};
    QTest::newRow("identifiers and acronyms") << "SQL_ABFRAGEN mit ALIASNAME aus sAlias via wwDBRichEdit1 und ADS"
                                              << QStringList{"mit", "aus", "via", "und"};
    // Abbreviations with an inner dot vanish, while usw and bzw come out without their dot;
    // whether a dot follows is carried separately, as wordPositions shows.
    QTest::newRow("abbreviations") << "z.B. usw. bzw. d.h." << QStringList{"usw", "bzw"};
    QTest::newRow("quotes and brackets") << "„Anführung“ (Klammer) »Spitze« 'einfach'"
                                         << QStringList{"Anführung", "Klammer", "Spitze", "einfach"};
    QTest::newRow("apostrophe inside") << "So geht's" << QStringList{"So", "geht's"};
    // An all-capital word is skipped, and an ß between capitals does not make the word mixed-case.
    QTest::newRow("capital ß counts as capitals") << "STRAßE bleibt" << QStringList{"bleibt"};
}

void TestSpeller::splitsGermanText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QStringList got;
    for (const SpellWord &w : SpellWords::split(text))
        got << text.mid(w.start, w.length);
    QCOMPARE(got, words);
}

void TestSpeller::wordPositions()
{
    const QString text = QStringLiteral("Grüße, usw. Ende.");
    // Each entry is start, length and whether a dot follows, in UTF-16 units: "Grüße" at 0 with 5
    // units is followed by a comma, while "usw" at 7 and "Ende" at 12 are each followed by a dot
    // that the length leaves out.
    const QList<SpellWord> expected = {{0, 5, false}, {7, 3, true}, {12, 4, true}};
    QCOMPARE(SpellWords::split(text), expected);
}

void TestSpeller::verdicts_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("dotAfter");
    QTest::addColumn<bool>("correct");
    QTest::newRow("plain word") << "Datenbank" << false << true;
    QTest::newRow("umlaut") << "Größe" << false << true;
    QTest::newRow("ß") << "Straße" << false << true;
    QTest::newRow("compound") << "Rechtschreibprüfung" << false << true;
    QTest::newRow("capitalised at sentence start") << "Schnell" << false << true;
    // An abbreviation is correct only when a dot follows it; the same word without one fails
    // further down.
    QTest::newRow("abbreviation with its dot") << "usw" << true << true;
    QTest::newRow("hyphen with acronym") << "SQL-Befehl" << false << true;
    QTest::newRow("hyphen part left open") << "Daten-" << false << true;
    // A soft hyphen inside the word and an o followed by a combining diaeresis must both be
    // accepted as the plain spelling.
    QTest::newRow("soft hyphen") << QString("Daten\u00ADbank") << false << true;
    QTest::newRow("decomposed umlaut") << QString("Gro\u0308\u00DFe") << false << true;
    QTest::newRow("swapped letters") << "Datenbnak" << false << false;
    QTest::newRow("missing umlaut") << "Ubersetzung" << false << false;
    QTest::newRow("abbreviation without dot") << "usw" << false << false;
    QTest::newRow("wrong hyphen part") << "SQL-Befhel" << false << false;
}

// Each row builds a new speller, so knownVerdict can only hold what isCorrect has just stored.
void TestSpeller::verdicts()
{
    if (m_dictionary.isEmpty())
        QSKIP("no German dictionary installed");
    QFETCH(QString, word);
    QFETCH(bool, dotAfter);
    QFETCH(bool, correct);
    Speller speller(Speller::defaultFolders(), QString());
    QVERIFY(speller.waitUntilLoaded());
    QCOMPARE(speller.isCorrect(word, dotAfter), correct);
    // The second answer comes from what the speller remembers.
    QCOMPARE(speller.knownVerdict(word, dotAfter), std::optional<bool>(correct));
}

void TestSpeller::suggestions_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    QTest::newRow("swapped letters") << "Datenbnak" << "Datenbank";
    QTest::newRow("ss for ß") << "Grüsse" << "Grüße";
    QTest::newRow("missing umlaut") << "Ubersetzung" << "Übersetzung";
}

void TestSpeller::suggestions()
{
    if (m_dictionary.isEmpty())
        QSKIP("no German dictionary installed");
    QFETCH(QString, word);
    QFETCH(QString, expected);
    Speller speller(Speller::defaultFolders(), QString());
    // The list is fetched a second time only to print every suggestion when the expected one is
    // missing.
    QVERIFY2(speller.suggestions(word).contains(expected), qPrintable(speller.suggestions(word).join(u", ")));
}

// Words added to the personal dictionary must count as correct at once and, through the file, in a
// later speller built on the same path.
void TestSpeller::personalDictionaryPersists()
{
    if (m_dictionary.isEmpty())
        QSKIP("no German dictionary installed");
    QTemporaryDir dir;
    // The subfolder does not exist yet, and adding must still succeed;
    // unwritablePersonalDictionary covers a file standing where the folder should be.
    const QString path = dir.filePath(QStringLiteral("benutzer/woerter.dic"));
    {
        Speller speller(Speller::defaultFolders(), path);
        // The word must fail first, or the checks after adding would prove nothing.
        QVERIFY(!speller.isCorrect(u"Kundenstämmlein"));
        QSignalSpy changed(&speller, &Speller::wordsChanged);
        QVERIFY(speller.addToPersonal(QStringLiteral("Kundenstämmlein")).ok());
        QVERIFY(speller.addToPersonal(QStringLiteral("Oxnetabfrage")).ok());
        QCOMPARE(changed.count(), 2);
        QVERIFY(speller.isCorrect(u"Kundenstämmlein"));
        QVERIFY(speller.misspellings(u"Die Oxnetabfrage im Kundenstämmlein").isEmpty());
    }
    // The first speller ended at the brace, so this one can know the words only from the file.
    Speller later(Speller::defaultFolders(), path);
    QVERIFY(later.waitUntilLoaded());
    QCOMPARE(later.personalWords(), (QStringList{"Kundenstämmlein", "Oxnetabfrage"}));
    QVERIFY(later.isCorrect(u"Kundenstämmlein"));
    QVERIFY(later.isCorrect(u"Oxnetabfrage"));
}

// Ignored words count as correct for the speller that ignored them and leave nothing behind for
// the next one.
void TestSpeller::ignoredWordsLastOneSession()
{
    if (m_dictionary.isEmpty())
        QSKIP("no German dictionary installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("woerter.dic"));
    {
        Speller speller(Speller::defaultFolders(), path);
        QVERIFY(!speller.isCorrect(u"Tabellenblub")); // remembered as wrong, then ignored
        // Comparing generation before and after lets callers tell that earlier verdicts may have
        // changed.
        const int before = speller.generation();
        speller.ignoreAll(QStringLiteral("Tabellenblub"));
        QVERIFY(speller.generation() != before);
        QVERIFY(speller.isCorrect(u"Tabellenblub"));
        QVERIFY(speller.isCorrect(u"Tabellenblub", true));
    }
    // Ignoring writes no personal dictionary file.
    QVERIFY(!QFile::exists(path));
    Speller later(Speller::defaultFolders(), path);
    QVERIFY(!later.isCorrect(u"Tabellenblub"));
}

// When the personal dictionary cannot be written, adding reports an error that names the file, yet
// the word still counts as correct in this session.
void TestSpeller::unwritablePersonalDictionary()
{
    if (m_dictionary.isEmpty())
        QSKIP("no German dictionary installed");
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("datei")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder the dictionary should live in is a file.
    Speller speller(Speller::defaultFolders(), dir.filePath(QStringLiteral("datei/woerter.dic")));
    const Status added = speller.addToPersonal(QStringLiteral("Oxnetabfrage"));
    QVERIFY(!added.ok());
    QVERIFY(added.error().contains(QStringLiteral("woerter.dic")));
    QVERIFY(speller.isCorrect(u"Oxnetabfrage"));
}

// Only an empty folder is searched, so no dictionary loads; the speller must then report no
// misspellings and no suggestions instead of flagging every word.
void TestSpeller::noDictionaryMarksNothing()
{
    QTemporaryDir empty;
    Speller speller({empty.path()}, QString());
    QVERIFY(!speller.waitUntilLoaded());
    QVERIFY(!speller.isAvailable());
    QVERIFY(speller.misspellings(u"Datenbnak Fehlrn").isEmpty());
    QVERIFY(speller.suggestions(u"Datenbnak").isEmpty());
}

QTEST_GUILESS_MAIN(TestSpeller)
#include "tst_speller.moc"
