// The find dialog AdvFindDialog1 and the replace dialog working on the SQL editor.
#include "DBAdvMemo.h"
#include "EditorCommands.h"
#include "FakeEditorDialogs.h"
#include "FakeFieldLinkHost.h"
#include "FindDialog.h"
#include "PromptRecorder.h"
#include "ReplaceDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TestFindDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> window;
    // Owned by window, so it is deleted when window is reset and must not be used after cleanup.
    DBAdvMemo *editor = nullptr;
    std::unique_ptr<FakeFieldLinkHost> host;
    FakeEditorDialogs dialogs;
    PromptRecorder prompts;
    std::unique_ptr<EditorCommands> commands;

    FindDialog *openFind()
    {
        // The window test expects repeated calls to return the same dialog instance.
        commands->showFind();
        return commands->findDialog();
    }
    ReplaceDialog *openReplace()
    {
        commands->showReplace();
        return commands->replaceDialog();
    }
    template <typename T>
    T *child(QWidget *dialog, const char *name)
    {
        // Stops the run on a missing child so a renamed widget fails at once instead of crashing
        // later on a null pointer.
        T *w = dialog->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("missing child %s", name);
        return w;
    }
    QString selected() const { return editor->selectedText(); }
    long selectionStart() const { return editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); }
    QStringList infoTexts() const { return prompts.texts(PromptRecorder::Kind::Information); }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        editor = new DBAdvMemo(window.get());
        editor->resize(500, 300);
        host = std::make_unique<FakeFieldLinkHost>(QByteArrayList{"select a from T\r\nSELECT b FROM T2\r\nselected\r\n"});
        editor->setFieldLinkHost(host.get());
        host->attach(editor);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        prompts.clear();
        commands = std::make_unique<EditorCommands>(editor, &dialogs, &prompts);
    }
    void cleanup()
    {
        // Commands first since they keep the editor pointer; resetting window then deletes the
        // editor.
        commands.reset();
        window.reset();
        host.reset();
    }

    void findWindowLooksAsDesigned()
    {
        FindDialog *find = openFind();
        QVERIFY(find->isVisible());
        QCOMPARE(find->objectName(), QStringLiteral("AdvFindDialog1"));
        QCOMPARE(find->windowTitle(), QStringLiteral("find"));
        QVERIFY(!find->isModal());
        QVERIFY(find->windowFlags() & Qt::WindowStaysOnTopHint);
        QStringList boxes;
        // Collected in the order findChildren returns them, which the comparison below depends on.
        for (QCheckBox *b : find->findChildren<QCheckBox *>())
            boxes << b->text();
        QCOMPARE(boxes, QStringList({"&Groß- / Kleinschreibung", "Nur ganze Wörter", "umbrechen am Ende", "Ausdruck",
                                     "schliessen / gefunden", "weiter mit nächster Datei"}));
        QVERIFY(child<QRadioButton>(find, "RbNachUnten")->isChecked());
        auto *more = child<QPushButton>(find, "BtnMehr");
        QCOMPARE(more->text(), QStringLiteral("more"));
        // The expression option stays hidden until "BtnMehr" is clicked; the same click renames
        // the button.
        QVERIFY(!child<QCheckBox>(find, "CbAusdruck")->isVisible());
        QTest::mouseClick(more, Qt::LeftButton);
        QCOMPARE(more->text(), QStringLiteral("weniger"));
        QVERIFY(child<QCheckBox>(find, "CbAusdruck")->isVisible());
        // Opening again shows the same window.
        QCOMPARE(openFind(), find);
    }

    void searchesDownThenReportsAndRestarts()
    {
        FindDialog *find = openFind();
        find->setSearchText(QStringLiteral("select"));
        auto *button = child<QPushButton>(find, "BtnSuche");
        QList<long> starts;
        // "select" without match case also hits "SELECT" at 17 and the start of "selected" at 35.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(button, Qt::LeftButton);
            starts << selectionStart();
        }
        QCOMPARE(selected(), QStringLiteral("select"));
        // QTRY_COMPARE retries because focus may return to the editor only after pending events
        // are processed.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
        QCOMPARE(starts, QList<long>({0, 17, 35}));
        QVERIFY(infoTexts().isEmpty());
        // A fourth search past the last hit shows the not-found message once.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(infoTexts(), QStringList({"Text Not Found"}));
        // After a search without hit the next one starts at the top again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(selectionStart(), 0L);
        QCOMPARE(infoTexts().size(), 1);
    }

    void aNewTextAfterAMissStartsAtTheEdge()
    {
        FindDialog *find = openFind();
        // The caret at offset 35 lies past the first two hits, so a hit at 0 proves a new text
        // restarts at the top instead of continuing from the caret.
        editor->setCursorPosition(2, 0);
        find->setSearchText(QStringLiteral("nowhere"));
        QVERIFY(!find->search());
        find->setSearchText(QStringLiteral("select"));
        QVERIFY(find->search());
        QCOMPARE(selectionStart(), 0L);
    }

    void notFoundBoxes_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<long>("hitAt");
        QTest::newRow("absent, no wrap") << "nowhere" << false << QStringList{"Text Not Found"} << -1L;
        // With wrap on, an absent text gives two not-found messages and nothing selected.
        QTest::newRow("absent, wrap") << "nowhere" << true << QStringList{"Text Not Found", "Text Not Found"} << -1L;
        // "a from" occurs only at 7, above the caret: the downward search reports once, wraps and
        // then finds it.
        QTest::newRow("only above, wrap") << "a from" << true << QStringList{"Text Not Found"} << 7L;
    }
    void notFoundBoxes()
    {
        QFETCH(QString, needle);
        QFETCH(bool, wrap);
        QFETCH(QStringList, boxes);
        QFETCH(long, hitAt);
        FindDialog *find = openFind();
        child<QCheckBox>(find, "CbUmbrechen")->setChecked(wrap);
        editor->setCursorPosition(2, 0);
        find->setSearchText(needle);
        const bool found = find->search();
        QCOMPARE(infoTexts(), boxes);
        QCOMPARE(found, hitAt >= 0);
        if (found)
            QCOMPARE(selectionStart(), hitAt);
    }

    void optionsAndDirection_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<bool>("upwards");
        QTest::addColumn<QList<long>>("starts");
        QTest::newRow("any case") << "select" << false << false << false << QList<long>{0, 17, 35};
        // With match case only "SELECT" at 17 hits; the following search finds nothing.
        QTest::newRow("match case") << "SELECT" << true << false << false << QList<long>{17, -1};
        // Whole words drop "selected" at 35 because the word continues past "select".
        QTest::newRow("whole words") << "select" << false << true << false << QList<long>{0, 17, -1};
        // From the document end the search walks up through 35, 17 and 0, then misses.
        QTest::newRow("upwards from the end") << "select" << false << false << true << QList<long>{35, 17, 0, -1};
    }
    void optionsAndDirection()
    {
        QFETCH(QString, needle);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWords);
        QFETCH(bool, upwards);
        QFETCH(QList<long>, starts);
        FindDialog *find = openFind();
        child<QCheckBox>(find, "CbGrossKlein")->setChecked(matchCase);
        child<QCheckBox>(find, "CbGanzeWoerter")->setChecked(wholeWords);
        child<QRadioButton>(find, upwards ? "RbNachOben" : "RbNachUnten")->setChecked(true);
        if (upwards)
            editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        find->setSearchText(needle);
        QList<long> got;
        for (int i = 0; i < starts.size(); ++i)
            got << (find->search() ? selectionStart() : -1L);
        QCOMPARE(got, starts);
    }

    void expressionSearch_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<long>("hitAt");
        QTest::newRow("expression") << "T[0-9]" << 31L;
        // The unbalanced parenthesis is no valid expression; the test expects no hit and one
        // message.
        QTest::newRow("broken expression is no hit") << "from (" << -1L;
    }
    void expressionSearch()
    {
        QFETCH(QString, needle);
        QFETCH(long, hitAt);
        FindDialog *find = openFind();
        // Expands the dialog as a user would before ticking the option it reveals.
        QTest::mouseClick(child<QPushButton>(find, "BtnMehr"), Qt::LeftButton);
        child<QCheckBox>(find, "CbAusdruck")->setChecked(true);
        find->setSearchText(needle);
        QCOMPARE(find->search() ? selectionStart() : -1L, hitAt);
        QCOMPARE(infoTexts().size(), hitAt < 0 ? 1 : 0);
    }

    void previousSearchesTheOtherWay()
    {
        FindDialog *find = openFind();
        find->setSearchText(QStringLiteral("select"));
        find->search();
        find->search();
        QCOMPARE(selectionStart(), 17L);
        // From the hit at 17 the previous-search button goes upward and lands on 0.
        QTest::mouseClick(child<QPushButton>(find, "BtnVorherige"), Qt::LeftButton);
        QCOMPARE(selectionStart(), 0L);
    }

    void typingHighlightsEveryOccurrence()
    {
        FindDialog *find = openFind();
        auto *entry = child<QLineEdit>(find, "EditSuche");
        QTest::keyClicks(entry, "from");
        int marked = 0;
        // Counts positions carrying indicator 10: "from" occurs twice without match case, at 9 and
        // at 26, four characters each, so 8 positions.
        const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        for (long pos = 0; pos < length; ++pos)
            marked += editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 10, pos) ? 1 : 0;
        QCOMPARE(marked, 8);
        // Highlighting only sets indicators, so it makes no edit request.
        QCOMPARE(host->editRequests, 0);
    }

    void setzeMarkerTogglesTheBookmark()
    {
        FindDialog *find = openFind();
        editor->setCursorPosition(1, 3);
        auto *button = child<QPushButton>(find, "BtnSetzeMarker");
        // The same button sets the bookmark on the caret line, and a second click removes it.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(editor->hasBookmark(1));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!editor->hasBookmark(1));
    }

    void replaceAllReplacesEverythingAndKeepsTheCaret()
    {
        ReplaceDialog *replace = openReplace();
        QVERIFY(!replace->isModal());
        editor->setCursorPosition(1, 4);
        replace->setFindText(QStringLiteral("T"));
        replace->setReplaceText(QStringLiteral("tab"));
        child<QCheckBox>(replace, "CbMatchCase")->setChecked(true);
        child<QCheckBox>(replace, "CbWholeWord")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(replace, "BtnReplaceAll"), Qt::LeftButton);
        QCOMPARE(editor->textLines(), QStringList({"select a from tab", "SELECT b FROM T2", "selected"}));
        int line = 0, index = 0;
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 4);
        QVERIFY(host->editRequests > 0);
        QVERIFY(editor->isModified());
        QVERIFY(infoTexts().isEmpty());
        // One undo step takes the whole replacement back.
        editor->undo();
        QCOMPARE(editor->textLines(), QStringList({"select a from T", "SELECT b FROM T2", "selected"}));
    }

    void replaceNotFoundAndRefused()
    {
        ReplaceDialog *replace = openReplace();
        replace->setFindText(QStringLiteral("nowhere"));
        QCOMPARE(replace->replaceAll(), 0);
        QVERIFY(!replace->findNext());
        // Each failed call shows its own message, whose text differs from the find dialog's by the
        // exclamation mark.
        QCOMPARE(infoTexts(), QStringList({"Text Not Found!", "Text Not Found!"}));

        // With the host refusing edits, searching still selects a hit, but both replace calls
        // leave the text and the modified flag unchanged.
        host->acceptEdits = false;
        replace->setFindText(QStringLiteral("select"));
        replace->setReplaceText(QStringLiteral("x"));
        replace->replaceAll();
        QVERIFY(replace->findNext());
        replace->replaceOne();
        QCOMPARE(editor->textLines(), QStringList({"select a from T", "SELECT b FROM T2", "selected"}));
        QVERIFY(!editor->isModified());
    }

    void replaceOneReplacesTheHitAndFindsTheNext()
    {
        ReplaceDialog *replace = openReplace();
        replace->setFindText(QStringLiteral("from"));
        replace->setReplaceText(QStringLiteral("IN"));
        // With no hit selected, replaceOne only selects the first "from" at 9 and returns true.
        QVERIFY(replace->replaceOne()); // nothing selected yet: only finds
        QCOMPARE(editor->textLines().at(0), QStringLiteral("select a from T"));
        QCOMPARE(selectionStart(), 9L);
        QTest::mouseClick(child<QPushButton>(replace, "BtnReplace"), Qt::LeftButton);
        QCOMPARE(editor->textLines().at(0), QStringLiteral("select a IN T"));
        QCOMPARE(selected(), QStringLiteral("FROM"));
    }
};

QTEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
