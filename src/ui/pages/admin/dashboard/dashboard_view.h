#pragma once

#include "core/service/service_settings.h"
#include "models/library_stats.h"
#include "ui/list_output/list_source.h"
#include "ui/pages/admin/dashboard/dashboard_lists.h"

#include <QWidget>

class AppContext;
class LendsChartPanel;
class ListOutputBar;
class QLabel;
class QTableWidget;

// What the dashboard shows of the library's figures: the counts, the lends of each
// week as a chart, and the most borrowed titles, the titles never borrowed and the late
// lends as lists whose rows open their record (double click or Enter), each with its
// "Export CSV…" and "Print…". The two lists of titles put out what the figures gave;
// the late lends put out every late lend, asked of the service at the press.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    DashboardView(const AppContext& context, ServiceSettings settings, QWidget* parent = nullptr);

    void show(const LibraryStats& stats);

    QLabel* count(const QString& name) const;
    QTableWidget* mostBorrowed() const { return m_most.table; }
    QTableWidget* neverBorrowed() const { return m_never.table; }
    QTableWidget* lateLends() const { return m_late.table; }
    ListOutputBar* mostBorrowedOutput() const { return m_most.output; }
    ListOutputBar* neverBorrowedOutput() const { return m_never.output; }
    ListOutputBar* lateLendsOutput() const { return m_late.output; }
    LendsChartPanel* chart() const { return m_chart; }

private:
    // One of the lists on screen: its heading, its table and its output bar.
    struct ShownList {
        QLabel* heading = nullptr;
        QTableWidget* table = nullptr;
        ListOutputBar* output = nullptr;
        QString pathPrefix;  // a row opens this followed by its key
    };
    void addList(ShownList& list, const QString& fileStem, std::function<ListSource()> whole, QWidget* into);
    // Shows the list's columns and rows; a list without rows says `emptyText`.
    void fill(ShownList& list, const DashboardLists::StatsList& shown, const QString& emptyText);

    const AppContext& m_context;
    ServiceSettings m_settings;
    QWidget* m_counts;
    LendsChartPanel* m_chart;
    ShownList m_most;
    ShownList m_never;
    ShownList m_late;
    ListSource m_everyLend;  // the lends list, whole: what the late lends are narrowed from
    LibraryStats m_stats;  // the figures shown
};
