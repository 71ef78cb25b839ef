#pragma once
// The tab dialog "Tab": the tab stops of the paragraphs under the cursor as a list of positions
// in centimetres; set one, delete the current one, delete all.

#include <QDialog>
#include <QList>

class QDoubleSpinBox;
class QListWidget;

class TabStopDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TabStopDialog(QWidget *parent = nullptr);

    void setPositions(const QList<double> &cm);
    QList<double> positions() const { return m_positions; } // ascending, no duplicates

    void setTab();        // "TAB setzen": adds the entry's position
    void deleteCurrent(); // "löschen"
    void deleteAll();     // "Löscht alle"

private:
    void showPositions();
    void currentChosen(int row);

    QDoubleSpinBox *m_entry;
    QListWidget *m_list;
    QList<double> m_positions;
};
