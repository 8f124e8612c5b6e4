#pragma once

#include "models/json.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// How the library is used, as the administration's dashboard shows it
// (GET /admin/stats): the counts, the lends of each of the last 52 weeks, and
// the lists that lead to the records.
struct LibraryStats {
    struct Counts {
        int titles = 0, copies = 0, patrons = 0, lendsOut = 0, late = 0, neverBorrowed = 0;
        // Absent from a service that keeps no holds.
        std::optional<int> holdsWaiting;
    };
    struct Week {
        QDate start;  // a Monday
        int lends = 0;
    };
    struct Title {
        int id = 0;
        QString title;
        QString slug;
        int lends = 0;  // most borrowed only
        QString addedAt;  // never borrowed only
    };
    struct LateLend {
        int id = 0;
        QDate due;
        int lateDays = 0;
        Title book;
        int userId = 0;
        QString name, email, address, card, barcode;
    };

    Counts counts;
    std::vector<Week> weeks;
    std::vector<Title> mostBorrowed;
    std::vector<Title> neverBorrowed;
    std::vector<LateLend> lateLends;

    // Fails (DecodeError) on a reply of another shape, naming the field.
    static LibraryStats fromJson(const Json& data);
};
