#pragma once

#include "ui/pages/admin/dashboard/lends_chart_module.h"

#include <QWidget>

class LendsChartModule;

// The dashboard's lends per week: drawn by the chart module (Qt Charts) when it loads,
// else by the program's own bar chart, with the same weeks either way. The module is
// asked for when the first panel is made, so only a dashboard that opens loads it.
class LendsChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit LendsChartPanel(QWidget* parent = nullptr);

    void setWeeks(QList<WeekLends> weeks);
    const QList<WeekLends>& weeks() const { return m_weeks; }
    // The widget that draws: the module's chart, or the program's own.
    QWidget* drawing() const { return m_drawing; }
    bool drawnByModule() const { return m_module != nullptr; }
    QSize sizeHint() const override { return {720, 260}; }

private:
    LendsChartModule* m_module;
    QWidget* m_drawing;
    QList<WeekLends> m_weeks;
};
