/*
 * Reads and writes three per-user geometry records through QSettings in INI format, each in its
 * own file in one folder: the window rectangle with its maximized flag, one list width and the
 * splitter's percentage lists. Every call opens its file anew. Every write first creates the
 * folder so that a first save succeeds, and the values reach the disk when the QSettings object is
 * destroyed at the end of the call.
 */
#include "GeometryStores.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kPlacementGroup = QStringLiteral("FrmlSQL");
const QString kListGroup = QStringLiteral("SQLScripte");
const QString kListKey = QStringLiteral("AdvSplitter1");
const QString kCommon = QStringLiteral("Common");

// Only this program writes these files, so QSettings' INI dialect is safe here.
QSettings open(const QString &path)
{
    return QSettings(path, QSettings::IniFormat);
}

} // namespace

GeometryStores::GeometryStores(QString folder)
    : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder))
{
}

QString GeometryStores::defaultFolder()
{
    // GenericConfigLocation is the user's configuration folder; the program's own subfolder is
    // appended to it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ORVEX");
}

QString GeometryStores::placementFile() const
{
    return m_folder + QStringLiteral("/FORM.INI");
}

QString GeometryStores::listWidthFile() const
{
    return m_folder + QStringLiteral("/ORVEX-SQLGenerator.ini");
}

QString GeometryStores::splitPanelFile() const
{
    return m_folder + QStringLiteral("/OXNET-SQL-Editor.ini");
}

WindowPlacement::Stored GeometryStores::readPlacement() const
{
    QSettings s = open(placementFile());
    s.beginGroup(kPlacementGroup);
    WindowPlacement::Stored stored;
    bool leftOk = false, topOk = false, rightOk = false, bottomOk = false;
    const int left = s.value(QStringLiteral("Left")).toInt(&leftOk);
    const int top = s.value(QStringLiteral("Top")).toInt(&topOk);
    const int right = s.value(QStringLiteral("Right")).toInt(&rightOk);
    const int bottom = s.value(QStringLiteral("Bottom")).toInt(&bottomOk);
    // Right and Bottom are exclusive edges, and the rectangle is used only when all four numbers
    // parse and give a positive width and height. Example: Left 100, Top 50, Right 900, Bottom 650
    // gives QRect(100, 50, 800, 600), while Right 100 with Left 100 rejects it.
    stored.hasRight = rightOk && leftOk && topOk && bottomOk && right > left && bottom > top;
    if (stored.hasRight)
        stored.rect = QRect(left, top, right - left, bottom - top);
    // The maximized flag is read even when the rectangle is rejected, and it defaults to false.
    stored.maximized = s.value(QStringLiteral("Maximized"), false).toBool();
    return stored;
}

void GeometryStores::writePlacement(const WindowPlacement::Stored &stored) const
{
    QDir().mkpath(m_folder);
    QSettings s = open(placementFile());
    s.beginGroup(kPlacementGroup);
    s.setValue(QStringLiteral("Left"), stored.rect.x());
    s.setValue(QStringLiteral("Top"), stored.rect.y());
    // Stored as edges, the reverse of readPlacement: x 100 with width 800 writes Right 900.
    s.setValue(QStringLiteral("Right"), stored.rect.x() + stored.rect.width());
    s.setValue(QStringLiteral("Bottom"), stored.rect.y() + stored.rect.height());
    s.setValue(QStringLiteral("Maximized"), stored.maximized);
}

int GeometryStores::readListWidth() const
{
    QSettings s = open(listWidthFile());
    bool ok = false;
    // Group and key are joined into one QSettings path; a non-numeric or negative value also reads
    // as -1.
    const int width = s.value(kListGroup + u'/' + kListKey).toInt(&ok);
    return ok && width >= 0 ? width : -1;
}

void GeometryStores::writeListWidth(int width) const
{
    QDir().mkpath(m_folder);
    QSettings s = open(listWidthFile());
    s.setValue(kListGroup + u'/' + kListKey, width);
}

GeometryStores::SplitPanel GeometryStores::readSplitPanel() const
{
    QSettings s = open(splitPanelFile());
    s.beginGroup(kCommon);
    SplitPanel values;
    // Each list falls back to the design percentages on its own, so an unparsable current list
    // does not discard a usable old one.
    if (const auto bars = SplitBars::parsePercents(s.value(QStringLiteral("SplitPanelBars")).toString()))
        values.bars = *bars;
    if (const auto old = SplitBars::parsePercents(s.value(QStringLiteral("SplitPanelBarsOld")).toString()))
        values.barsOld = *old;
    // Pane order and visibility cannot be changed by the user: they stay as designed.
    return values;
}

void GeometryStores::writeSplitPanel(const SplitPanel &values) const
{
    QDir().mkpath(m_folder);
    QSettings s = open(splitPanelFile());
    s.beginGroup(kCommon);
    // All four lists are written every time, and pane order and visibility come from the values
    // passed in.
    s.setValue(QStringLiteral("SplitPanelBars"), SplitBars::formatList(values.bars));
    s.setValue(QStringLiteral("SplitPanelBarsOld"), SplitBars::formatList(values.barsOld));
    s.setValue(QStringLiteral("SplitPanelPaneO"), SplitBars::formatList(values.paneOrder));
    s.setValue(QStringLiteral("SplitPanelPaneV"), SplitBars::formatList(values.paneVisible));
}
