#include "ui/widgets/custom_datatable/custom_datatable.h"

#include "ui/theme/theme.h"
#include "ui/widgets/custom_datatable/datatable_column_fit.h"
#include "ui/widgets/custom_datatable/datatable_delegate.h"
#include "ui/widgets/custom_datatable/datatable_filter_model.h"
#include "ui/widgets/custom_datatable/datatable_header.h"
#include "ui/widgets/custom_datatable/datatable_model.h"
#include "ui/widgets/custom_datatable/datatable_rows.h"
#include "ui/widgets/custom_datatable/datatable_status.h"
#include "ui/widgets/custom_datatable/rounded_corners.h"
#include "ui/widgets/support/tab_order.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Keeps the table's rows and header at fixed heights and its columns at their widths.
void shapeView(QTableView& view, DatatableHeader& header, const QList<DatatableColumn>& columns)
{
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setShowGrid(false);
    view.setAlternatingRowColors(true);
    view.setWordWrap(false);
    view.setCornerButtonEnabled(false);
    view.setIconSize(QSize(CustomDatatable::iconSize, CustomDatatable::iconSize));
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setFrameShape(QFrame::NoFrame);
    view.setMouseTracking(true);
    view.viewport()->setAttribute(Qt::WA_Hover);

    QHeaderView* rows = view.verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(CustomDatatable::rowHeight);
    rows->setDefaultSectionSize(CustomDatatable::rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    header.setMinimumSectionSize(DatatableColumn::minimumWidth);
    header.setSectionResizeMode(QHeaderView::Interactive);
    header.setStretchLastSection(false);
    bool anySortable = false;
    for (int i = 0; i < columns.size(); ++i) {
        header.resizeSection(i, columns[i].effectiveWidth());
        anySortable = anySortable || columns[i].sortable;
    }
    header.setSectionsClickable(anySortable);
    header.placeEditors();
}

}  // namespace

namespace {

// A hidden column is no column of the model or the view: its cells stay in the rows
// (read back through the grid handle), so the view and its accessible table hold only
// what is shown and a screen reader meets nothing hidden.
QList<DatatableColumn> shownOnly(QList<DatatableColumn> columns)
{
    columns.removeIf([](const DatatableColumn& column) { return column.hidden; });
    return columns;
}

}  // namespace

CustomDatatable::CustomDatatable(Options options, QWidget* parent)
    : QWidget(parent)
    , m_columns(shownOnly(std::move(options.columns)))
{
    setObjectName(QStringLiteral("CustomDatatable"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, bottomGap);
    outer->setSpacing(0);

    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("datatableFrame"));
    outer->addWidget(m_frame, 1);
    auto* inner = new QVBoxLayout(m_frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);

    m_rows = new DatatableRows(m_columns, this);
    DatatableFilterModel* shown = &m_rows->shown();
    m_pager = new DatatablePager(std::move(options.fetch), this);

    m_view = new QTableView(m_frame);
    m_view->setObjectName(QStringLiteral("datatableView"));
    Theme::style::setRole(*m_view, Theme::style::Role::dataTable);
    m_view->setAccessibleName(options.name.isEmpty() ? tr("Table") : options.name);
    // Tab leaves the table (the arrow keys move between cells) instead of visiting every cell.
    m_view->setTabKeyNavigation(false);
    m_header = new DatatableHeader(m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(shown);
    // The filter row is seen above the cells: Tab reaches it before the cells.
    placeAfterInTabOrder(m_view, m_header);
    m_delegate = new DatatableDelegate(m_rows->held(), *shown, m_view);
    m_view->setItemDelegate(m_delegate);
    shapeView(*m_view, *m_header, m_columns);
    inner->addWidget(m_view, 1);

    m_failure = new DatatableFailureStrip(m_frame);
    inner->addWidget(m_failure);
    m_loading = new DatatableLoadingCover(iconSize + Theme::space::tiny, m_frame);

    m_empty = new QLabel(m_view->viewport());
    m_empty->setObjectName(QStringLiteral("datatableEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_empty->hide();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(shown, signal, this, &CustomDatatable::updateEmptyState);
    connect(shown, &QAbstractItemModel::modelReset, this, &CustomDatatable::updateEmptyState);
    connect(shown, &QAbstractItemModel::layoutChanged, this, &CustomDatatable::updateEmptyState);
    // New texts may need wider columns.
    connect(&m_rows->held(), &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) { measureRows(first, last); });

    m_corners = new RoundedCorners(Theme::radius::tableCorner, Theme::color::of(Theme::color::tableBorder), m_frame);

    // The pager decides when to ask; the table shows what comes of it.
    m_pager->setRoomLeft([this] { return rowsFitInView(); });
    connect(m_pager, &DatatablePager::fetchingChanged, this, [this](bool fetching) {
        if (fetching)
            m_failure->clear();
        updateLoading();
    });
    connect(m_pager, &DatatablePager::pageArrived, this,
        [this](const QList<DatatableRow>& rows) { handle().appendRows(rows); });
    connect(m_pager, &DatatablePager::fetchFailed, this,
        [this](const QString& message) { m_failure->showFailure(message); });
    connect(m_failure, &DatatableFailureStrip::tryAgainPressed, m_pager, &DatatablePager::fetchMore);
    connect(m_failure, &DatatableFailureStrip::standingChanged, this, &CustomDatatable::updateEmptyState);
    connect(m_rows, &DatatableRows::loadingRequestChanged, this, &CustomDatatable::updateLoading);

    connect(m_header, &DatatableHeader::filterChanged, this,
        [shown](int column, const QString& text) { shown->setColumnFilter(column, text); });
    connect(m_header, &QHeaderView::sectionClicked, this, &CustomDatatable::onHeaderClicked);
    // Any width set from outside the fitting (the user dragging an edge) is kept.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        if (!m_fittingColumns)
            m_userSizedColumns = true;
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_header, &DatatableHeader::placeEditors);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &CustomDatatable::onScrolled);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);

    if (options.onReady)
        options.onReady(handle());
}

CustomDatatable::~CustomDatatable() = default;

DatatableHandle CustomDatatable::handle() const
{
    return DatatableHandle(m_rows);
}

int CustomDatatable::rowCount() const
{
    return m_rows->shown().rowCount();
}

// Either source is enough: the pager's own fetch, or a request made through the rows. The cover
// goes only when both have ended.
bool CustomDatatable::isLoadingShown() const
{
    return m_pager->isFetching() || m_rows->loadingRequested();
}

QString CustomDatatable::failureText() const
{
    return m_failure->text();
}

void CustomDatatable::tryAgain()
{
    m_failure->tryAgain();
}

void CustomDatatable::showRequestFailure(const QString& message, std::function<void()> retry)
{
    m_failure->showFailure(message, std::move(retry));
}

QPushButton* CustomDatatable::tryAgainButton() const
{
    return m_failure->tryAgainButton();
}

QWidget* CustomDatatable::loadingCover() const
{
    return m_loading;
}

void CustomDatatable::setEmptyText(const QString& text)
{
    m_emptyText = text;
    updateEmptyState();
}

QString CustomDatatable::emptyStateText() const
{
    // Nothing is said before the first show, nor while rows, loading or a failure already explain
    // the state. After that the held rows decide: with 40 held and none passing the filter the
    // text is noFilterMatchText, with none held it is the caller's text or noRowsText.
    if (!m_started || rowCount() > 0 || isLoadingShown() || m_failure->isStanding())
        return {};
    if (m_rows->held().rowCount() > 0)
        return QString::fromLatin1(noFilterMatchText);
    return m_emptyText.isEmpty() ? QString::fromLatin1(noRowsText) : m_emptyText;
}

void CustomDatatable::updateEmptyState()
{
    const QString text = emptyStateText();
    m_empty->setText(text);
    m_empty->setGeometry(m_view->viewport()->rect());
    m_empty->setVisible(!text.isEmpty());
}

// Counts the held rows, not the filtered ones, so a narrow filter does not make the table look
// short of rows. If rowHeight were 40, 10 rows would fit a viewport of 400 and 11 would not. A
// hidden table reports no room.
bool CustomDatatable::rowsFitInView() const
{
    return isVisible() && m_rows->held().rowCount() * rowHeight <= m_view->viewport()->height();
}

void CustomDatatable::onScrolled(int value)
{
    // Only a move towards the end counts: the bar also moves back when rows go.
    const bool forward = value > m_lastScrollValue;
    m_lastScrollValue = value;
    if (forward && value >= m_view->verticalScrollBar()->maximum())
        m_pager->fetchMore();
}

void CustomDatatable::onHeaderClicked(int column)
{
    if (column < 0 || column >= m_columns.size() || !m_columns[column].sortable)
        return;
    const DatatableColumn& sorted = m_columns[column];
    // Read before startOver, while the pager still holds the previous request. Clicking one column
    // repeatedly gives ascending, descending, ascending; a click on another sortable column begins
    // with ascending.
    const DatatableRequest& before = m_pager->request();
    Qt::SortOrder order = Qt::AscendingOrder;
    if (before.sortField == sorted.field && before.sortOrder == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(column, order);
    // A new order starts over: empty rows, a new first call.
    handle().removeAllRows();
    m_failure->clear();
    m_pager->startOver(DatatableRequest{sorted.field, order});
}

void CustomDatatable::reload()
{
    handle().removeAllRows();
    m_failure->clear();
    // Passing the pager its own request keeps the current sort field and order.
    m_pager->startOver(m_pager->request());
}

void CustomDatatable::updateLoading()
{
    m_loading->setShown(isLoadingShown(), m_frame->rect());
    // The rounded border must stay above the loading cover.
    m_corners->raise();
    updateEmptyState();
}

bool CustomDatatable::openButtonMenu(const QModelIndex& shownIndex)
{
    const QList<DatatableButton> buttons = m_delegate->buttonsAt(shownIndex);
    // False tells eventFilter that there was nothing to open, so the key goes on to the view.
    if (buttons.isEmpty())
        return false;
    // The row buttons are painted, not widgets: from the keyboard they are a menu of the
    // same labels, the disabled ones greyed, at the cell.
    auto* menu = new QMenu(m_view);
    menu->setObjectName(QStringLiteral("datatableButtonMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DatatableButton& button : buttons) {
        QAction* action = menu->addAction(button.label());
        action->setEnabled(button.isEnabled());
        // Run once the menu has closed: the action may remove this row or leave the screen.
        connect(action, &QAction::triggered, m_view, [this, button] {
            QMetaObject::invokeMethod(
                m_view, [button] { button.press(); }, Qt::QueuedConnection);
        });
    }
    // popup returns at once, which is why the menu lives on the heap and deletes itself on
    // closing.
    menu->popup(m_view->viewport()->mapToGlobal(m_view->visualRect(shownIndex).bottomLeft()));
    return true;
}

int CustomDatatable::columnMinimum(int column, ButtonForm form) const
{
    if (column < 0 || column >= m_columns.size())
        return 0;
    const DatatableColumn& described = m_columns[column];
    // The title as the header draws it: bold, with the section's padding.
    QFont bold = m_header->font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(described.title) + 4 * Theme::space::small;
    if (!described.renderer)
        return std::max({DatatableColumn::minimumWidth, title});
    const QList<DatatableButton> buttons = described.renderer(DatatableCellContext{});
    const QList<QRect> rects = DatatableButton::layout(buttons, QRect(0, 0, 0, rowHeight), m_view->fontMetrics(), form);
    const int needed = rects.isEmpty() ? 0 : rects.constLast().right() + 1 + DatatableButton::margin;
    return std::max({DatatableColumn::minimumWidth, title, needed + Theme::space::small});
}

// Row-button columns take what their buttons need; the other shown columns share what
// is left of the view's width (shareWidths).
int CustomDatatable::contentWidth(int column) const
{
    return column >= 0 && column < int(m_contentWidths.size()) ? m_contentWidths[std::size_t(column)] : 0;
}

void CustomDatatable::measureRows(int first, int last)
{
    // Only the rows that came in are measured: the widest text of each column so far.
    m_contentWidths.resize(std::size_t(m_columns.size()), 0);
    const DatatableModel& held = m_rows->held();
    const QFontMetrics metrics = m_view->fontMetrics();
    for (int column = 0; column < m_columns.size(); ++column) {
        const DatatableColumn& described = m_columns[column];
        if (described.renderer)
            continue;
        int widest = 0;
        for (int row = first; row <= last; ++row)
            widest = std::max(widest,
                metrics.horizontalAdvance(DatatableModel::displayText(
                    described.type, held.index(row, column).data(DatatableModel::rawRole))));
        if (widest == 0)
            continue;
        const int icon = described.icon ? iconSize + 2 * Theme::space::tiny : 0;
        // The cell's padding on both sides, and a little air.
        int& kept = m_contentWidths[std::size_t(column)];
        kept = std::max(kept, widest + icon + 3 * Theme::space::small);
    }
    fitColumns();
}

ButtonForm CustomDatatable::buttonForm() const
{
    return m_delegate->buttonForm();
}

// Number and date columns are as wide as what they show; row-button columns as their
// buttons; the text columns share the rest in proportion to their given widths, each
// at least as wide as its longest text (up to textColumnCap) while that fits, never
// narrower than its title. When even those least widths do not fit, the row buttons go
// compact, which gives the texts their room again where it can; only when nothing fits
// does the view scroll sideways. (Sharing everything by the given widths gave a lend
// list's ID as much room as its book, and cut a borrower's name and the due mark at
// 1280 px; at the smallest window three labelled buttons pushed Delete out of view.)
void CustomDatatable::fitColumns()
{
    if (m_userSizedColumns)
        return;
    const auto sharesText = [this](int i) {
        return !m_columns[i].renderer && m_columns[i].type != ColumnType::Number
            && m_columns[i].type != ColumnType::Date;
    };
    const auto attempt = [&](ButtonForm form, bool fitContents) {
        std::vector<std::pair<int, int>> sized;  // column, width
        std::vector<int> sharing;
        std::vector<ColumnShare> shares;
        int free = m_view->viewport()->width();
        for (int i = 0; i < m_columns.size(); ++i) {
            const int least = columnMinimum(i, form);
            const int content = fitContents ? contentWidth(i) : 0;
            if (!sharesText(i)) {
                sized.emplace_back(i, std::max(least, content));
                free -= sized.back().second;
            } else {
                sharing.push_back(i);
                shares.push_back(
                    {double(m_columns[i].effectiveWidth()), std::max(least, std::min(content, textColumnCap))});
            }
        }
        int leastShared = 0;
        for (const ColumnShare& share : shares)
            leastShared += share.minimum;
        const bool fits = free >= leastShared;
        const std::vector<int> widths = shareWidths(shares, free);
        for (std::size_t i = 0; i < sharing.size(); ++i)
            sized.emplace_back(sharing[i], widths[i]);
        return std::pair(fits, sized);
    };
    // Labelled buttons whenever they fit, then compact ones; each with the texts' widths
    // first, then with the least widths.
    ButtonForm form = ButtonForm::Labelled;
    auto [fits, sized] = attempt(form, true);
    if (!fits)
        std::tie(fits, sized) = attempt(form, false);
    if (!fits) {
        form = ButtonForm::Compact;
        std::tie(fits, sized) = attempt(form, true);
        if (!fits)
            sized = attempt(form, false).second;
    }
    if (form != m_delegate->buttonForm()) {
        m_delegate->setButtonForm(form);
        m_view->viewport()->update();
    }
    m_fittingColumns = true;
    for (const auto& [column, width] : sized)
        m_header->resizeSection(column, width);
    m_fittingColumns = false;
}

QRect CustomDatatable::buttonRect(int shownRow, const QString& field, int buttonIndex) const
{
    // The column is looked up in the held rows and used on the filter model, while shownRow counts
    // filtered rows. An unknown field, row or button gives an empty rectangle; otherwise the
    // result is in viewport coordinates.
    const int column = m_rows->held().columnOf(field);
    if (column < 0)
        return {};
    const QModelIndex index = m_rows->shown().index(shownRow, column);
    if (!index.isValid())
        return {};
    const QList<QRect> rects = m_delegate->buttonRects(index, m_view->visualRect(index), m_view->fontMetrics());
    return buttonIndex >= 0 && buttonIndex < rects.size() ? rects[buttonIndex] : QRect();
}

void CustomDatatable::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitColumns();
    // A widget can be shown many times, but only the first show fetches. The flag is set before
    // the call, because emptyStateText stays silent without it and the fetch may already cause an
    // update.
    if (!m_started) {
        m_started = true;
        m_pager->fetchMore();
    }
}

void CustomDatatable::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Both changes can alter the measured widths of titles and buttons, so the minimums have to be
    // worked out again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitColumns();
}

void CustomDatatable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cover and the corners are in no layout, so their geometry is set by hand to match the
    // frame.
    m_loading->setGeometry(m_frame->rect());
    m_corners->setGeometry(m_frame->rect());
    m_corners->raise();
}

bool CustomDatatable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool opens = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu;
        // The key is swallowed only if a menu opened; in a cell without buttons the view handles
        // it as usual.
        if (opens && openButtonMenu(m_view->currentIndex()))
            return true;
    }
    // The viewport also changes size when a scroll bar appears or goes, while this widget's own
    // size stays the same; resizeEvent alone would miss that.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
        m_empty->setGeometry(m_view->viewport()->rect());
    }
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        // Scrolling on at the very end asks again (after a failure, or when all rows fit).
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = m_view->verticalScrollBar();
        // At its maximum the bar cannot move, so valueChanged stays silent and onScrolled is not
        // called. When all rows fit, value and maximum are both 0 and a downward turn still
        // counts.
        if (wheel->angleDelta().y() < 0 && bar->value() >= bar->maximum())
            m_pager->fetchMore();
    }
    return QWidget::eventFilter(watched, event);
}
