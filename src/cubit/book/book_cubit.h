#pragma once

#include "core/service/service_settings.h"
#include "cubit/book/book_state.h"

// The reader's book catalogue: paging, search and one book for the detail screen.
class BookCubit : public PagedListCubit<BookInitial, BookDataLoaded> {
public:
    explicit BookCubit(ServiceSettings settings)
        : m_settings(std::move(settings))
    {
    }

    // The next page of the list, appended (page 1 replaces the list).
    QCoro::Task<void> fetch();
    // Replaces the list by the matches of keyword.
    QCoro::Task<void> search(QString keyword);
    // Starts loading one book and returns at once; the list becomes that book.
    void show(QString slug);

private:
    ServiceSettings m_settings;
};
