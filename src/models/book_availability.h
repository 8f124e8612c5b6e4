#pragma once

#include <QDate>
#include <optional>

// How many of a book's copies a reader could take home now, where the library says:
// the copies it holds (not lost), those on the shelf, and the soonest a lent one is due.
struct BookAvailability {
    int copies = 0;
    int onShelf = 0;
    std::optional<QDate> nextDue;

    bool operator==(const BookAvailability&) const = default;
};
