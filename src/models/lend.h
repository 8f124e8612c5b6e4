/*
 * Describes one lending of a book to a user; each field may be absent, and both dates stay
 * unparsed text.
 */
#pragma once

#include "models/book.h"
#include "models/json.h"
#include "models/user.h"

#include <QString>
#include <optional>

struct Lend {
    std::optional<int> id;
    std::optional<QString> startDate;
    std::optional<QString> finishDate;
    std::optional<bool> returned;
    std::optional<Book> book;
    std::optional<User> user;

    static Lend fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const Lend&) const = default;
    std::size_t hash() const;
};
