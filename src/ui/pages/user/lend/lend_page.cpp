/*
 * Shows a reader's lends and, if the library offers holds, a second table for those, with buttons
 * to renew or cancel. The tables fetch through free coroutines, with page numbers from counters
 * kept here: a counter moves on when a page arrives and returns to 1 on reload. Rows carry their
 * Lend or Hold as a record, which the button renderers and actions read back. An action looks up
 * its row, raises the busy overlay (a cancellation asks first), calls the service, then hides the
 * overlay and reports or reloads. makeTables() rebuilds the tables when the offer of holds
 * changes.
 */
#include "ui/pages/user/lend/lend_page.h"

#include "core/repositories/hold_service.h"
#include "core/repositories/lend_service.h"
#include "core/service/failures.h"
#include "cubit/capabilities/capabilities_cubit.h"
#include "cubit/holder_scope.h"
#include "ui/context/app_context.h"
#include "ui/list_output/list_output_bar.h"
#include "ui/pages/user/book/hold_panel.h"
#include "ui/pages/user/lend/lend_due_column.h"
#include "ui/theme/theme.h"
#include "ui/widgets/appbar/app_bar_widget.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_subject.h"
#include "ui/widgets/support/busy_overlay.h"
#include "ui/widgets/support/responsive.h"
#include "ui/widgets/support/screen_heading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One page of the reader's lends as rows. A free coroutine: it keeps what it needs in
// its own frame and touches no screen, which may be gone when the reply comes.
QCoro::Task<DatatableResponse> lendRows(ServiceSettings settings, int page)
{
    // The service object is a temporary that ends with this statement, before the reply is
    // awaited; only the task is carried across the wait.
    auto fetching = LendService(std::move(settings)).fetch(page);
    const Pagination<Lend> reply = co_await std::move(fetching);
    DatatableResponse response;
    response.rows.reserve(static_cast<qsizetype>(reply.records.size()));
    // Read once, after the reply, so all rows of the page are marked against the same day.
    const QDate today = QDate::currentDate();
    for (const Lend& lend : reply.records)
        response.rows.append(LendPage::rowOf(lend, today));
    response.isLastPage = reply.currentPage == reply.totalPage;
    co_return response;
}

QCoro::Task<DatatableResponse> holdRows(ServiceSettings settings, int page)
{
    auto fetching = HoldService(std::move(settings)).fetch(page);
    const Pagination<Hold> reply = co_await std::move(fetching);
    DatatableResponse response;
    for (const Hold& hold : reply.records)
        response.rows.append(LendPage::holdRowOf(hold));
    // A reply without records ends the list too, and so does a page past the total: page 1 of 0
    // counts as the last.
    response.isLastPage = reply.records.empty() || reply.currentPage >= reply.totalPage;
    co_return response;
}

const QString renewField = QStringLiteral("renew");
const QString holdStateField = QStringLiteral("state");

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
    , m_context(context)
{
    setObjectName(QStringLiteral("LendPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new AppBarWidget(context, this));

    // A window too short for both tables scrolls the page, each table keeping room for
    // its first rows, instead of squeezing the holds below their header.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("lendScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The canvas follows the viewport but does not shrink below its layout's minimum. The tables'
    // tableLeast heights feed that minimum, and so decide when the page starts to scroll.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* canvas = new QWidget;
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(Theme::space::screen, Theme::space::card, Theme::space::screen, 0);
    scroll->setWidget(canvas);
    page->addWidget(scroll, 1);
    m_column = new QWidget(canvas);
    centring->addStretch(1);
    // The shares are 1, 100 and 1: at 1020 pixels the column gets about 1000. Once it reaches the
    // maximum set by fitColumn(), the outer stretches split the rest evenly and keep it centred.
    centring->addWidget(m_column, 100);
    centring->addStretch(1);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_heading = new QLabel(QStringLiteral("Lend List"), m_column);
    m_heading->setObjectName(QStringLiteral("lendHeading"));
    ScreenHeading::mark(*m_heading);
    // The source is a callback because m_table does not exist yet at this point and makeTables()
    // may replace it later; listSource() has to look at the table in place when it is called.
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

    makeTables();
    // The library is asked once what it offers; the lends are shown meanwhile.
    auto& capabilities = context.holders().get<CapabilitiesCubit>();
    // The tables are rebuilt only when the answer differs from what they were built for; other
    // state changes leave the loaded rows alone.
    connect(&capabilities, &CubitBase::stateChanged, this, [this, &capabilities] {
        if (capabilities.hasHolds() != m_withHolds)
            makeTables();
    });
    // Asked after connecting, so an answer given during the call is not missed.
    capabilities.ensureKnown();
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

// A lend without its book throws, which fails the whole page in lendRows() or everyLend() instead
// of silently dropping one row.
DatatableRow LendPage::rowOf(const Lend& lend, QDate today)
{
    if (!lend.book)
        throw ServiceError(QStringLiteral("The service sent a lend without its book."));
    const auto cell = [](const auto& value) { return value ? QVariant(*value) : QVariant(); };
    DatatableRow row{
        {QStringLiteral("id"), cell(lend.id)},
        {QStringLiteral("book"), cell(lend.book->title)},
        {QStringLiteral("start"), cell(lend.startDate)},
        {QStringLiteral("finish"), cell(lend.finishDate)},
        // In the words the administration's lends use.
        {QStringLiteral("returned"),
            lend.returned ? QVariant(*lend.returned ? QStringLiteral("Yes") : QStringLiteral("No")) : QVariant()},
        {lendDueField(), lendDueCell(lend, today)},
    };
    row.setRecord(lend);
    return row;
}

void LendPage::makeTables()
{
    m_withHolds = m_context.holders().get<CapabilitiesCubit>().hasHolds();
    auto* column = static_cast<QVBoxLayout*>(m_column->layout());
    // Deleting a widget takes it out of the layout, so the new tables are appended below the
    // heading row, which stays. m_table is made again in any case; the holds' pointers may stay
    // null, which reload() checks.
    delete m_table;
    delete m_holdsHeading;
    delete m_holdsTable;
    m_holdsHeading = nullptr;
    m_holdsTable = nullptr;
    // Cleared before the new tables are made, since their onReady fills the handles in again; the
    // old handles came from the deleted tables.
    m_handle = {};
    m_holdsHandle = {};
    // The fetch functions read these counters and ignore the request, so a new table has to find
    // them at 1.
    m_pageCounter = 1;
    m_holdsPage = 1;

    QList<DatatableColumn> lendColumns = columns();
    if (m_withHolds)
        lendColumns.append({.title = QStringLiteral("Renew"),
            .field = renewField,
            .type = ColumnType::Select,
            .options = {QStringLiteral("Renew")},
            .renderer = [this](const DatatableCellContext& cell) -> QList<DatatableButton> {
                // A missing `returned` counts as returned, so only a lend known to be still out
                // gets a working button; the others get one with an empty action.
                const Lend* lend = cell.row.record<Lend>();
                if (!lend || lend->returned.value_or(true))
                    return {DatatableButton({}, QStringLiteral("Renew"), ButtonType::EDIT)};
                const int at = cell.rowPosition;
                // The zero timer lets the click's own handling return before the renewal starts,
                // because the renewal acts on the table this button belongs to. With `this` as
                // context, the call is dropped if the page is destroyed first.
                return {DatatableButton([this, at] { QTimer::singleShot(0, this, [this, at] { renewRow(at); }); },
                    QStringLiteral("Renew"), ButtonType::EDIT)};
            }});
    m_table = new CustomDatatable({.onReady = [this](DatatableHandle handle) { m_handle = handle; },
                                      .fetch = [this](DatatableRequest) { return lendRows(m_settings, m_pageCounter); },
                                      .columns = lendColumns,
                                      .name = m_heading->text()},
        m_column);
    // Only a page that came in counts: after a failure the same page is asked again.
    connect(m_table->pager(), &DatatablePager::pageArrived, this, [this] { ++m_pageCounter; });
    m_table->setMinimumHeight(tableLeast);
    // Height is shared 3 to 2 with the holds when they are shown: 1000 pixels for both tables
    // become 600 and 400.
    column->addWidget(m_table, 3);
    if (!m_withHolds)
        return;

    m_holdsHeading = new QLabel(QStringLiteral("Holds"), m_column);
    m_holdsHeading->setObjectName(QStringLiteral("lendHeading"));
    ScreenHeading::mark(*m_holdsHeading);
    column->addSpacing(headingGap);
    column->addWidget(m_holdsHeading);
    m_holdsTable = new CustomDatatable(
        {.onReady = [this](DatatableHandle handle) { m_holdsHandle = handle; },
            .fetch = [this](DatatableRequest) { return holdRows(m_settings, m_holdsPage); },
            .columns = {{.title = QStringLiteral("Book"),
                            .field = QStringLiteral("book"),
                            .type = ColumnType::Text,
                            .width = 300},
                {.title = QStringLiteral("State"), .field = holdStateField, .type = ColumnType::Text, .width = 400},
                {.title = QStringLiteral("Action"),
                    .field = QStringLiteral("action"),
                    .type = ColumnType::Select,
                    .options = {QStringLiteral("Cancel")},
                    .renderer = [this](const DatatableCellContext& cell) -> QList<DatatableButton> {
                        const Hold* hold = cell.row.record<Hold>();
                        const bool active = hold
                            && (hold->status == QStringLiteral("waiting") || hold->status == QStringLiteral("ready"));
                        if (!active)
                            return {DatatableButton({}, QStringLiteral("Cancel"), ButtonType::DELETE)};
                        const int at = cell.rowPosition;
                        return {DatatableButton(
                            [this, at] { QTimer::singleShot(0, this, [this, at] { cancelHoldRow(at); }); },
                            QStringLiteral("Cancel"), ButtonType::DELETE)};
                    }}},
            .name = QStringLiteral("Holds")},
        m_column);
    connect(m_holdsTable->pager(), &DatatablePager::pageArrived, this, [this] { ++m_holdsPage; });
    m_holdsTable->setMinimumHeight(tableLeast);
    column->addWidget(m_holdsTable, 2);
}

// Known states become words for the reader; an unknown one is shown just as the service sent it,
// so the cell still says something.
DatatableRow LendPage::holdRowOf(const Hold& hold)
{
    QString state;
    if (hold.status == QStringLiteral("waiting") || hold.status == QStringLiteral("ready"))
        state = HoldPanel::stateText(hold);
    else if (hold.status == QStringLiteral("fulfilled"))
        state = QStringLiteral("Lent to you");
    else if (hold.status == QStringLiteral("cancelled"))
        state = QStringLiteral("Cancelled");
    else if (hold.status == QStringLiteral("expired"))
        state = QStringLiteral("Expired: not picked up in time");
    else
        state = hold.status;
    DatatableRow row{
        {QStringLiteral("book"), hold.book ? QVariant(hold.book->title) : QVariant()},
        {holdStateField, state},
    };
    if (hold.id)
        row.setKey(*hold.id);
    row.setRecord(hold);
    return row;
}

void LendPage::renewRow(int position)
{
    // The position is resolved against the rows the table holds now. `lend` points into the local
    // `row`, so the callbacks must not capture it: they may run after this method has returned.
    const std::optional<DatatableRow> row = m_handle.rowAt(position);
    const Lend* lend = row ? row->record<Lend>() : nullptr;
    if (!lend || !lend->id)
        return;
    // Raised only after the checks above, because only the two callbacks below take it down again.
    m_context.busyOverlay().show();
    auto renewing = LendService(m_settings).renew(*lend->id);
    m_changes.runEach(
        this, std::move(renewing),
        [this](const Lend& renewed) {
            m_context.busyOverlay().hide();
            const QString due = renewed.dueDate ? renewed.dueDate->toString(Qt::ISODate) : QString();
            CustomSnackbar(&m_context.messages(), MessageSubject::borrowing())
                .showSnackbar(QStringLiteral("Renewed"),
                    due.isEmpty() ? QStringLiteral("The lend was renewed.")
                                  : QStringLiteral("The book is now due on %1.").arg(due));
            reload();
        },
        [this](const QString& message) {
            m_context.busyOverlay().hide();
            showFailure(message);
        });
}

void LendPage::cancelHoldRow(int position)
{
    const std::optional<DatatableRow> row = m_holdsHandle.rowAt(position);
    const Hold* hold = row ? row->record<Hold>() : nullptr;
    if (!hold || !hold->id)
        return;
    // The hold asked about, whatever row it is in by the time the answer comes.
    HoldPanel::askToCancel(this, [this, id = *hold->id] { cancelHold(id); });
}

void LendPage::cancelHold(int id)
{
    m_context.busyOverlay().show();
    auto cancelling = HoldService(m_settings).cancel(id);
    m_changes.runEach(
        this, std::move(cancelling),
        [this](const Hold&) {
            m_context.busyOverlay().hide();
            reload();
        },
        [this](const QString& message) {
            m_context.busyOverlay().hide();
            showFailure(message);
            // Unlike a failed renewal, a failed cancellation fetches the rows again, so a hold
            // that changed in the meantime shows its present state.
            reload();
        });
}

void LendPage::showFailure(const QString& message)
{
    CustomSnackbar(&m_context.messages(), MessageSubject::borrowing())
        .showMaterial(QStringLiteral("Oh No!"), ContentType::failure, message);
}

// The title and the shown columns come from what is on screen, while the rows are fetched afresh
// through everyLend(), however many pages the table has loaded.
ListSource LendPage::listSource() const
{
    ListSource source{.title = m_heading->text(), .page = everyLend};
    takeShownColumns(*m_table, source);
    return source;
}

bool LendPage::reload()
{
    // The counter goes back before the table reloads, because the fetch reads it; the other way
    // round, the old page number could be asked for.
    m_pageCounter = 1;
    m_table->reload();
    if (m_holdsTable) {
        m_holdsPage = 1;
        m_holdsTable->reload();
    }
    return true;
}

// Only caps the width, scaled to the window; the layout may still make the column narrower.
void LendPage::fitColumn()
{
    m_column->setMaximumWidth(static_cast<int>(Responsive(this).scale(contentWidth)));
}

void LendPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumn();
}
