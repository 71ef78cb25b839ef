#pragma once
// The data source DS_QryErgebnis: says which query the result view shows (the run query or a
// search query). The grid, its buttons and its labels follow whatever is bound here.

#include <QObject>
#include <QPointer>

#include "AdsQuery.h"

class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(QObject *parent = nullptr);

    AdsQuery *dataSet() const { return m_dataSet; }
    // Binding the same query again still tells the view to rebuild (a new result of it).
    void setDataSet(AdsQuery *query);

Q_SIGNALS:
    void dataSetChanged(AdsQuery *query);

private:
    QPointer<AdsQuery> m_dataSet;
};
