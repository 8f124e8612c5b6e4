#pragma once

#include "ui/pages/admin/dashboard/lends_chart_module.h"

#include <QList>
#include <QWidget>

// The lends of each week as bars, newest at the right, with the count axis at the left
// and a date under as many weeks as fit. Drawn with QPainter: what the dashboard shows
// when the chart module cannot be loaded.
class WeekBarsChart : public QWidget {
    Q_OBJECT
public:
    explicit WeekBarsChart(QWidget* parent = nullptr);

    void setWeeks(QList<WeekLends> weeks);
    const QList<WeekLends>& weeks() const { return m_weeks; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<WeekLends> m_weeks;
};
