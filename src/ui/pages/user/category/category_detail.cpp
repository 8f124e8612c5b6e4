#include "ui/pages/user/category/category_detail.h"

#include "app/app_context.h"
#include "app/theme.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/pages/user/centred_states.h"
#include "ui/widgets/appbar/app_bar_widget.h"
#include "ui/widgets/card/book_grid_view.h"
#include "ui/widgets/support/notfound.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

CategoryDetail::CategoryDetail(const AppContext& context, QString slug, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_slug(std::move(slug))
    , m_categories(context.holders().get<CategoryCubit>())
{
    setObjectName(QStringLiteral("CategoryDetail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBarWidget(context, this));
    m_area = new QStackedWidget(this);
    column->addWidget(m_area, 1);
    m_empty = new QWidget(m_area);
    m_progress = CentredStates::progress(m_area);
    m_notFound = new Notfound([this] { m_context.router().replaceWith(QStringLiteral("/")); }, m_area);
    m_grid = new BookGridView(context.images(), m_area);
    for (QWidget* page : {m_empty, m_progress, m_notFound, static_cast<QWidget*>(m_grid)})
        m_area->addWidget(page);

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
        m_context.router().replaceWith(QStringLiteral("/book/") + book.slug.value_or(QString()));
    });
    connect(&m_categories, &CubitBase::stateChanged, this, &CategoryDetail::redraw);
    redraw();
    m_categories.setStatePaginate();
    m_categories.show(m_slug);
}

CategoryDetail::Area CategoryDetail::area() const
{
    if (m_area->currentWidget() == m_progress)
        return Area::Progress;
    if (m_area->currentWidget() == m_notFound)
        return Area::NotFound;
    if (m_area->currentWidget() == m_grid)
        return Area::Books;
    return Area::Empty;
}

void CategoryDetail::redraw()
{
    const auto* data = std::get_if<CategoryDataLoaded>(&m_categories.state());
    if (!data) {
        m_area->setCurrentWidget(m_empty);
        return;
    }
    switch (data->status) {
    case StatusWidget::LOAD:
        m_area->setCurrentWidget(m_progress);
        return;
    case StatusWidget::FAILURE:
        m_area->setCurrentWidget(m_notFound);
        return;
    case StatusWidget::INITIAL:
        m_area->setCurrentWidget(m_empty);
        return;
    case StatusWidget::SUCCESS:
    case StatusWidget::LOADMORE:
        break;
    }
    const auto* books = std::get_if<Pagination<Book>>(&data->pagination);
    const QString name = data->categories().empty() ? QString() : data->categories().front().name.value_or(QString());
    const int total = books ? books->totalRecords : 0;
    m_heading->setText(tr("Category: ") + name + QStringLiteral(" (") + QString::number(total) + tr(" books)"));
    m_grid->setLoadingMore(data->status == StatusWidget::LOADMORE);
    m_grid->setBooks(books ? books->records : std::vector<Book>());
    m_area->setCurrentWidget(m_grid);
}

void CategoryDetail::reachedEnd()
{
    const auto* data = std::get_if<CategoryDataLoaded>(&m_categories.state());
    if (data && data->status == StatusWidget::SUCCESS && data->loadMore)
        m_categories.show(m_slug);
}
