/*
 * A dialog that edits a sorted list of tab-stop positions in centimetres. setTab merges the spin
 * box value into `m_positions` unless it lies within kSamePosition of an existing one. The list
 * widget mirrors `m_positions` row for row and is rebuilt by showPositions; choosing a row copies
 * its position back into the spin box. setPositions loads the starting positions through setTab,
 * so they come out sorted and merged.
 */
#include "TabStopDialog.h"

#include "DialogControls.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Two positions closer than the entry's precision are one tab stop.
constexpr double kSamePosition = 0.005;

QPushButton *hintedButton(const QString &text, const char *name, const QString &hint, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // Keeps these buttons from becoming the default button that Enter presses.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TabStopDialog::TabStopDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TabStopDialog"));
    setWindowTitle(QStringLiteral("Tab"));

    auto *group = new QGroupBox(QStringLiteral("&Tab Stop Position"), this);
    group->setObjectName(QStringLiteral("GroupTabStopPosition"));
    m_entry = new QDoubleSpinBox(group);
    m_entry->setObjectName(QStringLiteral("EditTabPosition"));
    // Values set from code are clamped to this range.
    m_entry->setRange(0, 50);
    m_entry->setDecimals(2);
    m_entry->setSingleStep(0.25);
    m_entry->setSuffix(QStringLiteral(" cm"));
    m_entry->setToolTip(QStringLiteral("Tab Position der Editor-Box"));
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("ListTabs"));
    m_list->setToolTip(QStringLiteral("Liste aller Tabulatoren und Positionen"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_entry);
    groupLayout->addWidget(m_list);

    auto *set = hintedButton(QStringLiteral("TAB setzen"), "BtnTabSetzen", QStringLiteral("Neuen TAB positionieren"), this);
    auto *remove = hintedButton(QStringLiteral("löschen"), "BtnTabLoeschen", QStringLiteral("Löscht akt. TAB"), this);
    auto *removeAll = hintedButton(QStringLiteral("Löscht alle"), "BtnTabsLoeschen", QStringLiteral("Löscht alle TABS"), this);
    connect(set, &QPushButton::clicked, this, &TabStopDialog::setTab);
    connect(remove, &QPushButton::clicked, this, &TabStopDialog::deleteCurrent);
    connect(removeAll, &QPushButton::clicked, this, &TabStopDialog::deleteAll);
    connect(m_list, &QListWidget::currentRowChanged, this, &TabStopDialog::currentChosen);

    auto *side = new QVBoxLayout;
    side->addWidget(set);
    side->addWidget(remove);
    side->addWidget(removeAll);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addLayout(side);

    QDialogButtonBox *buttons = DialogControls::okCancel(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

void TabStopDialog::setPositions(const QList<double> &cm)
{
    m_positions.clear();
    // Each position passes through setTab, so near-duplicates merge. Example: 2.0, 1.0, 2.003
    // become 1.00 and 2.00.
    for (double p : cm) {
        m_entry->setValue(p);
        setTab();
    }
    // Leaves the entry at 0 once loading is done.
    m_entry->setValue(0);
    showPositions();
}

void TabStopDialog::setTab()
{
    const double p = m_entry->value();
    // Example: with 2.00 listed, 2.004 counts as the same stop, so nothing is appended.
    const bool known = std::any_of(m_positions.cbegin(), m_positions.cend(),
                                   [p](double q) { return std::abs(p - q) < kSamePosition; });
    if (!known) {
        m_positions.append(p);
        std::sort(m_positions.begin(), m_positions.end());
    }
    showPositions();
    // The position is now in the list, either matched or just appended, so the search finds it and
    // its row is selected.
    m_list->setCurrentRow(int(std::find_if(m_positions.cbegin(), m_positions.cend(),
                                           [p](double q) { return std::abs(p - q) < kSamePosition; })
                              - m_positions.cbegin()));
}

void TabStopDialog::deleteCurrent()
{
    const int row = m_list->currentRow();
    // Row is -1 when nothing is selected.
    if (row < 0 || row >= m_positions.size())
        return;
    m_positions.removeAt(row);
    showPositions();
    // Selects the row that moved up, or the new last row; an emptied list gets -1, which clears
    // the selection.
    m_list->setCurrentRow(qMin(row, int(m_positions.size()) - 1));
}

void TabStopDialog::deleteAll()
{
    m_positions.clear();
    // The entry keeps its value, so it can be set again at once.
    showPositions();
}

void TabStopDialog::showPositions()
{
    // Without this, rebuilding would fire currentRowChanged into currentChosen and overwrite the
    // entry while the list is half built.
    const QSignalBlocker block(m_list);
    m_list->clear();
    // Shown with two decimals, e.g. 1.5 becomes "1.50 cm".
    for (double p : std::as_const(m_positions))
        m_list->addItem(QStringLiteral("%1 cm").arg(p, 0, 'f', 2));
}

void TabStopDialog::currentChosen(int row)
{
    // Rows come from `m_positions` in the same order, so the row maps straight to its position.
    if (row >= 0 && row < m_positions.size())
        m_entry->setValue(m_positions.at(row));
}
