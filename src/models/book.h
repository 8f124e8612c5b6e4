#pragma once

#include "models/author.h"
#include "models/book_availability.h"
#include "models/book_group.h"
#include "models/date_time.h"
#include "models/json.h"
#include "models/json_reader.h"

#include <QString>
#include <optional>
#include <vector>

struct Book {
    std::optional<int> id;
    std::optional<QString> title;
    std::optional<QString> slug;
    std::optional<QString> description;
    std::optional<QString> thumbnail;  // network address of the cover image
    std::optional<DateTime> publishedAt;
    std::optional<int> quantity;  // the copies the library holds
    std::optional<std::vector<CategoryModel>> categories;
    std::optional<std::vector<Author>> authors;
    std::optional<Publisher> publisher;
    // The ISBN-13 as 13 digits; absent on a book without one or from a service
    // that keeps no numbers.
    std::optional<QString> isbn;
    // The copies on the shelf now and when the next is due, when the service says
    // ("availability", sent with a single book); written back only when known, so the
    // record's JSON form stays the same without it.
    std::optional<BookAvailability> availability;

    // The copies on the shelf now, when the service says.
    std::optional<int> onShelf() const { return availability ? std::optional(availability->onShelf) : std::nullopt; }

    static Book fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const Book&) const = default;
    std::size_t hash() const;
};

// The "books" of an author, category or publisher: an envelope whose book objects
// stand under "records" (the form this program writes) or "data" (the service's).
std::optional<Pagination<Book>> readBooksEnvelope(const JsonReader& reader);
Json writeBooksEnvelope(const std::optional<Pagination<Book>>& books);
