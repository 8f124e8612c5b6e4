/*
 * Draws the lends of each week as bars behind the plugin's two calls. makeChart() creates an empty
 * view, and setWeeks() rebuilds its series and both axes from a new list. The view keeps the list
 * and the weeks axis, because the dates under the bars are chosen again from both whenever the
 * width changes.
 */
#include "lends_chart_plugin.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// The chart, relabelled as its width changes: a date under as many weeks as fit side
// by side (a label per week would not fit below 1920 pixels, and Qt Charts elides them).
class LendsChartView : public QChartView {
public:
    explicit LendsChartView(QWidget* parent)
        : QChartView(new QChart, parent)
    {
        setObjectName(QStringLiteral("lendsChartView"));
        setRenderHint(QPainter::Antialiasing);
        setFrameShape(QFrame::NoFrame);
        chart()->legend()->hide();
        // Room at the right for half of the newest week's date, centred under its bar.
        chart()->setMargins(QMargins(0, 4, QFontMetrics(font()).horizontalAdvance(QStringLiteral("30 May")) / 2, 0));
        chart()->setBackgroundRoundness(0);
        chart()->setAnimationOptions(QChart::NoAnimation);
    }

    void setWeeks(const QList<WeekLends>& weeks)
    {
        m_weeks = weeks;
        QChart* chart = this->chart();
        chart->removeAllSeries();
        // removeAxis() hands the axis back to the caller, so it is deleted here. From this loop
        // until the new axis is assigned, m_weeksAxis points at a deleted object: nothing in
        // between may call relabel().
        for (QAbstractAxis* axis : chart->axes()) {
            chart->removeAxis(axis);
            delete axis;
        }
        const QColor text = palette().color(QPalette::WindowText);
        chart->setBackgroundBrush(palette().color(QPalette::Base));
        auto* set = new QBarSet(QStringLiteral("Lends"));
        set->setColor(palette().color(QPalette::Highlight));
        set->setBorderColor(palette().color(QPalette::Highlight));
        int most = 0;
        for (const WeekLends& week : weeks) {
            *set << week.lends;
            most = std::max(most, week.lends);
        }
        auto* series = new QBarSeries;
        series->setBarWidth(0.7);
        series->append(set);
        chart->addSeries(series);

        m_weeksAxis = new QCategoryAxis;
        m_weeksAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // Bar i is centred on x = i, so half a unit is added at both ends: 12 weeks span -0.5 to
        // 11.5.
        m_weeksAxis->setRange(-0.5, double(weeks.size()) - 0.5);
        m_weeksAxis->setGridLineVisible(false);
        m_weeksAxis->setLabelsColor(text);
        chart->addAxis(m_weeksAxis, Qt::AlignBottom);
        series->attachAxis(m_weeksAxis);

        auto* countAxis = new QValueAxis;
        countAxis->setRange(0, std::max(most, 1));
        countAxis->setLabelFormat(QStringLiteral("%d"));
        // One tick more than there are intervals, with at most four intervals: a highest count of
        // 2 gives ticks at 0, 1 and 2.
        countAxis->setTickCount(std::min(std::max(most, 1), 4) + 1);
        countAxis->setLabelsColor(text);
        chart->addAxis(countAxis, Qt::AlignLeft);
        series->attachAxis(countAxis);
        relabel();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class resizes the chart first, since relabel() measures its plot area.
        QChartView::resizeEvent(event);
        relabel();
    }

private:
    void relabel()
    {
        // A resize can come before the first setWeeks(), and an empty list has no newest week to
        // count back from.
        if (!m_weeksAxis || m_weeks.isEmpty())
            return;
        // A category label must be unique on its axis, so the old ones go before the same dates
        // are added again.
        for (const QString& label : m_weeksAxis->categoriesLabels())
            m_weeksAxis->remove(label);
        const QFontMetrics metrics(m_weeksAxis->labelsFont());
        const double slot = chart()->plotArea().width() / double(m_weeks.size());
        const int labelWidth = metrics.horizontalAdvance(QStringLiteral("30 May")) + 16;
        // With labels 60 pixels wide and 25 pixels a week, 2.4 rounds up to every third week; of
        // 12 weeks, those at 2, 5, 8 and 11 get a date.
        const int every = slot > 0 ? std::max(1, int(std::ceil(double(labelWidth) / slot))) : 1;
        // Counted back from the newest week, so this week always has its date (the axis
        // takes its labels in increasing order).
        for (qsizetype i = (m_weeks.size() - 1) % every; i < m_weeks.size(); i += every)
            m_weeksAxis->append(QLocale().toString(m_weeks[i].start, QStringLiteral("d MMM")), double(i));
    }

    QList<WeekLends> m_weeks;
    QCategoryAxis* m_weeksAxis = nullptr;
};

}  // namespace

QWidget* LendsChartPlugin::makeChart(QWidget* parent)
{
    return new LendsChartView(parent);
}

void LendsChartPlugin::setWeeks(QWidget* chart, const QList<WeekLends>& weeks)
{
    // A widget that is not this plugin's view is ignored.
    if (auto* view = dynamic_cast<LendsChartView*>(chart))
        view->setWeeks(weeks);
}
