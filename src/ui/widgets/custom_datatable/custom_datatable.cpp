#include "ui/widgets/custom_datatable/custom_datatable.h"

#include "core/service/failures.h"

#include "ui/theme/theme.h"
#include "ui/widgets/custom_datatable/datatable_accessible.h"
#include "ui/widgets/custom_datatable/datatable_delegate.h"
#include "ui/widgets/custom_datatable/datatable_filter_model.h"
#include "ui/widgets/custom_datatable/datatable_header.h"
#include "ui/widgets/custom_datatable/datatable_model.h"
#include "ui/widgets/custom_datatable/rounded_corners.h"
#include "ui/widgets/support/circular_progress.h"
#include "ui/widgets/support/tab_order.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

QString viewStyle()
{
    using namespace Theme;
    return QStringLiteral("QTableView { background: %1; alternate-background-color: %2; color: %3; border: none;"
                          " selection-background-color: %4; selection-color: %3; outline: 0; }"
                          "QTableView::item { padding: 0 %5px; border: none; }"
                          "QHeaderView { background: %6; border: none; }"
                          "QHeaderView::section { background: %6; color: %7; border: none; padding: 0 %5px;"
                          " font-weight: bold; }")
               .arg(color::css(color::tableRow), color::css(color::tableRowAlternate), color::css(color::text),
                   color::css(color::tableSelection))
               .arg(space::small)
               .arg(color::css(color::tableHeader), color::css(color::tableHeaderText))
        + QStringLiteral("QScrollBar { background: %1; border: none; }"
                         "QScrollBar:vertical { width: %3px; }"
                         "QScrollBar:horizontal { height: %3px; }"
                         "QScrollBar::handle { background: %2; border-radius: %4px; }"
                         "QScrollBar::handle:vertical { min-height: %5px; }"
                         "QScrollBar::handle:horizontal { min-width: %5px; }"
                         "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                         "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
              .arg(color::css(color::scrollTrack), color::css(color::scrollHandle))
              .arg(space::tableScrollBar)
              .arg(radius::small)
              .arg(CustomDatatable::rowHeight);
}

QString failureStyle()
{
    using namespace Theme;
    return QStringLiteral("#datatableFailure { background: %1; border-top: 1px solid %2; }"
                          "#datatableFailureText { color: %3; font-size: %4px; }"
                          "#datatableTryAgain { background: %5; color: %6; border: none; border-radius: %7px;"
                          " padding: %8px %9px; }"
                          "#datatableTryAgain:hover { background: %10; }")
        .arg(color::css(color::tableHeader), color::css(color::tableBorder), color::css(color::danger))
        .arg(font::body)
        .arg(color::css(color::primary), color::css(color::white))
        .arg(radius::small)
        .arg(space::tiny)
        .arg(space::medium)
        .arg(color::css(color::primaryHover));
}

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
        view.setColumnHidden(i, columns[i].hidden);
        anySortable = anySortable || columns[i].sortable;
    }
    header.setSectionsClickable(anySortable);
    header.placeEditors();
}

}  // namespace

CustomDatatable::CustomDatatable(Options options, QWidget* parent)
    : QWidget(parent)
    , m_columns(std::move(options.columns))
    , m_fetch(std::move(options.fetch))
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

    m_model = new DatatableModel(m_columns, this);
    m_shown = new DatatableFilterModel(this);
    m_shown->setSourceModel(m_model);
    m_shown->setDynamicSortFilter(false);  // the service sorts; the filter alone narrows

    m_view = new QTableView(m_frame);
    m_view->setObjectName(QStringLiteral("datatableView"));
    readShownColumnsOnly(m_view);
    m_view->setAccessibleName(options.name.isEmpty() ? tr("Table") : options.name);
    // Tab leaves the table (the arrow keys move between cells) instead of visiting every cell.
    m_view->setTabKeyNavigation(false);
    m_header = new DatatableHeader(m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_shown);
    // The filter row is seen above the cells: Tab reaches it before the cells.
    placeAfterInTabOrder(m_view, m_header);
    m_delegate = new DatatableDelegate(*m_model, *m_shown, m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setStyleSheet(viewStyle());
    shapeView(*m_view, *m_header, m_columns);
    inner->addWidget(m_view, 1);

    m_failure = new QWidget(m_frame);
    m_failure->setObjectName(QStringLiteral("datatableFailure"));
    m_failure->setAttribute(Qt::WA_StyledBackground);
    m_failure->setStyleSheet(failureStyle());
    auto* failureRow = new QHBoxLayout(m_failure);
    failureRow->setContentsMargins(Theme::space::large, Theme::space::small, Theme::space::large, Theme::space::small);
    failureRow->setSpacing(Theme::space::medium);
    m_failureText = new QLabel(m_failure);
    m_failureText->setObjectName(QStringLiteral("datatableFailureText"));
    m_failureText->setWordWrap(true);
    m_failureText->setTextFormat(Qt::PlainText);
    failureRow->addWidget(m_failureText, 1);
    m_tryAgain = new QPushButton(QString::fromLatin1(tryAgainText), m_failure);
    m_tryAgain->setObjectName(QStringLiteral("datatableTryAgain"));
    m_tryAgain->setCursor(Qt::PointingHandCursor);
    connect(m_tryAgain, &QPushButton::clicked, this, &CustomDatatable::tryAgain);
    failureRow->addWidget(m_tryAgain);
    m_failure->hide();
    inner->addWidget(m_failure);

    m_loadingCover = new QWidget(m_frame);
    m_loadingCover->setObjectName(QStringLiteral("datatableLoading"));
    m_loadingCover->setAttribute(Qt::WA_StyledBackground);
    m_loadingCover->setStyleSheet(
        QStringLiteral("#datatableLoading { background: %1; } QLabel { color: %2; font-size: %3px; }")
            .arg(Theme::color::css(Theme::color::tableLoadingCover), Theme::color::css(Theme::color::text))
            .arg(Theme::font::large));
    auto* loadingRow = new QHBoxLayout(m_loadingCover);
    loadingRow->addStretch(1);
    loadingRow->addWidget(new CircularProgress(
        iconSize + Theme::space::tiny, Theme::space::hairline, Theme::color::of(Theme::color::accent), m_loadingCover));
    auto* loadingLabel = new QLabel(QString::fromLatin1(loadingText), m_loadingCover);
    loadingLabel->setObjectName(QStringLiteral("datatableLoadingText"));
    loadingRow->addWidget(loadingLabel);
    loadingRow->addStretch(1);
    m_loadingCover->hide();

    m_empty = new QLabel(m_view->viewport());
    m_empty->setObjectName(QStringLiteral("datatableEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_empty->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                               .arg(Theme::color::css(Theme::color::text))
                               .arg(Theme::font::body));
    m_empty->hide();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_shown, signal, this, &CustomDatatable::updateEmptyState);
    connect(m_shown, &QAbstractItemModel::modelReset, this, &CustomDatatable::updateEmptyState);
    connect(m_shown, &QAbstractItemModel::layoutChanged, this, &CustomDatatable::updateEmptyState);

    m_corners = new RoundedCorners(Theme::radius::tableCorner, Theme::color::of(Theme::color::tableBorder), m_frame);

    connect(m_header, &DatatableHeader::filterChanged, this,
        [this](int column, const QString& text) { m_shown->setColumnFilter(column, text); });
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

const QList<DatatableColumn>& CustomDatatable::columns() const
{
    return m_columns;
}

int CustomDatatable::sourceRowFor(int shownPosition) const
{
    if (shownPosition < 0)
        return 0;
    if (shownPosition >= m_shown->rowCount())
        return m_model->rowCount();
    return m_shown->mapToSource(m_shown->index(shownPosition, 0)).row();
}

void CustomDatatable::removeAllRows()
{
    m_model->removeAllRows();
    m_lastScrollValue = m_view->verticalScrollBar()->value();
}

void CustomDatatable::insertRows(int position, const QList<DatatableRow>& rows)
{
    m_model->insertRowsAt(sourceRowFor(position), rows);
}

std::optional<DatatableRow> CustomDatatable::rowAt(int position) const
{
    if (position < 0 || position >= m_shown->rowCount())
        return std::nullopt;
    return m_model->rowAt(sourceRowFor(position));
}

void CustomDatatable::removeRows(const QList<DatatableRow>& rows)
{
    m_model->removeRows(rows);
}

void CustomDatatable::setLoadingShown(bool shown)
{
    m_loadingRequested = shown;
    updateLoading();
}

int CustomDatatable::rowCount() const
{
    return m_shown->rowCount();
}

int CustomDatatable::heldRowCount() const
{
    return m_model->rowCount();
}

bool CustomDatatable::isLoadingShown() const
{
    return m_fetchRunning || m_loadingRequested;
}

QString CustomDatatable::failureText() const
{
    return m_failure->isHidden() ? QString() : m_failureText->text();
}

void CustomDatatable::fetchMore()
{
    if (m_fetchRunning || m_isLastPage)
        return;
    runFetch(m_request);
}

void CustomDatatable::tryAgain()
{
    if (m_failure->isHidden())
        return;
    if (m_retry) {
        const std::function<void()> retry = std::exchange(m_retry, {});
        clearFailure();
        retry();
        return;
    }
    if (m_fetchRunning)
        return;
    runFetch(m_request);
}

void CustomDatatable::showRequestFailure(const QString& message, std::function<void()> retry)
{
    showFailure(message);
    m_retry = std::move(retry);
}

void CustomDatatable::setEmptyText(const QString& text)
{
    m_emptyText = text;
    updateEmptyState();
}

QString CustomDatatable::emptyStateText() const
{
    if (!m_started || m_shown->rowCount() > 0 || isLoadingShown() || !m_failure->isHidden())
        return {};
    if (m_model->rowCount() > 0)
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

QCoro::Task<void> CustomDatatable::runFetch(DatatableRequest request)
{
    QPointer<CustomDatatable> self(this);
    const quint64 generation = m_generation;
    // A copy keeps the operation (and a lambda's captures) alive for the whole call,
    // even if this table goes first.
    const DatatableFetch fetch = m_fetch;
    m_fetchRunning = true;
    m_request = request;
    clearFailure();
    updateLoading();
    Q_EMIT fetchStarted();

    std::optional<DatatableResponse> response;
    QString failure;
    bool sessionEnded = false;
    try {
        if (!fetch) {
            response = DatatableResponse{{}, true};
        } else {
            response = co_await fetch(request);
        }
    } catch (const SessionEndedError&) {
        sessionEnded = true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("The rows could not be loaded.");
    }
    if (!self)
        co_return;

    m_fetchRunning = false;
    if (sessionEnded) {
        // The sign-in screen is the answer: no failure row, no further request.
        updateLoading();
        co_return;
    }
    if (generation != m_generation) {
        // The sort changed while this call ran: its rows belong to the old order.
        updateLoading();
        fetchMore();
        co_return;
    }
    if (!response) {
        showFailure(failure.isEmpty() ? QStringLiteral("The rows could not be loaded.") : failure);
        updateLoading();
        Q_EMIT fetchFinished(false);
        co_return;
    }
    if (response->isLastPage)
        m_isLastPage = true;
    m_model->insertRowsAt(m_model->rowCount(), response->rows);
    updateLoading();
    Q_EMIT fetchFinished(true);
    // Rows that do not fill the view cannot be scrolled to their end: they are there already.
    if (self && !response->rows.isEmpty() && rowsFitInView())
        fetchMore();
}

bool CustomDatatable::rowsFitInView() const
{
    return isVisible() && m_model->rowCount() * rowHeight <= m_view->viewport()->height();
}

void CustomDatatable::onScrolled(int value)
{
    // Only a move towards the end counts: the bar also moves back when rows go.
    const bool forward = value > m_lastScrollValue;
    m_lastScrollValue = value;
    if (forward && value >= m_view->verticalScrollBar()->maximum())
        fetchMore();
}

void CustomDatatable::onHeaderClicked(int column)
{
    if (column < 0 || column >= m_columns.size() || !m_columns[column].sortable)
        return;
    const DatatableColumn& sorted = m_columns[column];
    Qt::SortOrder order = Qt::AscendingOrder;
    if (m_request.sortField == sorted.field && m_request.sortOrder == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(column, order);
    m_request = DatatableRequest{sorted.field, order};
    // A new order starts over: empty rows, a new first call.
    ++m_generation;
    m_isLastPage = false;
    removeAllRows();
    clearFailure();
    if (!m_fetchRunning)
        fetchMore();
}

void CustomDatatable::showFailure(const QString& message)
{
    m_failureText->setText(message);
    m_failure->show();
    updateEmptyState();
}

void CustomDatatable::clearFailure()
{
    m_retry = {};
    m_failure->hide();
    m_failureText->clear();
    updateEmptyState();
}

void CustomDatatable::updateLoading()
{
    const bool shown = isLoadingShown();
    if (shown) {
        m_loadingCover->setGeometry(m_frame->rect());
        m_loadingCover->raise();
        m_corners->raise();
    }
    m_loadingCover->setVisible(shown);
    updateEmptyState();
}

bool CustomDatatable::openButtonMenu(const QModelIndex& shownIndex)
{
    const QList<DatatableButton> buttons = m_delegate->buttonsAt(shownIndex);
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
    menu->popup(m_view->viewport()->mapToGlobal(m_view->visualRect(shownIndex).bottomLeft()));
    return true;
}

int CustomDatatable::columnMinimum(int column) const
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
    const QList<QRect> rects = DatatableButton::layout(buttons, QRect(0, 0, 0, rowHeight), m_view->fontMetrics());
    const int needed = rects.isEmpty() ? 0 : rects.constLast().right() + 1 + DatatableButton::margin;
    return std::max({DatatableColumn::minimumWidth, title, needed + Theme::space::small});
}

// Row-button columns take what their buttons need; the other shown columns share what
// is left of the view's width in proportion to their given widths, each at least its
// minimum (a column whose share falls short gets its minimum and leaves the rest to the
// others). The last of them takes the pixels rounding leaves over, so the columns end
// exactly at the view's right edge. When even the minimums do not fit, every column
// sits at its minimum and the view scrolls sideways.
void CustomDatatable::fitColumns()
{
    if (m_userSizedColumns)
        return;
    struct Share {
        int column;
        double weight;
        int minimum;
        int width = 0;
        bool settled = false;
    };
    std::vector<Share> shares;
    int free = m_view->viewport()->width();
    std::vector<std::pair<int, int>> fixed;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].hidden)
            continue;
        if (m_columns[i].renderer) {
            fixed.emplace_back(i, columnMinimum(i));
            free -= fixed.back().second;
        } else {
            shares.push_back({i, double(m_columns[i].effectiveWidth()), columnMinimum(i)});
        }
    }
    int leastNeeded = 0;
    for (const Share& share : shares)
        leastNeeded += share.minimum;
    if (free <= leastNeeded) {
        for (Share& share : shares)
            share.width = share.minimum;
    } else {
        int budget = free;
        for (bool clamped = true; clamped;) {
            clamped = false;
            double weights = 0;
            for (const Share& share : shares)
                if (!share.settled)
                    weights += share.weight;
            for (Share& share : shares) {
                if (share.settled || weights <= 0)
                    continue;
                if (budget * share.weight / weights < share.minimum) {
                    share.width = share.minimum;
                    share.settled = true;
                    budget -= share.minimum;
                    clamped = true;
                }
            }
            if (!clamped) {
                int given = 0;
                Share* last = nullptr;
                for (Share& share : shares) {
                    if (share.settled)
                        continue;
                    share.width = int(budget * share.weight / weights);
                    given += share.width;
                    last = &share;
                }
                if (last)
                    last->width += budget - given;
            }
        }
    }
    m_fittingColumns = true;
    for (const auto& [column, width] : fixed)
        m_header->resizeSection(column, width);
    for (const Share& share : shares)
        m_header->resizeSection(share.column, share.width);
    m_fittingColumns = false;
}

QRect CustomDatatable::buttonRect(int shownRow, const QString& field, int buttonIndex) const
{
    const int column = m_model->columnOf(field);
    if (column < 0)
        return {};
    const QModelIndex index = m_shown->index(shownRow, column);
    if (!index.isValid())
        return {};
    const QList<QRect> rects = m_delegate->buttonRects(index, m_view->visualRect(index), m_view->fontMetrics());
    return buttonIndex >= 0 && buttonIndex < rects.size() ? rects[buttonIndex] : QRect();
}

void CustomDatatable::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitColumns();
    if (!m_started) {
        m_started = true;
        fetchMore();
    }
}

void CustomDatatable::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitColumns();
}

void CustomDatatable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_loadingCover->setGeometry(m_frame->rect());
    m_corners->setGeometry(m_frame->rect());
    m_corners->raise();
}

bool CustomDatatable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool opens = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu;
        if (opens && openButtonMenu(m_view->currentIndex()))
            return true;
    }
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
        m_empty->setGeometry(m_view->viewport()->rect());
    }
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        // Scrolling on at the very end asks again (after a failure, or when all rows fit).
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QScrollBar* bar = m_view->verticalScrollBar();
        if (wheel->angleDelta().y() < 0 && bar->value() >= bar->maximum())
            fetchMore();
    }
    return QWidget::eventFilter(watched, event);
}
