#pragma once

#include "models/copy.h"
#include "models/hold.h"
#include "models/records.h"

#include <variant>
#include <vector>

// A patron's open lend as the desk shows it.
struct PatronLend {
    Lend lend;
    bool late = false;
    bool dueSoon = false;

    static PatronLend fromJson(const Json& json);
    bool operator==(const PatronLend&) const = default;
};

// A patron found by a scanned or typed code, with what they have now.
struct PatronAtDesk {
    User patron;
    std::vector<PatronLend> lends;
    std::vector<Hold> holds;
    std::optional<QString> refusal;  // why the library would not lend to them now, when it says

    bool operator==(const PatronAtDesk&) const = default;
};

// What a scanned code names: a copy or a patron.
using DeskLookup = std::variant<Copy, PatronAtDesk>;
DeskLookup deskLookupFromJson(const Json& json);

// The outcome of a check-in.
struct CheckinResult {
    Lend lend;
    int lateDays = 0;
    std::optional<Hold> hold;  // the hold this copy is now set aside for

    static CheckinResult fromJson(const Json& json);
    bool operator==(const CheckinResult&) const = default;
};
