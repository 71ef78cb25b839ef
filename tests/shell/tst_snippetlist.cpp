// The snippet list beside the SQL editor in the whole window: drags from the editor onto the list
// and from the list onto the editor, the Delete key, and the height slider.
//
// Drags start with the user's own gesture (press, move). The offscreen platform ends a QDrag at
// once, so each test takes the data the drag carried and delivers it to the target widget as
// drag-enter, drag-move and drop events, at the point a user would release the mouse.

#include "FrmlMain.h"

#include "DBAdvMemo.h"
#include "FormFixture.h"
#include "SettingsFile.h"
#include "SnippetFile.h"
#include "SnippetList.h"
#include "SnippetModel.h"
#include "StatementTable.h"

#include <QDrag>
#include <QMimeData>
#include <QSlider>
#include <QtTest>

using Block = SnippetBlock;
Q_DECLARE_METATYPE(SnippetBlock)

namespace {

// Keeps the data of the drag that `source` starts while the watcher lives.
class DragCatcher : public QObject
{
public:
    explicit DragCatcher(QObject *source) { source->installEventFilter(this); }

    bool started()
    {
        // A child is still a plain QObject when it is added; by now it is what it was made as.
        for (const QPointer<QObject> &child : std::as_const(m_children))
            if (auto *drag = qobject_cast<QDrag *>(child.data()))
                m_drag = drag;
        return !m_drag.isNull();
    }
    QMimeData *take()
    {
        auto *copy = new QMimeData;
        if (m_drag && m_drag->mimeData())
            for (const QString &format : m_drag->mimeData()->formats())
                copy->setData(format, m_drag->mimeData()->data(format));
        return copy;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            m_children.append(static_cast<QChildEvent *>(event)->child());
        return false;
    }

private:
    QList<QPointer<QObject>> m_children;
    QPointer<QDrag> m_drag;
};

// Presses at `from` on `widget` and moves far enough to start a drag; returns what it carries,
// null when no drag started.
QMimeData *dragFrom(QObject *dragOwner, QWidget *widget, QPoint from)
{
    DragCatcher catcher(dragOwner);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, from + QPoint(40, 30));
    QMimeData *mime = catcher.started() ? catcher.take() : nullptr;
    QTest::mouseRelease(widget, Qt::LeftButton, {}, from + QPoint(40, 30));
    return mime;
}

// Enters, moves over and drops on `target` at `at` (the target's own pixels).
bool dropOn(QWidget *target, QMimeData *mime, QPoint at)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    return enter.isAccepted() && move.isAccepted();
}

// The editor's whole text selected and dragged away by its selection.
QMimeData *dragEditorText(TForm1 &form)
{
    DBAdvMemo *editor = form.DBAdvMemo1;
    editor->selectAll(true);
    const long start = editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const QPoint onSelection(int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, start)) + 3,
                             int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, start)) + 4);
    return dragFrom(editor, editor->viewport(), onSelection);
}

// A row of the list pressed and dragged away; the press selects it.
QMimeData *dragListRow(TForm1 &form, int row)
{
    SnippetList *list = form.AdvCodeList1;
    const QPoint inRow = list->visualRect(list->model()->index(row, 0)).center();
    return dragFrom(list, list->viewport(), inRow);
}

// The editor's pixels of the text position `position`, inside its line.
QPoint editorPoint(DBAdvMemo *editor, int position)
{
    return {int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(position))) + 1,
            int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(position))) + 4};
}

} // namespace

class TestSnippetList : public QObject
{
    Q_OBJECT

    std::unique_ptr<FormFixture> m_fixture;

    TForm1 &openForm(const QList<Block> &blocks = {})
    {
        m_fixture = std::make_unique<FormFixture>();
        [&] { QVERIFY(m_fixture->suite().addStatements({{QStringLiteral("Alpha"), QStringLiteral("VERKAUF"),
                                                        "select 1"}})); }();
        if (!blocks.isEmpty())
            [&] { QVERIFY(SnippetFile::write(SnippetFile::fileName(), blocks)); }();
        TForm1 &form = m_fixture->create();
        [&] { QVERIFY(m_fixture->show()); }();
        return form;
    }

private slots:
    void cleanup() { m_fixture.reset(); }

    void editorTextDroppedOnTheListAddsALastBlock_data()
    {
        QTest::addColumn<QString>("editorText");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("code");
        QTest::newRow("caption line") << "// Umsatz\r\nSELECT *\r\nFROM T" << " Umsatz"
                                      << QStringList{"SELECT *", "FROM T"};
        QTest::newRow("slashes after the query: only the caption keeps it")
            << "SELECT 1 // test\r\nFROM T" << "SELECT 1  test" << QStringList{"FROM T"};
        QTest::newRow("only the first // goes") << "a//b//c" << "ab//c" << QStringList{};
        QTest::newRow("no slashes: unbenannt, every line")
            << "SELECT 1\r\nFROM T" << "unbenannt" << QStringList{"SELECT 1", "FROM T"};
        QTest::newRow("blank and empty lines stay as they are")
            << "//x\r\n  a  \r\n\r\nb\r\n" << "x" << QStringList{"  a  ", "", "b", ""};
        QTest::newRow("slashes in a later line only") << "select 1\r\n// c" << "unbenannt"
                                                      << QStringList{"select 1", "// c"};
    }
    void editorTextDroppedOnTheListAddsALastBlock()
    {
        QFETCH(QString, editorText);
        QFETCH(QString, caption);
        QFETCH(QStringList, code);
        TForm1 &form = openForm({{QStringLiteral("first"), {QStringLiteral("x")}}});
        form.DBAdvMemo1->replaceWholeText(editorText.split(QStringLiteral("\r\n")));
        const QString before = form.DBAdvMemo1->text();

        std::unique_ptr<QMimeData> mime(dragEditorText(form));
        QVERIFY(mime);
        QVERIFY(dropOn(form.AdvCodeList1->viewport(), mime.get(), QPoint(20, 20)));

        QCOMPARE(form.AdvCodeList1Blocks->rowCount(), 2);
        QCOMPARE(form.AdvCodeList1Blocks->block(1), (Block{caption, code}));
        QVERIFY(form.L_SQLCodeListe_wurde_verändert);
        // The editor, its text and the statement stay as they were.
        QCOMPARE(form.DBAdvMemo1->text(), before);
        QVERIFY(!form.Tbl_SQLDatenbank->isEditing());
    }

    // `at` is the text position under the drop point; the editor's text is all selected first,
    // and the selection must not be replaced.
    void rowDroppedOnTheEditorInsertsItAtTheDropPoint_data()
    {
        QTest::addColumn<Block>("block");
        QTest::addColumn<QString>("editorText");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed caption and code, no break after")
            << Block{" Umsatz", {"  SELECT *", "FROM T", ""}} << "" << 0 << "// Umsatz\r\nSELECT *\r\nFROM T";
        QTest::newRow("a block made from the editor comes back alike")
            << Block{" X", {"SELECT 1"}} << "" << 0 << "// X\r\nSELECT 1";
        QTest::newRow("empty caption, no code") << Block{"", {}} << "" << 0 << "// \r\n";
        QTest::newRow("controls trimmed from both ends")
            << Block{"\t cap \r", {"", "\tx", " "}} << "" << 0 << "// cap\r\nx";
        QTest::newRow("into the middle of a line, selection kept")
            << Block{"c", {"q"}} << "AB\r\nCD" << 5 << "AB\r\nC// c\r\nqD";
        QTest::newRow("at the end of the text") << Block{"c", {"q"}} << "AB" << 2 << "AB// c\r\nq";
    }
    void rowDroppedOnTheEditorInsertsItAtTheDropPoint()
    {
        QFETCH(Block, block);
        QFETCH(QString, editorText);
        QFETCH(int, at);
        QFETCH(QString, expected);
        TForm1 &form = openForm({{QStringLiteral("other"), {QStringLiteral("o")}}, block});
        DBAdvMemo *editor = form.DBAdvMemo1;
        editor->replaceWholeText(editorText.isEmpty() ? QStringList{} : editorText.split(QStringLiteral("\r\n")));
        editor->selectAll(true);
        QVERIFY(!form.Tbl_SQLDatenbank->isEditing());

        std::unique_ptr<QMimeData> mime(dragListRow(form, 1));
        QVERIFY(mime);
        QCOMPARE(form.AdvCodeList1->selectedIndex(), 1);
        QVERIFY(dropOn(editor->viewport(), mime.get(), editorPoint(editor, at)));

        QCOMPARE(editor->text(), expected);
        QVERIFY(form.Tbl_SQLDatenbank->isEditing());
        // The list and the flag stay as they were.
        QCOMPARE(form.AdvCodeList1Blocks->rowCount(), 2);
        QVERIFY(!form.L_SQLCodeListe_wurde_verändert);
    }

    // Only the editor adds to the list and only the list inserts into the editor.
    void otherDropsChangeNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("outside text on the list") << "text->list";
        QTest::newRow("a row back on the list") << "row->list";
        QTest::newRow("outside text on the editor") << "text->editor";
        QTest::newRow("a row on the editor, no row selected") << "unselected->editor";
        QTest::newRow("the editor without a line on the list") << "empty->list";
    }
    void otherDropsChangeNothing()
    {
        QFETCH(QString, what);
        TForm1 &form = openForm({{QStringLiteral("cap"), {QStringLiteral("code")}}});
        DBAdvMemo *editor = form.DBAdvMemo1;
        SnippetList *list = form.AdvCodeList1;
        std::unique_ptr<QMimeData> mime;
        QWidget *target = list->viewport();
        if (what.startsWith(u"text")) {
            mime = std::make_unique<QMimeData>();
            mime->setText(QStringLiteral("// outside\r\nselect 2"));
        } else if (what == u"row->list") {
            mime.reset(dragListRow(form, 0));
        } else if (what == u"unselected->editor") {
            mime.reset(dragListRow(form, 0));
            list->clearSelection();
            QCOMPARE(list->selectedIndex(), -1);
        } else {
            // The editor's own drag, with no line left in the editor when it lands.
            mime.reset(dragEditorText(form));
            editor->clearAllText();
            QVERIFY(editor->textLines().isEmpty());
        }
        QVERIFY(mime);
        if (what.endsWith(u"editor"))
            target = editor->viewport();
        const QString editorBefore = editor->text();

        dropOn(target, mime.get(), QPoint(10, 10));

        QCOMPARE(form.AdvCodeList1Blocks->blocks(), (QList<Block>{{"cap", {"code"}}}));
        QCOMPARE(editor->text(), editorBefore);
        QVERIFY(!form.Tbl_SQLDatenbank->isEditing());
        QVERIFY(!form.L_SQLCodeListe_wurde_verändert);
    }

    void deleteKeyRemovesTheSelectedBlockAtOnce()
    {
        TForm1 &form = openForm({{"a", {"1"}}, {"b", {"2"}}, {"c", {"3"}}});
        SnippetList *list = form.AdvCodeList1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(QApplication::focusWidget(), list);

        QTest::keyClick(list, Qt::Key_Delete);

        QCOMPARE(form.AdvCodeList1Blocks->blocks(), (QList<Block>{{"a", {"1"}}, {"c", {"3"}}}));
        QVERIFY(m_fixture->prompts.entries.isEmpty());
        QVERIFY(!form.L_SQLCodeListe_wurde_verändert);
        // With nothing selected the key removes nothing.
        list->clearSelection();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(form.AdvCodeList1Blocks->rowCount(), 2);
    }

    // The slider sets one height for every row and snaps to its steps of ten.
    void sliderSetsTheRowHeight_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("height");
        QTest::newRow("120") << 120 << 120;
        QTest::newRow("lowest") << 50 << 50;
        QTest::newRow("highest") << 250 << 250;
        QTest::newRow("between steps snaps up") << 125 << 130;
        QTest::newRow("between steps snaps down") << 94 << 90;
    }
    void sliderSetsTheRowHeight()
    {
        QFETCH(int, position);
        QFETCH(int, height);
        TForm1 &form = openForm({{"a", {"1"}}, {"b", {"2"}}, {"", {}}});
        form.Slider1->setValue(100);

        form.Slider1->setValue(position);

        QCOMPARE(form.Slider1->value(), height);
        QCOMPARE(form.AdvCodeList1->rowHeight(), height);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(form.AdvCodeList1->visualRect(form.AdvCodeList1->model()->index(row, 0)).height(), height);
        QCOMPARE(form.AdvCodeList1->visualRect(form.AdvCodeList1->model()->index(2, 0)).top(), 2 * height);
    }

    void storedSliderPositionIsTheRowHeightAtStart()
    {
        m_fixture = std::make_unique<FormFixture>();
        QVERIFY(m_fixture->suite().addStatements({{QStringLiteral("Alpha"), QStringLiteral("VERKAUF"), "select 1"}}));
        QVERIFY(SettingsFile::write(m_fixture->suite().settings(), 170, 1));
        TForm1 &form = m_fixture->create();
        QCOMPARE(form.Slider1->value(), 170);
        QCOMPARE(form.AdvCodeList1->rowHeight(), 170);
    }

    void hintAndShapeOfTheSlider()
    {
        TForm1 &form = openForm();
        QCOMPARE(form.Slider1->toolTip(), QStringLiteral("Höhe der CodeListe einstellen"));
        QCOMPARE(form.Slider1->width(), 30);
        QCOMPARE(form.AdvCodeList1->rowHeight(), form.Slider1->value());
    }

    // A snippet dragged in from the editor is in the list again at the next start.
    void addedSnippetSurvivesTheNextStart()
    {
        TForm1 &form = openForm();
        form.DBAdvMemo1->replaceWholeText({QStringLiteral("// keep"), QStringLiteral("select 9")});
        std::unique_ptr<QMimeData> mime(dragEditorText(form));
        QVERIFY(mime);
        QVERIFY(dropOn(form.AdvCodeList1->viewport(), mime.get(), QPoint(5, 5)));
        QVERIFY(form.FormClose());

        TForm1 &next = m_fixture->create();
        QCOMPARE(next.AdvCodeList1Blocks->blocks(), (QList<Block>{{" keep", {"select 9"}}}));
    }
};

QTEST_MAIN(TestSnippetList)
#include "tst_snippetlist.moc"
