#pragma once

#include "models/hold.h"
#include "models/notice.h"
#include "models/records.h"

#include <QString>

// The administration collections: record, key (and the record's field that holds it),
// path and reply shape of each.
struct AdminBookFamily {
    using Record = Book;
    using Key = QString;
    static constexpr auto keyField = &Book::slug;
    static constexpr const char* path = "/admin/books";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = false;  // the book list searches the catalogue
};
struct AdminCategoryFamily {
    using Record = CategoryModel;
    using Key = QString;
    static constexpr auto keyField = &CategoryModel::slug;
    static constexpr const char* path = "/admin/categories";
    static constexpr bool withBooks = true;
    static constexpr bool searchable = true;
};
struct AdminAuthorFamily {
    using Record = Author;
    using Key = QString;
    static constexpr auto keyField = &Author::slug;
    static constexpr const char* path = "/admin/authors";
    static constexpr bool withBooks = true;
    static constexpr bool searchable = true;
};
struct AdminPublisherFamily {
    using Record = Publisher;
    using Key = QString;
    static constexpr auto keyField = &Publisher::slug;
    static constexpr const char* path = "/admin/publishers";
    static constexpr bool withBooks = true;
    static constexpr bool searchable = true;
};
struct AdminUserFamily {
    using Record = User;
    using Key = int;
    static constexpr auto keyField = &User::id;
    static constexpr const char* path = "/admin/users";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = true;
};
struct AdminLendFamily {
    using Record = Lend;
    using Key = int;
    static constexpr auto keyField = &Lend::id;
    static constexpr const char* path = "/admin/lends";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = true;
};
// Circulation: the holds of every reader (deleting one cancels it) and the notice log.
struct AdminHoldFamily {
    using Record = Hold;
    using Key = int;
    static constexpr auto keyField = &Hold::id;
    static constexpr const char* path = "/admin/holds";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = false;
};
struct AdminNoticeFamily {
    using Record = Notice;
    using Key = int;
    static constexpr auto keyField = &Notice::id;
    static constexpr const char* path = "/admin/notices";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = false;
};
