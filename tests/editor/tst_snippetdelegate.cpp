// The snippet list's painting, row height, Delete key and drag origin, on a lone list.

#include "DragOrigin.h"
#include "SnippetDelegate.h"
#include "SnippetList.h"
#include "SnippetModel.h"
#include "SqlStyler.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QtTest>

namespace {

// Frame colour of a selected box; Silver frames an unselected one, and SelectedEnd is the colour a
// selected box's gradient ends in.
const QColor Blue(0x00, 0x00, 0xFF);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor SelectedEnd(0xFE, 0xF0, 0xCF);

// Checks red, green and blue separately, each within the tolerance, and ignores alpha; a tolerance
// of 0 needs an exact match.
bool near(QColor a, QColor b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// One block painted by the delegate into a 200 x height box at the top of a taller, grey image.
QImage paintBlock(const SnippetBlock &block, bool selected, int height, const QsciLexer *styler = nullptr)
{
    // The model holds only this block, so index (0, 0) is the block being painted.
    SnippetModel model;
    model.append(block);
    SnippetDelegate delegate;
    delegate.setRowHeight(height);
    delegate.setStyler(styler);
    // The 40 grey rows below the box reveal anything the delegate paints outside the rectangle it
    // was given.
    QImage image(200, height + 40, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, height);
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

bool hasColour(const QImage &image, QRect area, QColor colour, int tolerance = 0)
{
    // Bounds are inclusive at both ends, and the scan stops at the first pixel close enough; the
    // default tolerance of 0 needs the exact colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), colour, tolerance))
                return true;
    return false;
}

} // namespace

class TestSnippetDelegate : public QObject
{
    Q_OBJECT

private slots:
    void boxLook_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("frame");
        QTest::addColumn<QColor>("gradientEnd");
        const QColor tooltip = QApplication::palette().color(QPalette::ToolTipBase);
        QTest::newRow("plain, captioned") << false << "cap" << Silver << tooltip;
        QTest::newRow("selected, captioned") << true << "cap" << Blue << SelectedEnd;
        QTest::newRow("plain, no caption") << false << "" << Silver << tooltip;
        QTest::newRow("selected, no caption") << true << "" << Blue << SelectedEnd;
    }
    void boxLook()
    {
        QFETCH(bool, selected);
        QFETCH(QString, caption);
        QFETCH(QColor, frame);
        QFETCH(QColor, gradientEnd);
        const QImage image = paintBlock({caption, {}}, selected, 100);

        // x 1 and x 198, halfway down, lie on the left and right frame lines; y 95 lies near the
        // bottom, where the gradient should have reached its end colour.
        QCOMPARE(image.pixelColor(1, 50), frame);
        QCOMPARE(image.pixelColor(198, 50), frame);
        QVERIFY(near(image.pixelColor(100, 95), gradientEnd));
        // The caption bar runs across the top in the selection colour only when there is a caption.
        const QColor highlight = QApplication::palette().color(QPalette::Highlight);
        QCOMPARE(image.pixelColor(190, 4) == highlight, !caption.isEmpty());
        // With no caption the same pixel must be close to white instead.
        QVERIFY(!caption.isEmpty() || near(image.pixelColor(190, 4), Qt::white, 8));
    }

    // The code takes the editor's colours: a comment sits on the comment paper, a key word is blue.
    void codeIsHighlightedLikeTheEditor()
    {
        SqlStyler styler;
        // The inside of the 100-pixel box, three pixels in from each edge.
        const QRect code(3, 3, 194, 94);
        const QImage comment = paintBlock({"", {"// note"}}, false, 100, &styler);
        QVERIFY(hasColour(comment, code, styler.paper(SqlStyler::Comment)));
        const QImage keyWord = paintBlock({"", {"SELECT"}}, false, 100, &styler);
        // Only text pixels come near the keyword colour, so they are matched within 40; the
        // comment paper fills an area and is matched exactly.
        QVERIFY(hasColour(keyWord, code, styler.color(SqlStyler::KeyWord), 40));
        const QImage plain = paintBlock({"", {"abc"}}, false, 100, &styler);
        // Plain text must show neither colour, so the two checks above cannot pass for some other
        // reason.
        QVERIFY(!hasColour(plain, code, styler.paper(SqlStyler::Comment)));
        QVERIFY(!hasColour(plain, code, styler.color(SqlStyler::KeyWord), 40));
        // An open "/*" carries on into the next line, as in the editor.
        const int lineHeight = QFontMetrics(QApplication::font()).height();
        const QImage open = paintBlock({"", {"abc /*", "abc"}}, false, 100, &styler);
        // The area starts one line height down, on the second line, which holds only "abc" and is
        // coloured solely because the comment opened above is still running.
        QVERIFY(hasColour(open, QRect(3, 3 + lineHeight, 20, lineHeight - 1), styler.paper(SqlStyler::Comment)));
        // The code starts 5 pixels in from the frame.
        QVERIFY(!hasColour(comment, QRect(2, 3, 5, 40), styler.paper(SqlStyler::Comment)));
    }

    // A list view does not clip its rows: lines beyond the row must not reach the next one.
    void codeBeyondTheRowIsCutOff()
    {
        SqlStyler styler;
        QStringList code;
        for (int i = 0; i < 30; ++i)
            code << QStringLiteral("// line %1").arg(i);
        // Thirty lines in a 50-pixel row overflow it many times over.
        const QImage image = paintBlock({"cap", code}, false, 50, &styler);
        // Every pixel from the row's bottom edge downwards must still be exactly the grey fill.
        for (int y = 50; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::gray));
    }

    void rowHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("expected");
        QTest::newRow("new height") << 120 << 120;
        // Zero and negative heights must leave the 70 set before.
        QTest::newRow("zero changes nothing") << 0 << 70;
        QTest::newRow("negative changes nothing") << -10 << 70;
    }
    void rowHeight()
    {
        QFETCH(int, height);
        QFETCH(int, expected);
        SnippetModel model;
        model.appendBlocks({{"a", {}}, {"b", {}}, {"c", {}}});
        SnippetList list;
        list.setBlocks(&model);
        list.resize(200, 400);
        // The height set before the tested one is the value a rejected height has to keep.
        list.setRowHeight(70);
        list.show();

        list.setRowHeight(height);

        QCOMPARE(list.rowHeight(), expected);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(list.visualRect(model.index(row, 0)), QRect(0, row * expected, list.viewport()->width(), expected));
    }

    void dragOriginNamesTheWidgetWhileItLives()
    {
        auto list = std::make_unique<SnippetList>();
        // The returned mime data is held by the test and stays alive after the list below is
        // destroyed.
        std::unique_ptr<QMimeData> stamped(list->dragMimeData());
        auto sourceOf = [](QMimeData *mime) {
            // DragOrigin finds the source from a drop event, so each check wraps the mime data in
            // one.
            QDropEvent drop(QPointF(1, 1), Qt::CopyAction, mime, Qt::LeftButton, {});
            return DragOrigin::source(&drop);
        };
        QCOMPARE(sourceOf(stamped.get()), list.get());

        QMimeData foreign;
        foreign.setText(QStringLiteral("x"));
        QCOMPARE(sourceOf(&foreign), nullptr);
        // Another process's stamp with the same number names nothing here.
        QMimeData forged;
        for (const QString &format : stamped->formats())
            forged.setData(format, "1:" + stamped->data(format).split(':').last());
        QCOMPARE(sourceOf(&forged), nullptr);

        // After the list is destroyed, its own stamp must name nothing rather than the deleted
        // widget.
        list.reset();
        QCOMPARE(sourceOf(stamped.get()), nullptr);
    }
};

QTEST_MAIN(TestSnippetDelegate)
#include "tst_snippetdelegate.moc"
