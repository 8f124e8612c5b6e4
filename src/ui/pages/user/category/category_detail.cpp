/*
 * Shows the books of one category on one of four stacked pages, chosen from the state of the
 * category cubit. The constructor builds the pages, resets the cubit and asks for the category;
 * from then on each state change runs redraw. Reaching the end of the grid and reloading both call
 * show with the same slug, and the reset before a reload is what makes it start over.
 */
#include "ui/pages/user/category/category_detail.h"

#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/context/app_context.h"
#include "ui/pages/user/centred_states.h"
#include "ui/theme/theme.h"
#include "ui/widgets/support/notfound.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

CategoryDetail::CategoryDetail(const AppContext& context, QString slug, QWidget* parent)
    : ReaderScreen(context, QStringLiteral("CategoryDetail"), parent)
    , m_slug(std::move(slug))
    , m_categories(context.holders().get<CategoryCubit>())
{
    m_empty = new QWidget(stateArea());
    m_progress = CentredStates::progress(stateArea());
    m_notFound = new Notfound([this] { appContext().router().replaceWith(QStringLiteral("/")); }, stateArea());
    m_grid = new BookGridView(context.images(), stateArea());
    // The casts give the list a single element type, which the loop needs for its deduced
    // initializer list.
    for (QWidget* page : {m_empty, m_progress, static_cast<QWidget*>(m_notFound), static_cast<QWidget*>(m_grid)})
        stateArea()->addWidget(page);

    auto* header = new QWidget;
    auto* top = new QVBoxLayout(header);
    top->setContentsMargins(Theme::space::large, Theme::space::headingGap, Theme::space::large, Theme::space::small);
    m_heading = new QLabel(header);
    m_heading->setObjectName(QStringLiteral("categoryHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    QFont headingFont = m_heading->font();
    headingFont.setPixelSize(Theme::font::detailTitle);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    top->addWidget(m_heading);
    m_grid->setHeader(header);

    connect(m_grid, &BookGridView::scrolledToEnd, this, &CategoryDetail::reachedEnd);
    connect(m_grid, &BookGridView::bookActivated, this, [this](int index) {
        const Book& book = m_grid->books().at(size_t(index));
        appContext().router().replaceWith(QStringLiteral("/book/") + book.slug.value_or(QString()));
    });
    // Each visit starts afresh: an earlier visit's category is never drawn.
    m_categories.setStatePaginate();
    redraw();
    // Connected after the reset and the first drawing, so the reset does not draw twice, and
    // before show, so no state of the new load is missed.
    connect(&m_categories, &CubitBase::stateChanged, this, &CategoryDetail::redraw);
    m_categories.show(m_slug);
}

// Read from the stack itself, so the answer cannot disagree with the page on screen.
CategoryDetail::Area CategoryDetail::area() const
{
    if (stateArea()->currentWidget() == m_progress)
        return Area::Progress;
    if (stateArea()->currentWidget() == m_notFound)
        return Area::NotFound;
    if (stateArea()->currentWidget() == m_grid)
        return Area::Books;
    return Area::Empty;
}

void CategoryDetail::redraw()
{
    const auto* data = std::get_if<CategoryDataLoaded>(&m_categories.state());
    if (!data) {
        stateArea()->setCurrentWidget(m_empty);
        return;
    }
    // Three of the states have a page of their own and return. SUCCESS and LOADMORE go on to the
    // grid, so the books already loaded stay visible while the next page is fetched.
    switch (data->status) {
    case StatusWidget::LOAD:
        stateArea()->setCurrentWidget(m_progress);
        return;
    case StatusWidget::FAILURE:
        m_notFound->setReason(data->err.value_or(QString()));
        stateArea()->setCurrentWidget(m_notFound);
        return;
    case StatusWidget::INITIAL:
        stateArea()->setCurrentWidget(m_empty);
        return;
    case StatusWidget::SUCCESS:
        settleFailures();
        break;
    case StatusWidget::LOADMORE:
        break;
    }
    // The pagination may hold another type than books; the count is then 0 and the grid is given
    // an empty list.
    const auto* books = std::get_if<Pagination<Book>>(&data->pagination);
    const QString name = data->categories().empty() ? QString() : data->categories().front().name.value_or(QString());
    const int total = books ? books->totalRecords : 0;
    // The number is the total the service reports, not the books loaded so far: 20 loaded of 45
    // reads "(45 books)".
    m_heading->setText(tr("Category: ") + name + QStringLiteral(" (") + QString::number(total) + tr(" books)"));
    m_grid->setLoadingMore(data->status == StatusWidget::LOADMORE);
    m_grid->setBooks(books ? books->records : std::vector<Book>());
    stateArea()->setCurrentWidget(m_grid);
}

bool CategoryDetail::reload()
{
    const auto* data = std::get_if<CategoryDataLoaded>(&m_categories.state());
    // Refusing during a load keeps the reset below from wiping the state of a request still under
    // way.
    if (!data || data->isLoading())
        return false;
    m_categories.setStatePaginate();
    m_categories.show(m_slug);
    return true;
}

void CategoryDetail::reachedEnd()
{
    const auto* data = std::get_if<CategoryDataLoaded>(&m_categories.state());
    // Requiring SUCCESS means that further scroll signals during LOADMORE do not ask again, and
    // that scrolling after a failure does not retry.
    if (data && data->status == StatusWidget::SUCCESS && data->loadMore)
        m_categories.show(m_slug);
}
