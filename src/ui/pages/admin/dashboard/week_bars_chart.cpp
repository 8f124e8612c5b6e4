/*
 * Paints the weeks as bars scaled to the busiest week, from scratch on each paint event.
 * setWeeks() stores the list and requests a repaint; paintEvent() derives the scale, the plot area
 * and the spacing of the dates from that list, the font and the widget's size.
 */
#include "ui/pages/admin/dashboard/week_bars_chart.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

WeekBarsChart::WeekBarsChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("weekBarsChart"));
    setMinimumHeight(180);
}

void WeekBarsChart::setWeeks(QList<WeekLends> weeks)
{
    m_weeks = std::move(weeks);
    update();
}

void WeekBarsChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();

    // Starts at 1 so that weeks without a single lend divide by 1, not by 0, and draw bars of no
    // height.
    int most = 1;
    for (const WeekLends& week : m_weeks)
        most = std::max(most, week.lends);
    const QString mostText = QLocale().toString(most);
    const int left = metrics.horizontalAdvance(mostText) + 8;
    const QRect plot(left, lineHeight / 2, width() - left - 4, height() - 2 * lineHeight - 6);
    // An empty list must return here, before the plot's width is divided by the number of weeks.
    if (plot.width() <= 0 || plot.height() <= 0 || m_weeks.isEmpty())
        return;

    // Axis: zero and the highest week.
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, plot.top() - lineHeight / 2, left - 4, lineHeight), Qt::AlignRight, mostText);
    p.drawText(QRect(0, plot.bottom() - lineHeight / 2, left - 4, lineHeight), Qt::AlignRight, QStringLiteral("0"));

    const double slot = double(plot.width()) / double(m_weeks.size());
    const QColor bar = palette().color(QPalette::Highlight);
    // A date under every few weeks, as many as fit side by side, counted back from this
    // week so that it always has its date (as the chart module does).
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("30 May")) + 12;
    // With 52 weeks on a plot 520 wide a slot is 10; a label 52 wide then needs 5.2 slots, rounded
    // up to a date every 6 weeks.
    const int labelEvery = std::max(1, int(std::ceil(double(labelWidth) / slot)));
    for (qsizetype i = 0; i < m_weeks.size(); ++i) {
        const WeekLends& week = m_weeks[i];
        const double x = plot.left() + slot * double(i);
        // With a highest week of 40 and a plot 200 high, a week of 10 lends gets a bar 50 high.
        const double h = double(plot.height()) * double(week.lends) / double(most);
        p.fillRect(QRectF(x + slot * 0.15, plot.bottom() - h, slot * 0.7, h), bar);
        if ((m_weeks.size() - 1 - i) % labelEvery == 0) {
            const QString label = QLocale().toString(week.start, QStringLiteral("d MMM"));
            // Keeps a date whole at the edges: with slots of 10 and labels 52 wide, the newest
            // week's centre lies about 9 from the right edge and is moved to 26.
            const double middle = std::clamp(x + slot / 2, double(labelWidth) / 2, double(width() - labelWidth / 2));
            p.drawText(
                QRectF(middle - labelWidth / 2.0, plot.bottom() + 4, labelWidth, lineHeight), Qt::AlignHCenter, label);
        }
    }
}
