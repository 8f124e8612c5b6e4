#include "ui/pages/user/lend/lend_page.h"

#include "core/repositories/lend_service.h"
#include "core/service/failures.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/pages/user/lend/lend_due_column.h"
#include "ui/theme/theme.h"
#include "ui/widgets/appbar/app_bar_widget.h"
#include "ui/widgets/support/responsive.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One page of the reader's lends as rows. A free coroutine: it keeps what it needs in
// its own frame and touches no screen, which may be gone when the reply comes.
QCoro::Task<DatatableResponse> lendRows(ServiceSettings settings, int page)
{
    auto fetching = LendService(std::move(settings)).fetch(page);
    const Pagination<Lend> reply = co_await std::move(fetching);
    DatatableResponse response;
    response.rows.reserve(static_cast<qsizetype>(reply.records.size()));
    const QDate today = QDate::currentDate();
    for (const Lend& lend : reply.records)
        response.rows.append(LendPage::rowOf(lend, today));
    response.isLastPage = reply.currentPage == reply.totalPage;
    co_return response;
}

// Every lend of the reader, a page of PageSize::whole at a time.
QCoro::Task<RowsPage> everyLend(ServiceSettings settings, int page)
{
    auto fetching = LendService(std::move(settings)).fetch(page, PageSize::whole);
    const Pagination<Lend> reply = co_await std::move(fetching);
    RowsPage rows{.totalPages = reply.totalPage, .totalRecords = reply.totalRecords};
    const QDate today = QDate::currentDate();
    for (const Lend& lend : reply.records)
        rows.rows.append(LendPage::rowOf(lend, today));
    co_return rows;
}

}  // namespace

LendPage::LendPage(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_settings(context.holders().settings())
{
    setObjectName(QStringLiteral("LendPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new AppBarWidget(context, this));

    auto* centring = new QHBoxLayout;
    centring->setContentsMargins(Theme::space::screen, Theme::space::card, Theme::space::screen, 0);
    page->addLayout(centring, 1);
    m_column = new QWidget(this);
    centring->addStretch(1);
    centring->addWidget(m_column, 100);
    centring->addStretch(1);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_heading = new QLabel(QStringLiteral("Lend List"), m_column);
    m_heading->setObjectName(QStringLiteral("lendHeading"));
    m_output = new ListOutputBar({.source = [this] { return listSource(); },
                                     .settings = m_settings,
                                     .messages = &context.messages(),
                                     .fileStem = QStringLiteral("lends")},
        m_column);
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->addWidget(m_heading, 1);
    headingRow->addWidget(m_output);
    column->addLayout(headingRow);
    column->addSpacing(headingGap);

    m_table = new CustomDatatable({.onReady = [this](DatatableHandle handle) { m_handle = handle; },
                                      .fetch = [this](DatatableRequest) { return lendRows(m_settings, m_pageCounter); },
                                      .columns = columns(),
                                      .name = m_heading->text()},
        m_column);
    // Only a page that came in counts: after a failure the same page is asked again.
    connect(m_table->pager(), &DatatablePager::pageArrived, this, [this] { ++m_pageCounter; });
    column->addWidget(m_table, 1);
    fitColumn();
}

QList<DatatableColumn> LendPage::columns()
{
    return {
        {.title = QStringLiteral("ID"), .field = QStringLiteral("id"), .type = ColumnType::Number},
        {.title = QStringLiteral("Book"), .field = QStringLiteral("book"), .type = ColumnType::Text},
        {.title = QStringLiteral("Start Date"), .field = QStringLiteral("start"), .type = ColumnType::Date},
        {.title = QStringLiteral("Finish Date"), .field = QStringLiteral("finish"), .type = ColumnType::Date},
        {.title = QStringLiteral("Returned"), .field = QStringLiteral("returned"), .type = ColumnType::Text},
        lendDueColumn(),
    };
}

DatatableRow LendPage::rowOf(const Lend& lend, QDate today)
{
    if (!lend.book)
        throw ServiceError(QStringLiteral("The service sent a lend without its book."));
    const auto cell = [](const auto& value) { return value ? QVariant(*value) : QVariant(); };
    return DatatableRow{
        {QStringLiteral("id"), cell(lend.id)},
        {QStringLiteral("book"), cell(lend.book->title)},
        {QStringLiteral("start"), cell(lend.startDate)},
        {QStringLiteral("finish"), cell(lend.finishDate)},
        // In the words the administration's lends use.
        {QStringLiteral("returned"),
            lend.returned ? QVariant(*lend.returned ? QStringLiteral("Yes") : QStringLiteral("No")) : QVariant()},
        {lendDueField(), lendDueCell(lend, today)},
    };
}

ListSource LendPage::listSource() const
{
    ListSource source{.title = m_heading->text(), .page = everyLend};
    takeShownColumns(*m_table, source);
    return source;
}

bool LendPage::reload()
{
    m_pageCounter = 1;
    m_table->reload();
    return true;
}

void LendPage::fitColumn()
{
    m_column->setMaximumWidth(static_cast<int>(Responsive(this).scale(contentWidth)));
}

void LendPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumn();
}
