#pragma once

#include "models/json.h"
#include "models/pagination.h"

#include <QString>
#include <optional>

struct Book;

// Categories and publishers are the same shape of record (a named group of books
// with a slug and time stamps) but distinct types.
template <class Kind> struct BookGroup {
    std::optional<int> id;
    std::optional<QString> name;  // required when read
    std::optional<QString> slug;  // required when read
    std::optional<Pagination<Book>> books;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static BookGroup fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const BookGroup&) const;
    std::size_t hash() const;
};

struct CategoryKind {
    static constexpr const char* name = "category";
};
struct PublisherKind {
    static constexpr const char* name = "publisher";
};

using CategoryModel = BookGroup<CategoryKind>;
using Publisher = BookGroup<PublisherKind>;

extern template struct BookGroup<CategoryKind>;
extern template struct BookGroup<PublisherKind>;
