/*
 * Draws the categories as a scrolling column of cards and fetches more when the scroll bar reaches
 * its maximum. Each state change of the cubit runs redraw and then reportFailure, which share the
 * failures between them: one without any categories takes over the page, one with categories
 * leaves the list in place. m_shown records what the cards stand for, so that an added page
 * creates only the new cards.
 */
#include "ui/pages/user/category/category_page.h"

#include "cubit/holder_scope.h"
#include "routes/router.h"
#include "ui/catalogue/category_card.h"
#include "ui/context/app_context.h"
#include "ui/pages/user/centred_states.h"
#include "ui/theme/theme.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/support/circular_progress.h"
#include "ui/widgets/support/responsive.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

CategoryPage::CategoryPage(const AppContext& context, QWidget* parent)
    : ReaderScreen(context, QStringLiteral("CategoryPage"), parent)
    , m_categories(context.holders().get<CategoryCubit>())
{
    m_progress = CentredStates::progress(stateArea());
    m_message = CentredStates::message(nullptr);
    m_failure = CentredStates::failure(stateArea(), m_message, [this] { reload(); });

    m_scroll = new QScrollArea(stateArea());
    m_scroll->setObjectName(QStringLiteral("categoryList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    auto* centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(0, Theme::space::large, 0, Theme::space::large);
    m_column = new QWidget(canvas);
    centre->addWidget(m_column, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_items = new QVBoxLayout(m_column);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(Theme::space::large);
    // This row shares the layout with the cards and stays below them, since showCategories inserts
    // each card in front of it.
    m_loadMore = new QWidget(m_column);
    auto* progressRow = new QHBoxLayout(m_loadMore);
    progressRow->addWidget(new CircularProgress(CentredStates::progressDiameter, CentredStates::progressStroke,
                               Theme::color::of(Theme::color::accent), m_loadMore),
        0, Qt::AlignCenter);
    m_items->addWidget(m_loadMore);
    m_items->addStretch();
    m_scroll->setWidget(canvas);

    stateArea()->addWidget(m_progress);
    stateArea()->addWidget(m_failure);
    stateArea()->addWidget(m_scroll);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &CategoryPage::reachedEnd);
    // The width is fixed rather than left to the layout, so resizeEvent has to work it out again.
    m_column->setFixedWidth(int(Responsive(this).scale(listWidth)));
    // Each visit starts afresh: what an earlier visit left is never drawn or announced.
    m_categories.setStatePaginate();
    redraw();
    // Connected only after the reset and the first drawing, so neither can announce a failure left
    // by an earlier visit. The redraw comes first, so the list is up to date before a failure is
    // announced over it.
    connect(&m_categories, &CubitBase::stateChanged, this, [this] {
        redraw();
        reportFailure();
    });
    m_categories.fetch();
}

CategoryPage::Area CategoryPage::area() const
{
    if (stateArea()->currentWidget() == m_failure)
        return Area::Message;
    if (stateArea()->currentWidget() == m_scroll)
        return Area::List;
    return Area::Progress;
}

QList<CategoryCard*> CategoryPage::cards() const
{
    QList<CategoryCard*> found;
    // The layout also holds the progress row and a stretch. The stretch has no widget, and
    // qobject_cast turns both that null and the progress row into null, so only cards are
    // collected.
    for (int i = 0; i < m_items->count(); ++i)
        if (auto* card = qobject_cast<CategoryCard*>(m_items->itemAt(i)->widget()))
            found.append(card);
    return found;
}

void CategoryPage::redraw()
{
    const auto* data = std::get_if<CategoryDataLoaded>(&m_categories.state());
    // Only a missing or INITIAL state shows the full-page progress. LOAD goes on to the list,
    // where the row at its foot is visible if loadMore is set.
    if (!data || data->status == StatusWidget::INITIAL) {
        stateArea()->setCurrentWidget(m_progress);
        return;
    }
    if (data->status == StatusWidget::FAILURE && data->categories().empty()) {
        m_message->setText(data->err.value_or(QString()));
        stateArea()->setCurrentWidget(m_failure);
        return;
    }
    if (data->status == StatusWidget::SUCCESS)
        settleFailures();
    showCategories(data->categories());
    m_loadMore->setVisible(data->loadMore);
    stateArea()->setCurrentWidget(m_scroll);
}

void CategoryPage::reportFailure()
{
    // A failure with content on screen keeps it and says what went wrong in a card.
    const auto* data = std::get_if<CategoryDataLoaded>(&m_categories.state());
    // The counterpart of the failure test in redraw: a failure appears either as the page or as a
    // card, not both.
    if (data && data->status == StatusWidget::FAILURE && !data->categories().empty())
        announceFailure(data->err.value_or(QString()));
}

void CategoryPage::showCategories(const std::vector<CategoryModel>& categories)
{
    // Many state changes leave the categories as they were; returning here keeps the cards and the
    // scroll position untouched.
    if (categories == m_shown)
        return;
    // Cards already shown stay when a page is appended; anything else rebuilds the list.
    const bool appended
        = categories.size() >= m_shown.size() && std::equal(m_shown.begin(), m_shown.end(), categories.begin());
    // With A, B shown, a new list A, B, C counts as appended and only C is created. A new list A,
    // C does not, so both cards go and the loop below starts from 0. The size test comes first
    // because std::equal would otherwise read past the end of a shorter list.
    if (!appended) {
        // cards() returns a list of its own, so deleting does not disturb the loop, and delete
        // takes each card out of the layout at once.
        for (CategoryCard* card : cards())
            delete card;
        m_shown.clear();
    }
    for (size_t i = m_shown.size(); i < categories.size(); ++i) {
        auto* card = new CategoryCard(appContext().images(), categories[i], m_column);
        connect(card, &CategoryCard::seeAll, this,
            [this](const QString& slug) { appContext().router().replaceWith(QStringLiteral("/category/") + slug); });
        m_items->insertWidget(m_items->indexOf(m_loadMore), card);
    }
    // Must match the cards in the layout, as the next call counts on it to find where new ones
    // begin.
    m_shown = categories;
}

bool CategoryPage::reload()
{
    const auto* data = std::get_if<CategoryDataLoaded>(&m_categories.state());
    // A load under way is left alone. The callback given to the failure page ignores the result.
    if (!data || data->isLoading())
        return false;
    m_categories.setStatePaginate();
    m_categories.fetch();
    return true;
}

void CategoryPage::reachedEnd(int offset)
{
    // The signal comes for every movement of the bar; with a maximum of 1200, an offset of 1199
    // does nothing.
    if (offset != m_scroll->verticalScrollBar()->maximum())
        return;
    const auto* data = std::get_if<CategoryDataLoaded>(&m_categories.state());
    // While a page is loading or after a failure the status is not SUCCESS, so reaching the end
    // again sends no second request.
    if (data && data->status == StatusWidget::SUCCESS && data->loadMore)
        m_categories.fetch();
}

void CategoryPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_column->setFixedWidth(int(Responsive(this).scale(listWidth)));
}
