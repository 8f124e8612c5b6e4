// Copies: the physical items of a book, each with a barcode. A book's
// "quantity" is the count of its copies that are not lost. A copy's stored
// status is available, lost or repair; it is on loan while an open lend names
// it and on the hold shelf while a ready hold does, so a lend or hold that
// ends (or goes with its reader) can never leave a copy out of reach.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api.h"

namespace sb {

// The most copies one book may have: each is a labelled item on a shelf.
inline constexpr std::int64_t maxCopiesPerBook = 1000;

// Barcodes and card numbers: 1 to 32 of A-Z a-z 0-9 - and ".".
bool isLibraryCode(std::string_view text);

struct CopyState {
    std::int64_t id = 0, bookId = 0;
    std::string barcode, title;
    std::string status;  // as stored: available, lost, repair
    std::optional<std::int64_t> openLend, lendUser;
    std::string lendUserName, lendDue;  // of the open lend
    std::optional<std::int64_t> readyHold, holdUser;  // the ready hold that set it aside
    bool onLoan() const { return openLend.has_value(); }
};
// The copy with this barcode (compared without regard to case).
std::optional<CopyState> findCopy(Connection& db, std::string_view barcode);
std::optional<CopyState> findCopyById(Connection& db, std::int64_t id);

// Copies in their JSON form, in the order of the ids.
Json loadCopies(Connection& db, const std::vector<std::int64_t>& ids);

bool barcodeTaken(Connection& db, std::string_view barcode);
// "C" and six or more digits, not yet any copy's.
std::string madeBarcode(Connection& db);
std::int64_t insertCopy(
    Connection& db, std::int64_t bookId, const std::string& barcode, const std::optional<std::string>& shelf);
// Sets the book's quantity to its copies that are not lost.
void syncQuantity(Connection& db, std::int64_t bookId);
// Adds copies (with made barcodes) or removes free ones until `quantity` copies
// are not lost; a 422 on "quantity" when too few are free to remove.
void changeQuantity(Connection& db, std::int64_t bookId, std::int64_t quantity);
// A copy of the book on the shelf for anyone, the lowest barcode first.
std::optional<std::int64_t> freeCopyOf(Connection& db, std::int64_t bookId);
// Counts of the book's copies: not lost, and free on the shelf.
struct CopyCounts {
    std::int64_t copies = 0, onShelf = 0;
};
CopyCounts copyCounts(Connection& db, std::int64_t bookId);

// The barcodes from one end to the other, as the administration types a range:
// the same letters in front (without regard to case) and the number at the end
// between the two ends, compared as a number ("C99" lies between "C1" and "C100").
struct BarcodeSpan {
    std::string prefix;  // upper case
    unsigned long long low = 0, high = 0;
    // Nothing when an end has no number at its end or the letters differ.
    static std::optional<BarcodeSpan> between(std::string_view from, std::string_view to);
    bool contains(std::string_view barcode) const;
    std::optional<unsigned long long> numberOf(std::string_view barcode) const;
};

// Which copies an administrator picks (for labels): of the books whose title or
// an author's name holds `search`, of the books added on or after `since` (a
// YYYY-MM-DD date, UTC), with a barcode in `range`; each filter only when given.
struct CopyFilter {
    std::string search;
    std::string since;
    std::optional<BarcodeSpan> range;
};
// The ids of every matching copy: in barcode order within a range, else in the
// order the copies were made.
std::vector<std::int64_t> matchingCopies(Connection& db, const CopyFilter& filter);

// A library made before copies: every book without copies gets `quantity` of
// them, and each open lend takes one of its book's. Runs inside the schema's
// transaction on every open; it finds nothing to do once done.
void giveOldLibraryItsCopies(Connection& db);

}  // namespace sb
