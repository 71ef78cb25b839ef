/*
 * Stores the shown query; every setDataSet emits dataSetChanged.
 */
#include "DataSource.h"

#include "AdsQuery.h"

DataSource::DataSource(QObject *parent)
    : QObject(parent)
{
}

void DataSource::setDataSet(AdsQuery *query)
{
    m_dataSet = query;
    Q_EMIT dataSetChanged(query);
}
