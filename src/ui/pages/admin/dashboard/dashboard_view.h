#pragma once

#include <QWidget>

class WeekBarsChart;
class QLabel;
class QTableWidget;
class Router;
struct LibraryStats;

// What the dashboard shows of the library's figures: the counts, the lends of
// each week as a bar chart, and the most borrowed titles, the titles never
// borrowed and the late lends as lists whose rows open their record (double
// click or Enter).
class DashboardView : public QWidget {
    Q_OBJECT
public:
    DashboardView(Router& router, QWidget* parent = nullptr);

    void show(const LibraryStats& stats);

    QLabel* count(const QString& name) const;
    QTableWidget* mostBorrowed() const { return m_most; }
    QTableWidget* neverBorrowed() const { return m_never; }
    QTableWidget* lateLends() const { return m_late; }
    WeekBarsChart* chart() const { return m_chart; }

private:
    QTableWidget* addList(const QString& title, const QStringList& headers, QWidget* into);

    Router& m_router;
    QWidget* m_counts;
    WeekBarsChart* m_chart;
    QTableWidget* m_most;
    QTableWidget* m_never;
    QTableWidget* m_late;
};
