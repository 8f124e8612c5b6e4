#pragma once

#include "models/book_availability.h"

#include <QString>

// What the book page tells a reader about the copies: "2 of 3 copies on the shelf",
// or "All copies are out; the next is due 12 March 2027". Empty for a book the
// library holds no copy of (the page says that in its own words).
QString shelfText(const BookAvailability& availability);
