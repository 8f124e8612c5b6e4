/*
 * Lays out the library's figures in one scrolling column: a row of counts, the lends chart and
 * three tables with export and print buttons. The constructor builds everything with placeholders,
 * and show() later stores the figures and refills each part from them. The output buttons build
 * their lists from the stored figures when used, so they follow the latest show(). Tables open a
 * record by joining a list's path prefix to the key kept on the cell, and they size themselves
 * through properties that fill() leaves on them.
 */
#include "ui/pages/admin/dashboard/dashboard_view.h"

#include "models/library_stats.h"
#include "models/records.h"
#include "routes/router.h"
#include "ui/context/app_context.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/pages/admin/dashboard/dashboard_lists.h"
#include "ui/pages/admin/dashboard/lends_chart_panel.h"
#include "ui/pages/admin/kinds/admin_kind.h"
#include "ui/pages/admin/list/admin_list_definition.h"
#include "ui/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The key of the record a row opens, kept on its cells.
constexpr int keyRole = Qt::UserRole + 1;

// Pairs the key of each count with its caption, in the order shown. The keys become label object
// names, so they must match those show() passes to count().
const QList<std::pair<QString, QString>>& countNames()
{
    static const QList<std::pair<QString, QString>> names{
        {QStringLiteral("titles"), QStringLiteral("Titles")},
        {QStringLiteral("copies"), QStringLiteral("Copies")},
        {QStringLiteral("patrons"), QStringLiteral("Patrons")},
        {QStringLiteral("lendsOut"), QStringLiteral("Lends out")},
        {QStringLiteral("late"), QStringLiteral("Late")},
        {QStringLiteral("holdsWaiting"), QStringLiteral("Holds waiting")},
    };
    return names;
}

// The lends list whole, as the Lends page puts it out before its search: what the late
// lends are narrowed from. Empty when the kinds have no lends.
ListSource everyLendOf(const std::vector<AdminKind>& kinds)
{
    // Without a lends kind or its every-row fetch the source stays empty, and lateLends() then
    // puts out only the rows from the figures.
    const AdminKind* lends = kindListing<Lend>(kinds);
    if (!lends || !lends->list.everyRow)
        return {};
    // Adapts the kind's fetch, which also takes a search text, to the source's form by passing an
    // empty one.
    return {.title = lends->list.title,
        .columns = lends->list.columns,
        .page = [everyRow = lends->list.everyRow](
                    ServiceSettings settings, int page) { return everyRow(std::move(settings), QString(), page); }};
}

// Where a row about a `Record` leads, before its key: its kind's list path; empty
// (the row opens nothing) when no kind lists such records.
template <class Record> QString recordPathPrefix(const std::vector<AdminKind>& kinds)
{
    const AdminKind* kind = kindListing<Record>(kinds);
    return kind ? kind->listPath() + QLatin1Char('/') : QString();
}

// The title column takes the room the other columns leave, but never less than its
// titles need (up to a limit): a narrow window scrolls the table sideways instead.
const char* const titleColumnProperty = "titleColumn";
// Both properties are written by fill() and read by fitTitle(), which lets the resize filter refit
// a table knowing nothing but the table itself.
const char* const titleWidthProperty = "titleWidth";

// Chooses between stretching the title column and giving it a fixed width. With a 900 pixel
// viewport, 300 for the other columns and 240 needed, 600 are left and the title stretches. At 500
// only 200 are left, so it is set to 240 and the table scrolls sideways.
void fitTitle(QTableWidget* table)
{
    const int title = table->property(titleColumnProperty).toInt();
    QHeaderView* header = table->horizontalHeader();
    int others = 0;
    for (int c = 0; c < table->columnCount(); ++c)
        if (c != title)
            others += header->sectionSize(c);
    const int needed = table->property(titleWidthProperty).toInt();
    const bool fits = table->viewport()->width() - others >= needed;
    // The title index is -1 when the list has no title column; only the height is set then.
    if (title >= 0 && title < table->columnCount()) {
        header->setSectionResizeMode(title, fits ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (!fits)
            header->resizeSection(title, needed);
    }
    // As tall as its rows, up to ten (the page scrolls, a long list scrolls within), and
    // the sideways scroll bar when the columns do not fit.
    const int rowsShown = std::clamp(table->rowCount(), 3, 10);
    // The height counts between 3 and 10 rows: an empty table is as tall as three, one of 25 rows
    // as tall as ten. Header, frame and, if needed, the scroll bar are added so that they take no
    // room from the rows.
    table->setFixedHeight(header->sizeHint().height() + rowsShown * table->verticalHeader()->defaultSectionSize()
        + 2 * table->frameWidth() + (fits ? 0 : table->horizontalScrollBar()->sizeHint().height()));
}

class FitTitleOnResize : public QObject {
public:
    using QObject::QObject;
    // Installed on the table's viewport, whose parent is the table, because the viewport's width
    // decides the fit. Returning false lets the viewport handle the resize as well.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            if (auto* table = qobject_cast<QTableWidget*>(watched->parent()))
                fitTitle(table);
        return false;
    }
};

// Enter on a row opens it as a double click does.
class OpenOnEnter : public QObject {
public:
    using QObject::QObject;
    // Emits the table's own double-click signal, so the handler connected in addList() does the
    // opening for both. The key press is swallowed only when there is a current item.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* table = qobject_cast<QTableWidget*>(watched);
        if (table && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && table->currentItem()) {
                Q_EMIT table->itemDoubleClicked(table->currentItem());
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// The page starts without figures: counts show a dash, tables show headers only and the output
// buttons are off until show() is called.
DashboardView::DashboardView(const AppContext& context, ServiceSettings settings, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_settings(std::move(settings))
    , m_everyLend(everyLendOf(context.adminKinds()))
{
    setObjectName(QStringLiteral("dashboardView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAccessibleName(QStringLiteral("Library figures"));
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(Theme::space::card);

    m_counts = new QWidget(content);
    auto* counts = new QGridLayout(m_counts);
    counts->setContentsMargins(0, 0, 0, 0);
    int at = 0;
    // Each count takes one grid column, with the value above its caption.
    for (const auto& [name, label] : countNames()) {
        auto* caption = new QLabel(label, m_counts);
        auto* value = new QLabel(QStringLiteral("\u2013"), m_counts);
        // The object name is how count() finds this label again.
        value->setObjectName(QStringLiteral("count_") + name);
        value->setAccessibleName(label);
        QFont font = value->font();
        font.setPixelSize(Theme::adminShell::dashboardTextSize * 3 / 2);
        font.setBold(true);
        value->setFont(font);
        counts->addWidget(value, 0, at);
        counts->addWidget(caption, 1, at);
        ++at;
    }
    column->addWidget(m_counts);

    m_chart = new LendsChartPanel(content);
    column->addWidget(m_chart);

    // Empty figures give the lists their titles and columns without rows, so the headers can be
    // drawn before anything has loaded.
    const LibraryStats none;
    // The function reads m_stats when it is called, not now, so an export after a refresh has the
    // new figures. For late lends it also takes the current date at that moment.
    addList(
        m_most, QStringLiteral("most-borrowed"), [this] { return DashboardLists::mostBorrowed(m_stats).source; },
        content);
    addList(
        m_never, QStringLiteral("never-borrowed"), [this] { return DashboardLists::neverBorrowed(m_stats).source; },
        content);
    addList(
        m_late, QStringLiteral("late-lends"),
        [this] { return DashboardLists::lateLends(m_stats, m_everyLend, QDate::currentDate()).source; }, content);
    // The columns until the figures come.
    fill(m_most, DashboardLists::mostBorrowed(none), QString());
    // The empty text is left blank here, so the table does not claim that nothing is late or
    // borrowed before the figures are known.
    fill(m_never, DashboardLists::neverBorrowed(none), QString());
    fill(m_late, DashboardLists::lateLends(none, m_everyLend, QDate::currentDate()), QString());
    // Set after the tables are connected, which works because the handler reads the prefix at the
    // moment of the double click. An empty prefix leaves the rows closed.
    m_most.pathPrefix = m_never.pathPrefix = recordPathPrefix<Book>(context.adminKinds());
    m_late.pathPrefix = recordPathPrefix<Lend>(context.adminKinds());
    column->addStretch(1);
}

// Builds one heading, output bar and table, and records them in `list`. The double-click handler
// keeps a reference to `list`, so it must stay in place for as long as the table can signal.
// `into` must already have a layout, since the box is added to it at the end.
void DashboardView::addList(ShownList& list, const QString& fileStem, std::function<ListSource()> whole, QWidget* into)
{
    auto* box = new QWidget(into);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    auto* heading = new QLabel(box);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    top->addWidget(heading, 1);
    // `whole` is asked for the list by the output bar, separately from the rows that fill() puts
    // on screen.
    list.output = new ListOutputBar({.source = std::move(whole),
                                        .settings = m_settings,
                                        .messages = &m_context.messages(),
                                        .fileStem = fileStem,
                                        .shortcuts = false},
        box);
    list.output->setEnabled(false);  // until the figures came
    top->addWidget(list.output);
    layout->addLayout(top);

    auto* table = new QTableWidget(box);
    Theme::style::setRole(*table, Theme::style::Role::dataTable);  // the lists' look
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each filter is a child of the table it serves and is deleted with it.
    table->installEventFilter(new OpenOnEnter(table));
    table->viewport()->installEventFilter(new FitTitleOnResize(table));
    connect(table, &QTableWidget::itemDoubleClicked, this, [this, &list](QTableWidgetItem* item) {
        // The row with the empty text carries no key, so a double click on it leads nowhere.
        const QString key = item ? item->data(keyRole).toString() : QString();
        if (!key.isEmpty() && !list.pathPrefix.isEmpty())
            m_context.router().navigateTo(list.pathPrefix + key);
    });
    layout->addWidget(table);
    list.table = table;
    list.heading = heading;
    into->layout()->addWidget(box);
}

// Replaces all of a table's content, and is used both for the first headers and for each new set
// of figures. Title, columns and rows come from the same StatsList, so the screen shows the
// columns that the output takes.
void DashboardView::fill(ShownList& list, const DashboardLists::StatsList& shown, const QString& emptyText)
{
    const QString& title = shown.source.title;
    list.heading->setText(title);
    list.table->setObjectName(title);
    list.table->setAccessibleName(title);
    // The output buttons are the same for each list, so the list's title is put into their
    // accessible names to tell them apart.
    list.output->exportButton()->setAccessibleName(QStringLiteral("Export %1 as CSV").arg(title));
    list.output->printButton()->setAccessibleName(QStringLiteral("Print %1").arg(title));

    QTableWidget* table = list.table;
    const QList<DatatableColumn>& columns = shown.source.columns;
    // Clearing removes items and header texts but keeps the table's dimensions, so the column and
    // row counts are set anew below.
    table->clear();
    table->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const DatatableColumn& column : columns)
        headers << column.title;
    table->setHorizontalHeaderLabels(headers);
    // One row is reserved for the message when there are no rows but a text is given. With
    // neither, the table has no rows at all.
    table->setRowCount(shown.rows.isEmpty() && !emptyText.isEmpty() ? 1 : int(shown.rows.size()));
    if (shown.rows.isEmpty() && !emptyText.isEmpty()) {
        auto* item = new QTableWidgetItem(emptyText);
        // Enabled but not selectable: the message reads as normal text and cannot be picked like a
        // record.
        item->setFlags(Qt::ItemIsEnabled);
        table->setItem(0, 0, item);
    }
    for (int r = 0; r < shown.rows.size(); ++r) {
        const DatatableRow& row = shown.rows.at(r);
        for (int c = 0; c < columns.size(); ++c) {
            auto* item = new QTableWidgetItem(ListSource::shownText(columns.at(c), row));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // The key goes on each cell, so a double click opens the record whichever column it
            // lands on.
            item->setData(keyRole, row.key());
            table->setItem(r, c, item);
        }
    }
    QHeaderView* header = table->horizontalHeader();
    // The title column is the one that takes spare room, so the last column must not stretch too.
    header->setStretchLastSection(false);
    // Fits the columns to their text first; the loop below then adds the same margin to each and
    // notes where the title column is.
    table->resizeColumnsToContents();
    int titleAt = -1;
    for (int c = 0; c < columns.size(); ++c) {
        header->resizeSection(c, header->sectionSize(c) + Theme::space::medium * 2);  // room beside the text
        if (columns.at(c).field == AdminField::title)
            titleAt = c;
    }
    // Must be set before fitTitle() runs, as must the width after it. A title column measured at
    // 400 pixels is recorded as needing 240, one of 180 as needing 180, and a list without one as
    // 0.
    table->setProperty(titleColumnProperty, titleAt);
    // A long title is cut rather than push every other column out of sight.
    table->setProperty(titleWidthProperty, titleAt >= 0 ? std::min(header->sectionSize(titleAt), 240) : 0);
    fitTitle(table);
}

QLabel* DashboardView::count(const QString& name) const
{
    // Gives null for a name that countNames() does not have.
    return m_counts->findChild<QLabel*>(QStringLiteral("count_") + name);
}

// Puts a whole set of figures on screen. It can be called again after each reload, as each part is
// replaced and not added to.
void DashboardView::show(const LibraryStats& stats)
{
    // Kept for the output bars, whose sources build their lists from this copy.
    m_stats = stats;
    const auto set = [this](const char* name, std::optional<int> value) {
        // A figure that is absent shows as a dash, while a zero shows as 0, so "unknown" and
        // "none" stay apart.
        count(QString::fromLatin1(name))->setText(value ? QLocale().toString(*value) : QStringLiteral("\u2013"));
    };
    set("titles", stats.counts.titles);
    set("copies", stats.counts.copies);
    set("patrons", stats.counts.patrons);
    set("lendsOut", stats.counts.lendsOut);
    set("late", stats.counts.late);
    set("holdsWaiting", stats.counts.holdsWaiting);

    // Copies the start and lend count of each week into the chart's own type, in the order the
    // figures give them.
    QList<WeekLends> weeks;
    for (const auto& week : stats.weeks)
        weeks.append({week.start, week.lends});
    m_chart->setWeeks(std::move(weeks));

    fill(m_most, DashboardLists::mostBorrowed(stats), QStringLiteral("Nothing has been borrowed yet."));
    fill(m_never, DashboardLists::neverBorrowed(stats),
        stats.counts.titles ? QStringLiteral("Every title has been borrowed.")
                            : QStringLiteral("The library has no titles yet."));
    // Today's date goes into the source that narrows the lends, while the rows shown are those of
    // the figures.
    fill(m_late, DashboardLists::lateLends(stats, m_everyLend, QDate::currentDate()),
        QStringLiteral("No lend is late."));
    // From here on the stored figures are real, so an export or a printout no longer comes out
    // empty for want of data.
    for (ListOutputBar* output : {m_most.output, m_never.output, m_late.output})
        output->setEnabled(true);
}
