/*
 * Holds a role with an identifier and a name that User::isAdmin() checks; the time stamps are kept
 * as unparsed text.
 */
#pragma once

#include "models/json.h"

#include <QString>
#include <optional>

struct Role {
    std::optional<int> id;
    std::optional<QString> name;  // required when read; "admin" marks an administrator
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static Role fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const Role&) const = default;
    std::size_t hash() const;
};
