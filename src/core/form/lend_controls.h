#pragma once

#include <QLatin1StringView>

// The names of the lend controls, spelled once: the catalogue's entries, the lend
// form (and the borrow dialog's two dates) and the lend's field table all use these.
namespace LendControl {
inline constexpr QLatin1StringView startDate{"start_date"};
inline constexpr QLatin1StringView finishDate{"finish_date"};
inline constexpr QLatin1StringView user{"user_id"};
inline constexpr QLatin1StringView book{"book_id"};
inline constexpr QLatin1StringView returned{"returned"};
}  // namespace LendControl
