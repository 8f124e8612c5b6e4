/*
 * Defines the catalogue's states: nothing loaded yet, or a list of books with its pagination.
 */
#pragma once

#include "cubit/shared/paged_list.h"

struct BookInitial {
    bool operator==(const BookInitial&) const = default;
};

struct BookDataLoaded : PagedListData<BookDataLoaded, Book, Pagination<Book>> {
    const std::vector<Book>& books() const { return items; }

    static BookDataLoaded empty()
    {
        BookDataLoaded d;
        /* Page 0 of 1 stands for the point before the first page. */
        d.pagination = Pagination<Book>{0, 1, 0, {}};
        return d;
    }
};

using BookState = std::variant<BookInitial, BookDataLoaded>;
