#pragma once
// The result view: the grid DBGrid1 over the data source DS_QryErgebnis, the four navigation
// buttons at its right and the two record labels below it. The model colours the cells
// (ResultModel::DBGrid1CalcCellColors); the grid only paints them.

#include <QPointer>
#include <QWidget>

#include "AdsQuery.h"
class DataSource;
class QLabel;
class QModelIndex;
class QTableView;
class QToolButton;
class ResultModel;
class UserPrompts;

class ResultView : public QWidget
{
    Q_OBJECT

public:
    explicit ResultView(QWidget *parent = nullptr);

    // The data source the view follows, and the run query whose fields decide the cell colours.
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setRunQuery(AdsQuery *qry);
    void setPrompts(UserPrompts *prompts);
    ResultModel *model() const { return m_model; }
    AdsQuery *shownQuery() const;
    // Follows the record count of a result whose filling was stopped.
    static QString incompleteSuffix();

    // Asks "Datensatz löschen?" and deletes the current row of a live result on OK.
    bool deleteCurrentRecord();
    // Appends an empty row to a live result and moves to it; it is written when the row is left.
    bool insertRecord();

    QTableView *DBGrid1 = nullptr;
    QToolButton *NavKarteiFirst = nullptr;
    QToolButton *NavKarteiPreview = nullptr;
    QToolButton *NavKarteiNext = nullptr;
    QToolButton *NavKarteiLast = nullptr;
    QLabel *LMDDBInformationLabel1 = nullptr;
    QLabel *LMDDBInformationLabel2 = nullptr;

Q_SIGNALS:
    // A double-click on a cell of the grid (the search's "go to statement").
    void gridDoubleClicked(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createGrid();
    QWidget *createNavigationStrip();
    QWidget *createLabelStrip();
    void bind(AdsQuery *query);
    void refreshState();
    void followQueryRow(int row);
    void onGridRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void fitColumns();

    QPointer<DataSource> m_source;
    QPointer<AdsQuery> m_shown;
    UserPrompts *m_prompts = nullptr;
    ResultModel *m_model = nullptr;
    bool m_syncing = false;
    bool m_columnsFitted = false;
};
