#pragma once
// The statement chooser wwDBLookupCombo_BefehlsAuswahl: a text entry whose drop-down list runs
// over the statement table itself. Typing drops the list down and moves it, and with it the
// table's current record, to the first label that begins with the typed text.

#include <QLineEdit>
#include <QPointer>

class QTableView;
class StatementKeyModel;
class StatementTable;

class StatementChooser : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kVisibleRows = 25;
    static constexpr int kListWidth = 530;

    explicit StatementChooser(StatementTable *table, QWidget *parent = nullptr);

    StatementKeyModel *keyModel() const { return m_model; }
    // The drop-down list (a popup window of its own while shown).
    QTableView *listView() const { return m_list; }
    bool isDroppedDown() const;
    void dropDown();
    // Closes the list; closedUp() follows once the list is gone.
    void closeUp();
    void setListColor(const QColor &color);

Q_SIGNALS:
    // The list closed, whether or not a row was chosen.
    void closedUp();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onTextEdited(const QString &text);
    void onListRowChanged(int row);
    void followTable();

    QPointer<StatementTable> m_table; // the window deletes the table before its children
    StatementKeyModel *m_model;
    QTableView *m_list;
    bool m_following = false;
    bool m_deleting = false;
    // The last search: a text that extends it finds its row at or after the row found then.
    QString m_searched;
    int m_searchedRow = -1;
};
