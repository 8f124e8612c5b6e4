#pragma once

#include <QLatin1StringView>

// The names of the book form's controls, spelled once: the catalogue's entries, the
// form's fields and the book's field table all use these.
namespace BookControl {
inline constexpr QLatin1StringView title{"book_title"};
inline constexpr QLatin1StringView description{"book_description"};
inline constexpr QLatin1StringView quantity{"book_quantity"};
inline constexpr QLatin1StringView isbn{"book_isbn"};
inline constexpr QLatin1StringView publishedAt{"book_published_at"};
inline constexpr QLatin1StringView authors{"book_authors"};
inline constexpr QLatin1StringView categories{"book_categories"};
inline constexpr QLatin1StringView publishers{"book_publishers"};
inline constexpr QLatin1StringView thumbnail{"book_thumbnail"};
}  // namespace BookControl
