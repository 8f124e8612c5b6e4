/*
 * Pages through the categories or through one category's books, both by way of loadNextPage. The
 * type held in the pagination variant tells which of the two the state belongs to.
 */
#include "cubit/category/category_cubit.h"

#include "core/repositories/category_service.h"

QCoro::Task<void> CategoryCubit::fetch()
{
    return loadNextPage([settings = m_settings](int page) { return CategoryService(settings).fetch(page); },
        [](const CategoryDataLoaded& now, int page, Pagination<CategoryModel> reply) {
            auto list = appendPage(now.items, page, reply.records);
            // Read before the reply is moved into the envelope below.
            const bool more = reply.currentPage < reply.totalPage;
            return now.copyWith(
                StatusWidget::SUCCESS, std::move(list), std::nullopt, more, CategoryPagination(std::move(reply)));
        });
}

QCoro::Task<void> CategoryCubit::show(QString slug)
{
    return loadNextPage([settings = m_settings, slug](int page) { return CategoryService(settings).show(page, slug); },
        [](const CategoryDataLoaded& now, int page, CategoryModel category) {
            if (!category.books)
                throw DecodeError(QStringLiteral("category: \"books\" is missing"));
            // Null while the envelope is still one of categories, so the books then start from an
            // empty list. Otherwise it holds the books of the earlier pages: 20 held and 20
            // received make 40.
            const Pagination<Book>* held = std::get_if<Pagination<Book>>(&now.pagination);
            auto books = appendPage(held ? held->records : std::vector<Book>{}, page, category.books->records);
            // The records are the books gathered so far, not just this page's, because the next
            // call reads them back from here.
            const Pagination<Book> envelope{
                page, category.books->totalPage, category.books->totalRecords, std::move(books)};
            const bool more = category.books->currentPage < category.books->totalPage;
            return now.copyWith(StatusWidget::SUCCESS, std::vector<CategoryModel>{category}, std::nullopt, more,
                CategoryPagination(envelope));
        });
}
