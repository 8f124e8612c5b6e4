#pragma once

#include "models/book.h"
#include "models/copy.h"
#include "models/json.h"
#include "models/user.h"

#include <QDate>
#include <QString>
#include <optional>

struct Lend {
    std::optional<int> id;
    std::optional<QString> startDate;
    std::optional<QString> finishDate;
    std::optional<bool> returned;
    std::optional<Book> book;
    std::optional<User> user;
    // Circulation: the copy that went out (null for lends older than copies), how
    // often it was renewed, and the day it is due (the date part of the finish date).
    std::optional<CopyRef> copy;
    std::optional<int> renewals;
    std::optional<QDate> dueDate;

    static Lend fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const Lend&) const = default;
    std::size_t hash() const;
};
