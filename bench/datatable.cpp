// UI-thread time of the data table's row changes while it holds many rows: appending
// a page of 20 to 10 000 rows, and replacing all rows by 1000 search results. Each
// figure covers the change itself, the view's relayout and a full repaint of the
// window, i.e. what the user waits for before the next frame.
//
//   bench_datatable [iterations]      (QT_QPA_PLATFORM decides where windows go)
#include "frame_clock.h"
#include "ui/theme/theme.h"
#include "ui/widgets/custom_datatable/custom_datatable.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int heldRows = 10000;
constexpr int pageRows = 20;
constexpr int searchRows = 1000;

QList<DatatableColumn> columns()
{
    // The widest list page: id, three texts, a hidden key and a column of row buttons.
    return {{.title = QStringLiteral("ID"), .field = QStringLiteral("id"), .type = ColumnType::Number, .width = 70},
        {.title = QStringLiteral("Name"), .field = QStringLiteral("name"), .width = 200},
        {.title = QStringLiteral("Book"), .field = QStringLiteral("title"), .width = 450},
        {.title = QStringLiteral("Returned"), .field = QStringLiteral("returned"), .width = 110},
        {.title = QStringLiteral("Slug"), .field = QStringLiteral("slug"), .hidden = true},
        {.title = QStringLiteral("Action"),
            .field = QStringLiteral("action"),
            .type = ColumnType::Select,
            .options = {QStringLiteral("Edit"), QStringLiteral("Delete")},
            .width = 300,
            .renderer = [](const DatatableCellContext& cell) {
                const bool returned = cell.row.cell(QStringLiteral("returned")).toString() == QLatin1String("Yes");
                return QList<DatatableButton>{
                    {returned ? std::function<void()>() : [] {}, QStringLiteral("Return"), ButtonType::DETAIL},
                    {[] {}, QStringLiteral("Edit"), ButtonType::EDIT},
                    {[] {}, QStringLiteral("Delete"), ButtonType::DELETE}};
            }}};
}

QList<DatatableRow> rows(int from, int count)
{
    QList<DatatableRow> made;
    made.reserve(count);
    for (int n = from; n < from + count; ++n)
        made.append(
            DatatableRow{{QStringLiteral("id"), n}, {QStringLiteral("name"), QStringLiteral("Reader %1").arg(n)},
                {QStringLiteral("title"), QStringLiteral("The book number %1").arg(n)},
                {QStringLiteral("returned"), n % 3 ? QStringLiteral("No") : QStringLiteral("Yes")},
                {QStringLiteral("slug"), QStringLiteral("book-%1").arg(n)},
                {QStringLiteral("action"), QStringLiteral("Edit")}});
    return made;
}

// Runs the change, then everything the event loop does for it, then a full paint.
// With `paint` false, only the change and the relayout are timed.
struct Sample {
    double wallMs;
    double cpuMs;  // the UI thread's own CPU time
};

template <class Change> Sample timed(QWidget& window, Change change, bool paint = true)
{
    QApplication::processEvents();
    window.repaint();  // nothing left over from before
    const FrameClock clock;
    change();
    QApplication::processEvents();  // the view's delayed relayout
    if (paint) {
        window.repaint();
        QApplication::processEvents();
    }
    return {clock.wallMs(), clock.cpuMs()};
}

void report(const char* what, const std::vector<Sample>& samples)
{
    std::vector<double> wall, cpu;
    for (const Sample& s : samples) {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    const auto at = [](const std::vector<double>& ms, double q) {
        return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
    };
    std::printf("| %s | %zu | %.2f / %.2f ms | %.2f / %.2f ms | %.2f / %.2f ms |\n", what, samples.size(),
        at(wall, 0.5), at(cpu, 0.5), at(wall, 0.9), at(cpu, 0.9), wall.back(), cpu.back());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Theme::applyDark(app);
    const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    DatatableHandle handle;
    CustomDatatable table({.onReady = [&handle](DatatableHandle h) { handle = h; }, .columns = columns()});
    table.resize(1280, 800);
    table.show();
    QApplication::processEvents();
    handle.insertRows(0, rows(1, heldRows));
    QApplication::processEvents();

    // A page arrives while the user is at the end of 10 000 rows.
    std::vector<Sample> append;
    for (int i = 0; i < iterations; ++i) {
        QScrollBar* bar = table.view()->verticalScrollBar();
        bar->setValue(bar->maximum());
        const QList<DatatableRow> page = rows(heldRows + 1, pageRows);
        append.push_back(timed(table, [&] { handle.insertRows(handle.rowCount(), page); }));
        for (int r = 0; r < pageRows; ++r)  // back to 10 000, untimed
            handle.removeRows({*handle.rowAt(handle.rowCount() - 1)});
    }

    // A search replaces 10 000 rows by its 1000 matches.
    std::vector<Sample> replace;
    const QList<DatatableRow> matches = rows(1, searchRows);
    for (int i = 0; i < iterations; ++i) {
        handle.removeAllRows();
        handle.insertRows(0, rows(1, heldRows));
        replace.push_back(timed(table, [&] {
            handle.removeAllRows();
            handle.insertRows(0, matches);
        }));
    }

    std::vector<Sample> appendOnly;
    std::vector<Sample> replaceOnly;
    for (int i = 0; i < iterations; ++i) {
        const QList<DatatableRow> page = rows(heldRows + 1, pageRows);
        appendOnly.push_back(timed(
            table, [&] { handle.insertRows(handle.rowCount(), page); }, false));
        for (int r = 0; r < pageRows; ++r)
            handle.removeRows({*handle.rowAt(handle.rowCount() - 1)});
        handle.removeAllRows();
        handle.insertRows(0, rows(1, heldRows));
        replaceOnly.push_back(timed(
            table,
            [&] {
                handle.removeAllRows();
                handle.insertRows(0, matches);
            },
            false));
        handle.removeAllRows();
        handle.insertRows(0, rows(1, heldRows));
    }

    // The same frame without a change: what any repaint of this window costs.
    std::vector<Sample> idle;
    for (int i = 0; i < iterations; ++i)
        idle.push_back(timed(table, [] {}));

    std::printf(
        "| change (wall clock / UI thread CPU) | runs | median | 90th percentile | worst |\n|---|---|---|---|---|\n");
    report("append 20 rows to 10 000", append);
    report("remove all 10 000, insert 1000", replace);
    report("no change, repaint only (baseline)", idle);
    report("append 20 rows to 10 000, without the paint", appendOnly);
    report("remove all 10 000, insert 1000, without the paint", replaceOnly);
    return 0;
}
