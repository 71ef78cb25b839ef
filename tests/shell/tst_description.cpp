// The description editor in the window: it follows the statement table through moves, cancel
// and refresh, typing in it starts an edit that the navigator stores as RTF, the copy button
// replaces it with the SQL text, and a dropped file's path shows as plain text.

#include "FrmlMain.h"

#include "CodePage.h"
#include "DBAdvMemo.h"
#include "DescriptionEditor.h"
#include "FormFixture.h"
#include "RtfReader.h"
#include "StatementNavigator.h"
#include "StatementTable.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

#include <memory>

namespace {

// Name of the column holding a statement's description as RTF bytes.
const QString kDescription = QStringLiteral("BESCHREIBUNG");

// As a Windows rich-edit control writes a description: umlauts, bold, a colour, a bulleted list.
const QByteArray kRichEdit =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red0\\green128\\blue0;}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 Ums\\'e4tze je \\b Kunde\\b0 , \\cf1 gr\\'fcn\\cf0  markiert\\par\r\n"
    "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 Gutschriften\\par\r\n"
    "{\\pntext\\f1\\'B7\\tab}Stornos\\par\r\n"
    "}\r\n";

// QTextCursor::charFormat gives the format just before the cursor, which after find is the word's
// last character; a missing word yields a default format, so the check fails instead of
// dereferencing nothing.
QTextCharFormat formatAt(const QTextDocument &document, const QString &word)
{
    const QTextCursor cursor = document.find(word);
    return cursor.isNull() ? QTextCharFormat() : cursor.charFormat();
}

// The formatting of kRichEdit, in the editor or read back from what was stored.
void verifyFormatting(const QTextDocument &document)
{
    // "Kunde" is bold, "markiert" is not, and "grün" has the colour from the colour table.
    QCOMPARE(formatAt(document, QStringLiteral("Kunde")).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatAt(document, QStringLiteral("markiert")).fontWeight(), int(QFont::Normal));
    QCOMPARE(formatAt(document, QStringLiteral("grün")).foreground().color(), QColor(0, 128, 0));
    const QTextBlock first = document.begin();
    // The first paragraph is no list item; the next two belong to one disc-bulleted list.
    QVERIFY(!first.textList());
    QVERIFY(first.next().textList());
    QCOMPARE(first.next().textList()->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(first.next().textList(), first.next().next().textList());
}

} // namespace

class TestDescription : public QObject
{
    Q_OBJECT

    std::unique_ptr<FormFixture> m_fixture;
    // Owned by m_fixture and valid from init until cleanup.
    TForm1 *form = nullptr;

    StatementTable &table() const { return *form->Tbl_SQLDatenbank; }
    // Looked up by object name on each call, so a missing editor shows up as a null pointer in the
    // test that uses it.
    DescriptionEditor *editor() const { return form->findChild<DescriptionEditor *>(QStringLiteral("wwDBRichEdit1")); }
    QString shown() const { return editor()->toPlainText(); }
    void click(StatementNavigator::Button button) { form->DBAdvGlowNavigator1->click(button); }

    // Searches the rows by label and moves to the first match; an unknown label fails the test
    // with that label as message.
    void goTo(const QString &label)
    {
        for (int i = 0; i < table().recordCount(); ++i) {
            if (table().keyAt(i).label == label) {
                QVERIFY(table().moveTo(i));
                return;
            }
        }
        QFAIL(qPrintable(label));
    }

    // A full edit, set and post on the given statement, so the description arrives as stored data
    // rather than typed text.
    void store(const QString &label, const QByteArray &description)
    {
        goTo(label);
        QVERIFY(table().edit());
        QVERIFY(table().setFieldBytes(kDescription, description));
        QVERIFY(table().post());
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<FormFixture>();
        QVERIFY(m_fixture->isValid());
        // Alpha is stored last, so every test starts on Alpha with the rich description and Beta
        // holds plain text.
        QVERIFY(m_fixture->suite().addStatements({{"Alpha", "VERKAUF", "SELECT *\r\nFROM KUNDEN\r\n"},
                                                  {"Beta", "VERKAUF", "select 2\r\n"}}));
        form = &m_fixture->create();
        QVERIFY(m_fixture->showActive());
        QVERIFY(editor());
        store(QStringLiteral("Beta"), "Nur Text");
        store(QStringLiteral("Alpha"), kRichEdit);
        // The sounds played by the two posts in setup are cleared so tests count only their own.
        m_fixture->sounds.clear();
    }
    void cleanup() { m_fixture.reset(); }

    void showsDescriptionWithFormatting()
    {
        QCOMPARE(shown(), QStringLiteral("Umsätze je Kunde, grün markiert\nGutschriften\nStornos"));
        verifyFormatting(*editor()->document());
        // Showing a description must not start an edit; the table stays in Browse.
        QCOMPARE(table().state(), StatementTable::State::Browse);

        click(StatementNavigator::Next);
        QCOMPARE(shown(), QStringLiteral("Nur Text"));
        click(StatementNavigator::Prior);
        verifyFormatting(*editor()->document());
    }

    void typingEditsAndNavigatorPostStoresRtf()
    {
        editor()->setFocus();
        // Ctrl+End puts the cursor at the very end, so the typed text goes after "Stornos".
        QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor(), QStringLiteral(" ÄÖÜß"));
        // The first typed key puts the table into Edit.
        QCOMPARE(table().state(), StatementTable::State::Edit);

        click(StatementNavigator::Post);
        QCOMPARE(table().state(), StatementTable::State::Browse);
        QCOMPARE(m_fixture->sounds.played(), QStringList{QStringLiteral("GESPEICHERT")});
        const QByteArray stored = table().fieldAsBytes(kDescription);
        // The post stores code page 1252 RTF with the umlauts as hex escapes, and its plain text
        // ends with a newline.
        QVERIFY(stored.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
        QVERIFY(stored.contains("\\'c4\\'d6\\'dc\\'df"));
        QCOMPARE(Rtf::plainText(stored),
                 QStringLiteral("Umsätze je Kunde, grün markiert\nGutschriften\nStornos ÄÖÜß\n"));
        // Read back on its own, the stored RTF has the formatting the user saw.
        editor()->reloadFromField(stored);
        verifyFormatting(*editor()->document());
        // The post wrote to the same record, which still has the label Alpha.
        QCOMPARE(table().fieldAsString(QStringLiteral("SUCHBEGRIFF")), QStringLiteral("Alpha"));
    }

    void refusedPostKeepsTypedDescription()
    {
        editor()->setFocus();
        QTest::keyClicks(editor(), QStringLiteral("bleibt "));
        // The label is already taken, so the post is refused.
        form->EditBezeichnung->setText(QStringLiteral("Beta")); // a label another statement has
        click(StatementNavigator::Post);
        // After the refusal the table stays in Edit and the editor keeps the typed text, its
        // modified flag and the original formatting.
        QCOMPARE(table().state(), StatementTable::State::Edit);
        QVERIFY(shown().startsWith(QStringLiteral("bleibt Umsätze")));
        QVERIFY(editor()->isModified());
        verifyFormatting(*editor()->document());

        // With a free label the same edit posts, and the stored text has the earlier typing.
        form->EditBezeichnung->setText(QStringLiteral("Alpha neu"));
        click(StatementNavigator::Post);
        QCOMPARE(table().state(), StatementTable::State::Browse);
        QVERIFY(Rtf::plainText(table().fieldAsBytes(kDescription)).startsWith(QStringLiteral("bleibt Umsätze")));
    }

    void cancelMoveAndRefreshReload()
    {
        const QString original = shown();
        editor()->setFocus();
        QTest::keyClicks(editor(), QStringLiteral("verworfen "));
        // Cancel drops the typed text and reloads the stored description with its formatting.
        click(StatementNavigator::Cancel);
        QCOMPARE(table().state(), StatementTable::State::Browse);
        QCOMPARE(shown(), original);
        verifyFormatting(*editor()->document());

        // Another workstation changes the description; refresh shows it.
        {
            // A second connection to the same database file writes behind the form's back.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(m_fixture->suite().location());
            QVERIFY(other.open());
            QSqlQuery update(other);
            QVERIFY(update.prepare(QStringLiteral("UPDATE SQL_ABFRAGEN SET BESCHREIBUNG = ? WHERE SUCHBEGRIFF = 'Alpha'")));
            update.addBindValue(QByteArray("{\\rtf1 von \\b anderswo\\b0\\par}"));
            QVERIFY(update.exec());
            other.close();
        }
        // removeDatabase comes only after the block, once the QSqlDatabase handle is gone, as Qt
        // requires for a connection no longer in use.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        click(StatementNavigator::Refresh);
        // Refresh reloads the record, so the editor shows the new text and its bold word.
        QCOMPARE(shown(), QStringLiteral("von anderswo"));
        QCOMPARE(formatAt(*editor()->document(), QStringLiteral("anderswo")).fontWeight(), int(QFont::Bold));
    }

    void refusedEditKeepsText()
    {
        const QString original = shown();
        // With the table closed no edit can start, so the editor refuses every key.
        table().close(); // a table that cannot edit refuses every change
        // reloadFromField fills the editor without going through the table.
        editor()->reloadFromField(kRichEdit);
        editor()->setFocus();
        QTest::keyClicks(editor(), QStringLiteral("abc"));
        QTest::keyClick(editor(), Qt::Key_Backspace);
        // Typing and Backspace both change nothing and leave the editor unmodified.
        QCOMPARE(shown(), original);
        QVERIFY(!editor()->isModified());
    }

    void copyButtonReplacesWithSqlText()
    {
        m_fixture->sounds.clear();
        // The copy button replaces Alpha's description with its SQL text and posts it without a
        // sound.
        QTest::mouseClick(form->AdvGlowButton1, Qt::LeftButton);
        QCOMPARE(table().state(), StatementTable::State::Browse);
        QVERIFY(table().fieldIsNull(QStringLiteral("GEAENDERT"))); // the copy stamps no time
        const QByteArray stored = table().fieldAsBytes(kDescription);
        QVERIFY(stored.startsWith("{\\rtf1"));
        // The stored RTF reads back with line breaks as "\n" and a final newline; the editor shows
        // no trailing empty line.
        QCOMPARE(Rtf::plainText(stored), QStringLiteral("SELECT *\nFROM KUNDEN\n"));
        QCOMPARE(shown(), QStringLiteral("SELECT *\nFROM KUNDEN"));
        // The earlier formatting is gone with the earlier text.
        const QTextDocument &doc = *editor()->document();
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            QVERIFY(!block.textList());
            QCOMPARE(block.charFormat().fontWeight(), int(QFont::Normal));
        }
        QCOMPARE(m_fixture->sounds.played(), QStringList());
    }

    void droppedFileDescriptionIsPlainPath()
    {
        // The braces and umlauts in the file name show that the path is stored as plain text, not
        // read as RTF.
        const QString path = m_fixture->suite().work() + QStringLiteral("/{Größe}.sql");
        QVERIFY(TestSupport::writeFile(path, "SELECT 3\r\n"));
        bool editorLoads = true;
        bool stop = false;
        // editorLoads is passed in as true; stop must still be false after the drop.
        form->DBAdvMemo1FileDrop(path, &editorLoads, &stop);
        QVERIFY(!stop);
        QCOMPARE(table().state(), StatementTable::State::Browse);
        // The stored bytes are the path in the code page, without any RTF wrapping, and the editor
        // shows it unmodified.
        QCOMPARE(table().fieldAsBytes(kDescription), CodePage::fromUnicode(path));
        QCOMPARE(shown(), path);
        QVERIFY(!editor()->isModified());
    }
};

// The class is declared in this file, so its moc output has to be included here.
QTEST_MAIN(TestDescription)
#include "tst_description.moc"
