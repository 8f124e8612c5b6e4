/*
 * An author record converted from and to JSON, with every field optional.
 */
#pragma once

#include "models/json.h"
#include "models/pagination.h"

#include <QString>
#include <optional>

/* Only declared here, because book.h includes this header for the authors a Book holds. */
struct Book;

struct Author {
    std::optional<int> id;
    std::optional<QString> name;
    std::optional<QString> slug;
    std::optional<Pagination<Book>> books;

    static Author fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const Author&) const;
    std::size_t hash() const;
};
