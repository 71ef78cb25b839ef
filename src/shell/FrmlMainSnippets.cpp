// TForm1: the snippet list AdvCodeList1, its height slider and the drags between list and editor.
#include "FrmlMain.h"

#include "DBAdvMemo.h"
#include "ListSplitter.h"
#include "SnippetList.h"
#include "SnippetModel.h"
#include "SqlStyler.h"

#include <QSlider>

QWidget *TForm1::buildSnippetList(QWidget *editorSide)
{
    auto *splitter = new ListSplitter;
    AdvSplitter1 = splitter;
    AdvCodeList1 = new SnippetList(splitter);
    AdvCodeList1->setBlocks(AdvCodeList1Blocks);
    AdvCodeList1->setStyler(AdvSQLMemoStyler1);
    splitter->addWidget(AdvCodeList1);
    splitter->addWidget(editorSide);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ListWidthMemory::kDesignWidth, 800});

    Slider1->setToolTip(QStringLiteral("Höhe der CodeListe einstellen"));
    Slider1->setTickInterval(10);
    Slider1->setInvertedAppearance(true); // the smallest height at the top
    AdvCodeList1->setRowHeight(Slider1->value());
    connect(Slider1, &QSlider::valueChanged, this, &TForm1::Slider1PositionChanged);
    connect(AdvCodeList1, &SnippetList::dropped, this, &TForm1::AdvCodeList1DragDrop);
    connect(DBAdvMemo1, &DBAdvMemo::dropped, this, &TForm1::DBAdvMemo1DragDrop);
    return splitter;
}

void TForm1::AdvCodeList1DragDrop(QObject *source)
{
    if (!source || (source != DBAdvMemo1 && source != DBAdvMemo1->viewport()))
        return;
    const QStringList lines = DBAdvMemo1->textLines();
    if (lines.isEmpty())
        return; // an editor without a line makes no block
    AdvCodeList1Blocks->append(SnippetList::blockFromLines(lines));
    L_SQLCodeListe_wurde_verändert = true;
}

void TForm1::DBAdvMemo1DragDrop(QObject *source, const QPoint &point)
{
    if (!source || source != AdvCodeList1)
        return;
    const int row = AdvCodeList1->selectedIndex();
    if (row < 0)
        return; // no block to insert
    DBAdvMemo1->insertTextAtPoint(SnippetList::insertionText(AdvCodeList1Blocks->block(row)), point);
}

void TForm1::Slider1PositionChanged(int position)
{
    // The thumb snaps to the steps of 10; the snapped value comes back through here.
    const int snapped = Slider1->minimum() + qRound(double(position - Slider1->minimum()) / 10.0) * 10;
    if (snapped != position) {
        Slider1->setValue(snapped);
        return;
    }
    AdvCodeList1->setRowHeight(position);
}
