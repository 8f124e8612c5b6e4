/*
 * The records a lend request passes through, compared by value so that Cubit::publish can skip one
 * equal to the held record.
 */
#pragma once

#include "models/records.h"

#include <QString>
#include <variant>
#include <vector>

/* Must stay the first alternative of LendState: settleTo falls back to a default-made state when
   the session ends. */
struct LendInitial {
    bool operator==(const LendInitial&) const = default;
};
struct LendLoading {
    bool operator==(const LendLoading&) const = default;
};
struct LendSuccess {
    Pagination<Lend> pagination;
    std::vector<Lend> lends;
    bool operator==(const LendSuccess&) const = default;
};
struct LendError {
    QString message;
    bool operator==(const LendError&) const = default;
};

using LendState = std::variant<LendInitial, LendLoading, LendSuccess, LendError>;
