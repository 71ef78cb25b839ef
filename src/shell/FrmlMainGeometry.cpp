// TForm1's geometry kept between runs: the window placement, the snippet list's width and the
// splitter panel's bars, read when the controls are loaded and written when the window goes.
#include "FrmlMain.h"

#include "GeometryStores.h"
#include "ListSplitter.h"
#include "SplitterPanel.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The window's designed place and client size.
const QRect kDesignedRect(6, -9, 1208, 707);

} // namespace

GeometryStores TForm1::geometryStores() const
{
    return GeometryStores(m_startup.geometryFolder);
}

void TForm1::readGeometry()
{
    const GeometryStores stores = geometryStores();

    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect desktop = primary ? primary->availableVirtualGeometry() : kDesignedRect;
    // The designed top edge lies above the screen; it goes by the same rule as a stored one.
    setGeometry(WindowPlacement::keepOnDesktop(kDesignedRect, desktop));
    if (const auto placement = WindowPlacement::place(stores.readPlacement(), desktop, screens)) {
        setGeometry(placement->rect);
        if (placement->maximizedOn >= 0)
            setWindowState(windowState() | Qt::WindowMaximized);
    }

    m_listWidth.loaded(stores.readListWidth());
    AdvSplitter1->setListWidth(m_listWidth.startWidth());
    connect(AdvSplitter1, &ListSplitter::barPressed, this, [this](int width) { m_listWidth.pressed(width); });
    connect(AdvSplitter1, &ListSplitter::barReleased, this, [this](int width) { m_listWidth.released(width); });

    const GeometryStores::SplitPanel bars = stores.readSplitPanel();
    LMDSplitterPanel1->setBarPercents(bars.bars, bars.barsOld);
}

void TForm1::writeGeometry()
{
    const GeometryStores stores = geometryStores();
    QRect normal = normalGeometry();
    if (normal.isEmpty())
        normal = geometry();
    stores.writePlacement(WindowPlacement::fromWindow(normal, isMaximized()));
    if (const auto width = m_listWidth.valueToWrite())
        stores.writeListWidth(*width);
    GeometryStores::SplitPanel bars;
    bars.bars = LMDSplitterPanel1->barPercents();
    bars.barsOld = LMDSplitterPanel1->oldBarPercents();
    stores.writeSplitPanel(bars);
}
