#pragma once

#include "ui/pages/admin/dashboard/lends_chart_module.h"

#include <QObject>

// The lends per week as a Qt Charts bar chart.
class LendsChartPlugin : public QObject, public LendsChartModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SilverbrookLendsChartModule_iid)
    Q_INTERFACES(LendsChartModule)
public:
    QWidget* makeChart(QWidget* parent) override;
    void setWeeks(QWidget* chart, const QList<WeekLends>& weeks) override;
};
