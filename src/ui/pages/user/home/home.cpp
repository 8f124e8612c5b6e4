#include "ui/pages/user/home/home.h"

#include "core/helper/search_text.h"
#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/catalogue/banner_carousel.h"
#include "ui/catalogue/book_grid_view.h"
#include "ui/catalogue/search_bar.h"
#include "ui/context/app_context.h"
#include "ui/pages/user/centred_states.h"
#include "ui/pictures/image_store.h"
#include "ui/theme/theme.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/support/circular_progress.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

Home::Home(const AppContext& context, QWidget* parent)
    : ReaderScreen(context, QStringLiteral("Home"), parent)
    , m_books(context.holders().get<BookCubit>())
{
    // Each visit starts the list afresh: what an earlier visit left (a failure) is
    // never drawn, let alone announced again. The request leaves before the screen
    // is built: the service answers while the widgets are made.
    m_books.setStatePaginate();
    m_books.fetch();
    m_empty = new QWidget(stateArea());
    m_progress = CentredStates::progress(stateArea());
    m_message = CentredStates::message(nullptr);
    m_failure = CentredStates::failure(
        stateArea(), m_message, [this] { reload(); }, [this] { appContext().openLibraryAddress(); });
    m_grid = new BookGridView(context.images(), stateArea());
    for (QWidget* page : {m_empty, m_progress, m_failure, static_cast<QWidget*>(m_grid)})
        stateArea()->addWidget(page);

    // The top of the scrolling column: banners, search bar, and the first load's indicator.
    auto* header = new QWidget;
    auto* top = new QVBoxLayout(header);
    top->setContentsMargins(Theme::space::large, Theme::space::large, Theme::space::large, Theme::space::small);
    top->setSpacing(Theme::space::large);
    m_carousel = new BannerCarousel(BannerCarousel::bundledBanners(), header);
    top->addWidget(m_carousel);
    m_search = new SearchBar(header);
    top->addWidget(m_search, 0, Qt::AlignHCenter);
    m_loading = new CircularProgress(
        CentredStates::progressDiameter, CentredStates::progressStroke, Theme::color::of(Theme::color::accent), header);
    m_loading->setObjectName(QStringLiteral("loadIndicator"));
    top->addWidget(m_loading, 0, Qt::AlignHCenter);
    // Said when a search finds nothing, quoting the words it was sent with.
    m_noMatch = new QLabel(header);
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    m_noMatch->setTextFormat(Qt::PlainText);
    m_noMatch->setWordWrap(true);
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->hide();
    top->addWidget(m_noMatch);
    m_grid->setHeader(header);

    connect(m_search, &SearchBar::changed, this, &Home::searchChanged);
    connect(m_grid, &BookGridView::scrolledToEnd, this, &Home::reachedEnd);
    connect(m_grid, &BookGridView::bookActivated, this, [this](int index) {
        const Book& book = m_grid->books().at(size_t(index));
        appContext().router().replaceWith(QStringLiteral("/book/") + book.slug.value_or(QString()));
    });
    // The banners wait for the first page's covers in view: on the first screen their
    // decoding would take the cores the covers are decoded on (beside the display
    // server taking in the first frame), and the books are what the screen is opened
    // for. Slow covers hold them back no longer than bannerWaitLimit.
    m_carousel->holdPictures(true);
    m_coversWatch = connect(&context.images(), &ImageStore::changed, this, &Home::releaseBannersOnceCoversSettle);
    QTimer::singleShot(bannerWaitLimit, this, &Home::releaseBanners);

    fitToWindow();
    redraw();
    connect(&m_books, &CubitBase::stateChanged, this, [this] {
        redraw();
        reportFailure();
        releaseBannersOnceCoversSettle();
    });
}

void Home::releaseBannersOnceCoversSettle()
{
    const auto* data = std::get_if<BookDataLoaded>(&m_books.state());
    if (!data || data->status == StatusWidget::INITIAL || data->isLoading())
        return;
    if (data->books().empty() || m_grid->coversInViewSettled())
        releaseBanners();
}

void Home::releaseBanners()
{
    disconnect(m_coversWatch);
    m_carousel->holdPictures(false);
}

Home::Area Home::area() const
{
    QWidget* shown = stateArea()->currentWidget();
    if (shown == m_progress)
        return Area::Progress;
    if (shown == m_failure)
        return Area::Message;
    if (shown == m_grid)
        return Area::Page;
    return Area::Empty;
}

void Home::redraw()
{
    const auto* data = std::get_if<BookDataLoaded>(&m_books.state());
    if (!data) {
        stateArea()->setCurrentWidget(m_empty);
        return;
    }
    if (data->status == StatusWidget::INITIAL) {
        stateArea()->setCurrentWidget(m_progress);
        return;
    }
    if (data->status == StatusWidget::FAILURE && data->books().empty()) {
        m_message->setText(data->err.value_or(QString()));
        stateArea()->setCurrentWidget(m_failure);
        return;
    }
    if (data->status == StatusWidget::SUCCESS) {
        m_listedFor = m_searchedFor;
        settleFailures();
    }
    m_loading->setVisible(data->status == StatusWidget::LOAD);
    // A failed search keeps the books of the words before it, which do not answer the
    // words in the box: they are not shown as if they did.
    const bool searchFailed = data->status == StatusWidget::FAILURE && m_listedFor != m_searchedFor;
    const bool nothingMatched
        = !m_searchedFor.isEmpty() && data->status == StatusWidget::SUCCESS && data->books().empty();
    if (nothingMatched)
        m_noMatch->setText(tr("No books match \u201C%1\u201D.").arg(m_searchedFor));
    else if (searchFailed)
        m_noMatch->setText(tr("The search for \u201C%1\u201D could not be made: %2")
                               .arg(m_searchedFor, data->err.value_or(QString())));
    m_noMatch->setVisible(nothingMatched || searchFailed);
    m_grid->setLoadingMore(data->status == StatusWidget::LOADMORE);
    m_grid->setBooks(searchFailed ? std::vector<Book>() : data->books());
    stateArea()->setCurrentWidget(m_grid);
}

void Home::reportFailure()
{
    // A failure with content on screen keeps it and says what went wrong in a card.
    const auto* data = std::get_if<BookDataLoaded>(&m_books.state());
    if (data && data->status == StatusWidget::FAILURE && !data->books().empty())
        announceFailure(data->err.value_or(QString()));
}

void Home::searchChanged(const QString& text)
{
    if (text.isEmpty()) {
        m_searchedFor.clear();
        m_books.setStatePaginate();
        m_books.fetch();
    } else if (SearchText::startsSearch(text)) {
        m_searchedFor = text;
        m_books.search(text);
    }
}

bool Home::focusSearch()
{
    if (area() != Area::Page)
        return false;
    m_grid->verticalScrollBar()->setValue(0);
    return focusField(m_search->field());
}

bool Home::reload()
{
    const auto* data = std::get_if<BookDataLoaded>(&m_books.state());
    if (!data || data->isLoading())
        return false;
    if (m_searchedFor.isEmpty()) {
        m_books.setStatePaginate();
        m_books.fetch();
    } else {
        m_books.search(m_searchedFor);
    }
    return true;
}

void Home::reachedEnd()
{
    const auto* data = std::get_if<BookDataLoaded>(&m_books.state());
    if (data && data->status == StatusWidget::SUCCESS && data->loadMore)
        m_books.fetch();
}

void Home::fitToWindow()
{
    m_search->fitToWindow();
    const int full = int(Responsive(this).scale(carouselHeight));
    QWidget* header = m_grid->header();
    const int besides = header ? header->sizeHint().height() - m_carousel->height() : 0;
    const int firstRow = BookGridView::cardHeight + 2 * Theme::space::cardGap;
    const int room = stateArea()->height() - besides - firstRow;
    m_carousel->setFixedHeight(std::clamp(room, std::min(int(carouselLeast), full), full));
}

void Home::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToWindow();
}
