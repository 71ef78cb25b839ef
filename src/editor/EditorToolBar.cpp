/*
 * Builds the SQL editor's row of tool buttons from a fixed table of object name, tooltip and
 * position, each button 23×22 pixels at fixed coordinates on the panel. Pictures come from the
 * current style where it has a fitting standard icon, from MarkerImages for the marker button, and
 * otherwise are painted at run time into 16×16 pixmaps. iconFor matches on the object names, so
 * renaming a table entry changes its picture to the fallback. Buttons are returned in table order.
 */
#include "EditorToolBar.h"

#include "MarkerImages.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace {

// One button: its object name, its tooltip, and its top-left corner in panel pixels.
struct ButtonSpec
{
    const char *name;
    const char *hint;
    int left;
    int top;
};

// Buttons within a group sit 24 pixels apart; wider gaps (54 to 82, 130 to 160, 184 to 214, 238 to
// 268) separate the groups. The last two buttons sit one pixel higher.
constexpr ButtonSpec kButtons[] = {
    {"spbNew", "New", 6, 4},          {"spbOpen", "Open", 30, 4},
    {"spbSave", "Save", 54, 4},       {"spbCut", "Cut", 82, 4},
    {"spbCopy", "Copy", 106, 4},      {"spbPaste", "Paste", 130, 4},
    {"spbUndo", "Undo", 160, 4},      {"spbRedo", "Redo", 184, 4},
    {"SpeedButton1", "Find", 214, 4}, {"SpeedButton2", "Find and replace", 238, 4},
    {"SpeedButton3", "Print", 268, 4}, {"SpeedButton5", "Set AutoCodeFolding", 297, 3},
    {"BtnMarker", "Marker setzen", 326, 3},
};

// A small picture with a letter or two, for buttons the style offers no picture for.
QIcon lettered(const QString &letters, const QColor &colour)
{
    QPixmap pm(16, 16);
    // A transparent background, so only the drawn letters show on the button.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    // Two letters get 9 pixels and a single one gets 12, so both fit in the 16-pixel square.
    f.setPixelSize(letters.size() > 1 ? 9 : 12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(pm.rect(), Qt::AlignCenter, letters);
    return QIcon(pm);
}

// A printer drawn by hand: fonts on many systems lack a printer sign and would show an empty box.
QIcon printerIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);                     // paper going in
    p.setBrush(QColor(0x90, 0x98, 0xA8));
    p.drawRect(1, 6, 13, 6);                    // body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 5);                    // printed page
    p.setPen(QColor(0x20, 0xA0, 0x20));
    p.drawPoint(12, 8);                         // power light
    return QIcon(pm);
}

QIcon iconFor(const QString &name)
{
    // A name with no branch below, SpeedButton5 among them, falls through to the grey "±" picture.
    QStyle *style = QApplication::style();
    if (name == QLatin1String("spbNew"))
        return style->standardIcon(QStyle::SP_FileIcon);
    if (name == QLatin1String("spbOpen"))
        return style->standardIcon(QStyle::SP_DialogOpenButton);
    if (name == QLatin1String("spbSave"))
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    if (name == QLatin1String("spbUndo"))
        return style->standardIcon(QStyle::SP_ArrowBack);
    if (name == QLatin1String("spbRedo"))
        return style->standardIcon(QStyle::SP_ArrowForward);
    if (name == QLatin1String("SpeedButton1"))
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    // Picture 3 of ImageList1, the same index addMarker passes for the caret line.
    if (name == QLatin1String("BtnMarker"))
        return QIcon(MarkerImages::ImageList1().at(3));
    if (name == QLatin1String("spbCut"))
        return lettered(QStringLiteral("✂"), Qt::darkRed);
    if (name == QLatin1String("spbCopy"))
        return lettered(QStringLiteral("C"), Qt::darkBlue);
    if (name == QLatin1String("spbPaste"))
        return lettered(QStringLiteral("P"), Qt::darkGreen);
    if (name == QLatin1String("SpeedButton2"))
        return lettered(QStringLiteral("ab"), Qt::darkBlue);
    if (name == QLatin1String("SpeedButton3"))
        return printerIcon();
    return lettered(QStringLiteral("±"), Qt::darkGray);
}

} // namespace

namespace EditorToolBar {

QList<QToolButton *> createButtons(QWidget *panel)
{
    QList<QToolButton *> buttons;
    for (const ButtonSpec &entry : kButtons) {
        // Each button is owned by the panel; the returned list only lets the caller connect the
        // buttons.
        auto *b = new QToolButton(panel);
        const QString name = QString::fromLatin1(entry.name);
        b->setObjectName(name);
        b->setToolTip(QString::fromLatin1(entry.hint));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus); // tool buttons never take the input focus
        b->setIcon(iconFor(name));
        // Fixed geometry: no layout moves or resizes these buttons.
        b->setGeometry(entry.left, entry.top, 23, 22);
        buttons.append(b);
    }
    return buttons;
}

} // namespace EditorToolBar
