#pragma once

#include "models/hashing.h"
#include "models/json_reader.h"

#include <vector>

// The page envelope of every list reply. It is only ever read, never sent.
template <class T> struct Pagination {
    int currentPage = 0;
    int totalPage = 0;
    int totalRecords = 0;
    std::vector<T> records;

    // Reads the counters of an envelope object; the records come already decoded
    // (the reply shapes decode the service's "data" list with T's own reader).
    static Pagination fromJson(const Json& envelope, std::vector<T> records)
    {
        const JsonReader r(envelope, "page");
        return Pagination{r.requiredInt("current_page"), r.requiredInt("total_page"), r.requiredInt("total_records"),
            std::move(records)};
    }

    bool operator==(const Pagination&) const = default;
    std::size_t hash() const
    {
        return HashBuilder().add(currentPage).add(totalPage).add(totalRecords).add(records).result();
    }
};
