/*
 * Loads the catalogue and makes each new state from the current one with copyWith. fetch gives
 * loadNextPage a request and a merge step, while search and show publish LOAD themselves and
 * replace the list through applyReply.
 */
#include "cubit/book/book_cubit.h"

#include "core/repositories/book_service.h"

namespace {

// Page 2 of 3 leaves more to load; page 3 of 3 does not.
BookDataLoaded withPage(const BookDataLoaded& now, std::vector<Book> list, Pagination<Book> page)
{
    const bool more = page.currentPage < page.totalPage;
    return now.copyWith(StatusWidget::SUCCESS, std::move(list), std::nullopt, more, std::move(page));
}

}  // namespace

QCoro::Task<void> BookCubit::fetch()
{
    return loadNextPage([settings = m_settings](int page) { return BookService(settings).fetch(page); },
        [](const BookDataLoaded& now, int page, Pagination<Book> reply) {
            auto list = appendPage(now.items, page, reply.records);
            return withPage(now, std::move(list), std::move(reply));
        });
}

QCoro::Task<void> BookCubit::search(QString keyword)
{
    publish(current().copyWith(StatusWidget::LOAD));
    return applyReply(BookService(m_settings).search(keyword), [](const BookDataLoaded& now, Pagination<Book> reply) {
        // Copied, not moved, because the reply goes into the state as its pagination with its
        // records intact.
        auto list = reply.records;
        return withPage(now, std::move(list), std::move(reply));
    });
}

void BookCubit::show(QString slug)
{
    publish(current().copyWith(StatusWidget::LOAD));
    // Not awaited: the outcome arrives as a state.
    applyReply(BookService(m_settings).show(slug), [](const BookDataLoaded& now, Book book) {
        // The single book is dressed as page 1 of 1, with nothing more to load.
        return now.copyWith(
            StatusWidget::SUCCESS, std::vector<Book>{book}, std::nullopt, false, Pagination<Book>{1, 1, 0, {book}});
    });
}
