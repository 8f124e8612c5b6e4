#pragma once

#include <QDate>
#include <QList>
#include <QtPlugin>

class QWidget;

// The lends of one week, as the dashboard's chart shows them.
struct WeekLends {
    QDate start;  // a Monday
    int lends = 0;
};

// The dashboard's chart drawn with Qt Charts, in a module of its own that the dashboard
// loads when it first opens: the charting library (and the OpenGL it brings) stays out
// of the program's start. The client knows the module by this interface only.
class LendsChartModule {
public:
    virtual ~LendsChartModule() = default;
    // A chart without weeks; setWeeks fills it. The widget belongs to `parent`.
    virtual QWidget* makeChart(QWidget* parent) = 0;
    // Shows `weeks` (oldest first) in a chart made by makeChart.
    virtual void setWeeks(QWidget* chart, const QList<WeekLends>& weeks) = 0;
};

#define SilverbrookLendsChartModule_iid "org.silverbrook.Library.LendsChartModule/1"
Q_DECLARE_INTERFACE(LendsChartModule, SilverbrookLendsChartModule_iid)
