/*
 * Chooses who draws the weeks once, in the constructor, and keeps that choice for the panel's
 * life. setWeeks() stores the weeks, sums them into the accessible description and passes them on
 * to the chosen drawing.
 */
#include "ui/pages/admin/dashboard/lends_chart_panel.h"

#include "ui/pages/admin/dashboard/lends_chart_loader.h"
#include "ui/pages/admin/dashboard/week_bars_chart.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

LendsChartPanel::LendsChartPanel(QWidget* parent)
    : QWidget(parent)
    , m_module(LendsChartLoader::module())
{
    setObjectName(QStringLiteral("lendsChart"));
    setAccessibleName(QStringLiteral("Lends per week, last 52 weeks"));
    setMinimumHeight(220);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(accessibleName(), this);
    column->addWidget(title);
    m_drawing = m_module ? m_module->makeChart(this) : new WeekBarsChart(this);
    // The drawing is read as the panel is: its weeks are in the panel's description.
    m_drawing->setAccessibleName(accessibleName());
    // A scroll area shows its content in a viewport, which is a widget of its own and does not
    // take over the area's accessible name.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(m_drawing))
        view->viewport()->setAccessibleName(accessibleName());
    column->addWidget(m_drawing, 1);
}

void LendsChartPanel::setWeeks(QList<WeekLends> weeks)
{
    m_weeks = std::move(weeks);
    int total = 0;
    for (const WeekLends& week : m_weeks)
        total += week.lends;
    setAccessibleDescription(QStringLiteral("%1 lends in %2 weeks").arg(QLocale().toString(total)).arg(m_weeks.size()));
    // m_module is set in the constructor alone and also decided what m_drawing is, so a null
    // module means a WeekBarsChart and the static_cast holds. Both tests must stay in step.
    if (m_module)
        m_module->setWeeks(m_drawing, m_weeks);
    else
        static_cast<WeekBarsChart*>(m_drawing)->setWeeks(m_weeks);
}
