#include "ui/pages/admin/dashboard/dashboard_view.h"

#include "models/library_stats.h"
#include "routes/router.h"
#include "ui/pages/admin/dashboard/week_bars_chart.h"
#include "ui/theme/theme.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The route a row opens, kept on its first cell.
constexpr int pathRole = Qt::UserRole + 1;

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

QString bookPath(const LibraryStats::Title& title)
{
    return QStringLiteral("/admin/books/") + title.slug;
}

void fill(QTableWidget* table, const QList<std::pair<QString, QStringList>>& rows, const QString& emptyText)
{
    table->clearContents();
    table->setRowCount(rows.isEmpty() ? 1 : static_cast<int>(rows.size()));
    if (rows.isEmpty()) {
        auto* item = new QTableWidgetItem(emptyText);
        item->setFlags(Qt::ItemIsEnabled);
        table->setItem(0, 0, item);
        return;
    }
    for (int r = 0; r < rows.size(); ++r) {
        const auto& [path, cells] = rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(pathRole, path);
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
}

// Enter on a row opens it as a double click does.
class OpenOnEnter : public QObject {
public:
    using QObject::QObject;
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

DashboardView::DashboardView(Router& router, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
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
    for (const auto& [name, label] : countNames()) {
        auto* caption = new QLabel(label, m_counts);
        auto* value = new QLabel(QStringLiteral("\u2013"), m_counts);
        value->setObjectName(QStringLiteral("count_") + name);
        QFont font = value->font();
        font.setPixelSize(Theme::adminShell::dashboardTextSize * 3 / 2);
        font.setBold(true);
        value->setFont(font);
        counts->addWidget(value, 0, at);
        counts->addWidget(caption, 1, at);
        ++at;
    }
    column->addWidget(m_counts);

    m_chart = new WeekBarsChart(content);
    column->addWidget(m_chart);

    m_most
        = addList(QStringLiteral("Most borrowed titles"), {QStringLiteral("Title"), QStringLiteral("Lends")}, content);
    m_never
        = addList(QStringLiteral("Titles never borrowed"), {QStringLiteral("Title"), QStringLiteral("Added")}, content);
    m_late = addList(QStringLiteral("Late lends"),
        {QStringLiteral("Title"), QStringLiteral("Patron"), QStringLiteral("E-mail"), QStringLiteral("Card"),
            QStringLiteral("Address"), QStringLiteral("Due"), QStringLiteral("Days late")},
        content);
    for (QTableWidget* table : {m_most, m_never, m_late})
        column->addWidget(table->parentWidget());
    column->addStretch(1);
}

QTableWidget* DashboardView::addList(const QString& title, const QStringList& headers, QWidget* into)
{
    auto* box = new QWidget(into);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title, box);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), box);
    table->setObjectName(title);
    table->setAccessibleName(title);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setMinimumHeight(180);
    table->installEventFilter(new OpenOnEnter(table));
    connect(table, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem* item) {
        const QString path = item ? item->data(pathRole).toString() : QString();
        if (!path.isEmpty())
            m_router.navigateTo(path);
    });
    layout->addWidget(table);
    return table;
}

QLabel* DashboardView::count(const QString& name) const
{
    return m_counts->findChild<QLabel*>(QStringLiteral("count_") + name);
}

void DashboardView::show(const LibraryStats& stats)
{
    const auto set = [this](const char* name, std::optional<int> value) {
        count(QString::fromLatin1(name))->setText(value ? QLocale().toString(*value) : QStringLiteral("\u2013"));
    };
    set("titles", stats.counts.titles);
    set("copies", stats.counts.copies);
    set("patrons", stats.counts.patrons);
    set("lendsOut", stats.counts.lendsOut);
    set("late", stats.counts.late);
    set("holdsWaiting", stats.counts.holdsWaiting);

    QList<WeekBarsChart::Week> weeks;
    for (const auto& week : stats.weeks)
        weeks.append({week.start, week.lends});
    m_chart->setWeeks(std::move(weeks));

    QList<std::pair<QString, QStringList>> rows;
    for (const auto& title : stats.mostBorrowed)
        rows.append({bookPath(title), {title.title, QString::number(title.lends)}});
    fill(m_most, rows, QStringLiteral("Nothing has been borrowed yet."));
    rows.clear();
    for (const auto& title : stats.neverBorrowed)
        rows.append({bookPath(title), {title.title, title.addedAt.left(10)}});
    fill(m_never, rows,
        stats.counts.titles ? QStringLiteral("Every title has been borrowed.")
                            : QStringLiteral("The library has no titles yet."));
    rows.clear();
    for (const auto& lend : stats.lateLends)
        rows.append({QStringLiteral("/admin/lends/") + QString::number(lend.id),
            {lend.book.title, lend.name, lend.email, lend.card, lend.address, lend.due.toString(Qt::ISODate),
                QString::number(lend.lateDays)}});
    fill(m_late, rows, QStringLiteral("No lend is late."));
}
