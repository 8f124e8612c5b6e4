#include "lends_chart_plugin.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QValueAxis>
#include <algorithm>

QWidget* LendsChartPlugin::makeChart(QWidget* parent)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("lendsChartView"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

void LendsChartPlugin::setWeeks(QWidget* widget, const QList<WeekLends>& weeks)
{
    auto* view = qobject_cast<QChartView*>(widget);
    if (!view)
        return;
    QChart* chart = view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis), delete axis;

    const QPalette palette = view->palette();
    chart->setBackgroundBrush(palette.color(QPalette::Base));
    auto* set = new QBarSet(QStringLiteral("Lends"));
    set->setColor(palette.color(QPalette::Highlight));
    set->setBorderColor(palette.color(QPalette::Highlight));
    QStringList labels;
    int most = 0;
    for (const WeekLends& week : weeks) {
        *set << week.lends;
        most = std::max(most, week.lends);
        labels << QLocale().toString(week.start, QStringLiteral("d MMM"));
    }
    auto* series = new QBarSeries;
    series->setBarWidth(0.7);
    series->append(set);
    chart->addSeries(series);

    auto* weeksAxis = new QBarCategoryAxis;
    weeksAxis->append(labels);
    weeksAxis->setLabelsAngle(-90);
    weeksAxis->setGridLineVisible(false);
    weeksAxis->setLabelsColor(palette.color(QPalette::WindowText));
    chart->addAxis(weeksAxis, Qt::AlignBottom);
    series->attachAxis(weeksAxis);

    auto* countAxis = new QValueAxis;
    countAxis->setRange(0, std::max(most, 1));
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setTickCount(std::min(std::max(most, 1), 4) + 1);
    countAxis->setLabelsColor(palette.color(QPalette::WindowText));
    chart->addAxis(countAxis, Qt::AlignLeft);
    series->attachAxis(countAxis);
}
