#pragma once

#include "ui/widgets/custom_datatable/datatable_column.h"

#include <QObject>

class DatatableFilterModel;
class DatatableModel;

// The rows of one table: those held (every page and every row a screen put in) and
// those shown (after the filter row), and whether the screen asked for the loading
// indication. No widget: the table's view draws from it, and a DatatableHandle is
// the one way to change it.
class DatatableRows : public QObject {
    Q_OBJECT
public:
    explicit DatatableRows(QList<DatatableColumn> columns, QObject* parent = nullptr);

    DatatableModel& held() const { return *m_held; }
    DatatableFilterModel& shown() const { return *m_shown; }

    bool loadingRequested() const { return m_loadingRequested; }
    void setLoadingRequested(bool requested);

Q_SIGNALS:
    void loadingRequestChanged();

private:
    DatatableModel* m_held;
    DatatableFilterModel* m_shown;
    bool m_loadingRequested = false;
};
