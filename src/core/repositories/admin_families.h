#pragma once

#include "models/hold.h"
#include "models/notice.h"
#include "models/records.h"

#include <QString>
#include <optional>

// A family's record and key, both read off the record's field that holds the key:
// `&Book::slug`, an optional QString of a Book, keys Book records by a QString.
template <auto KeyField> struct KeyedBy;
template <class R, class K, std::optional<K> R::*KeyField> struct KeyedBy<KeyField> {
    using Record = R;
    using Key = K;
    static constexpr auto keyField = KeyField;
};

// The administration collections: key field, path and reply shape of each.
struct AdminBookFamily : KeyedBy<&Book::slug> {
    static constexpr const char* path = "/admin/books";
    static constexpr bool withBooks = false;
    // search() is constrained on this flag, so calling it on the book service does not compile.
    static constexpr bool searchable = false;  // the book list searches the catalogue
};
struct AdminCategoryFamily : KeyedBy<&CategoryModel::slug> {
    static constexpr const char* path = "/admin/categories";
    static constexpr bool withBooks = true;
    static constexpr bool searchable = true;
};
struct AdminAuthorFamily : KeyedBy<&Author::slug> {
    static constexpr const char* path = "/admin/authors";
    static constexpr bool withBooks = true;
    static constexpr bool searchable = true;
};
struct AdminPublisherFamily : KeyedBy<&Publisher::slug> {
    static constexpr const char* path = "/admin/publishers";
    static constexpr bool withBooks = true;
    static constexpr bool searchable = true;
};
struct AdminUserFamily : KeyedBy<&User::id> {
    // Addressed by number, not by text: user 7 is at /admin/users/7.
    static constexpr const char* path = "/admin/users";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = true;
};
struct AdminLendFamily : KeyedBy<&Lend::id> {
    static constexpr const char* path = "/admin/lends";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = true;
};
// Circulation: the holds of every reader (deleting one cancels it) and the notice log.
struct AdminHoldFamily : KeyedBy<&Hold::id> {
    static constexpr const char* path = "/admin/holds";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = false;
};
struct AdminNoticeFamily : KeyedBy<&Notice::id> {
    static constexpr const char* path = "/admin/notices";
    static constexpr bool withBooks = false;
    static constexpr bool searchable = false;
};
