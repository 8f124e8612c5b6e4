#pragma once

#include <QLatin1StringView>

// The names of the one control of the category, author and publisher forms, spelled
// once: the catalogue's entries and the kinds' rows use these.
namespace NameControl {
inline constexpr QLatin1StringView category{"category_name"};
inline constexpr QLatin1StringView author{"author_name"};
inline constexpr QLatin1StringView publisher{"publisher_name"};
}  // namespace NameControl
