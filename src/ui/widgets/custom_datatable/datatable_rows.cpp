/*
 * Places a filter over the held rows, both owned as children of this object, so changes to the
 * held rows reach the shown ones through it; the loading wish is a separate flag.
 */
#include "ui/widgets/custom_datatable/datatable_rows.h"

#include "ui/widgets/custom_datatable/datatable_filter_model.h"
#include "ui/widgets/custom_datatable/datatable_model.h"

DatatableRows::DatatableRows(QList<DatatableColumn> columns, QObject* parent)
    : QObject(parent)
    , m_held(new DatatableModel(std::move(columns), this))
    , m_shown(new DatatableFilterModel(this))
{
    m_shown->setSourceModel(m_held);
    m_shown->setDynamicSortFilter(false);  // the service sorts; the filter alone narrows
}

void DatatableRows::setLoadingRequested(bool requested)
{
    if (m_loadingRequested == requested)
        return;
    m_loadingRequested = requested;
    Q_EMIT loadingRequestChanged();
}
