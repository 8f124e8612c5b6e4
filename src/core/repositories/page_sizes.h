#pragma once

// How many records the program asks the service for at once.
namespace PageSize {
// One page of a list that is read a page at a time (books, lends, the administration lists).
inline constexpr int list = 20;
// A list taken whole in one request: a select's choices, the roles, a search's results.
inline constexpr int whole = 1000;
}  // namespace PageSize
